// Global and local memory blocks: real heap blocks behind opaque handles, with lock counts.
// A moveable block never moves here, so a lock always answers the same address. Handles are
// checked against the live set, so a stale or foreign handle is refused instead of followed.
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/api.h"
#include "platform/core/failures.h"

struct GlobalBlockRec {
  size_t size = 0;
  unsigned lockCount = 0;
  unsigned char* data = nullptr;
};
struct LocalBlockRec {
  size_t size = 0;
  unsigned lockCount = 0;
  unsigned char* data = nullptr;
};

namespace {

// Larger requests cannot be had: they would only ever come from a size computed wrong.
constexpr size_t kMaxBlockSize = size_t{1} << 32;

template <typename Rec>
std::unordered_set<Rec*>& LiveBlocks() {
  static std::unordered_set<Rec*> live;
  return live;
}

template <typename Rec>
Rec* Allocate(platform::Failure failureKind, UINT flags, size_t size, UINT zeroFlag) {
  if (platform::TakeFailure(failureKind)) return nullptr;
  if (size > kMaxBlockSize) return nullptr;
  // At least one byte, so that even an empty block locks to a real address.
  const size_t bytes = size == 0 ? 1 : size;
  void* data = (flags & zeroFlag) != 0 ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (data == nullptr) return nullptr;
  Rec* block = new (std::nothrow) Rec;
  if (block == nullptr) {
    std::free(data);
    return nullptr;
  }
  block->size = size;
  block->data = static_cast<unsigned char*>(data);
  try {
    LiveBlocks<Rec>().insert(block);
  } catch (...) {
    std::free(data);
    delete block;
    return nullptr;
  }
  return block;
}

template <typename Rec>
bool IsLive(Rec* block) {
  return block != nullptr && LiveBlocks<Rec>().count(block) != 0;
}

template <typename Rec>
void* Lock(Rec* block) {
  if (!IsLive(block)) return nullptr;
  ++block->lockCount;
  return block->data;
}

// Answers TRUE while the block stays locked, FALSE once it is unlocked (or was not locked).
template <typename Rec>
BOOL Unlock(Rec* block) {
  if (!IsLive(block) || block->lockCount == 0) return FALSE;
  --block->lockCount;
  return block->lockCount != 0 ? TRUE : FALSE;
}

// Frees whatever its lock count; answers null on success, the handle when it is not a block.
template <typename Rec>
Rec* Free(Rec* block) {
  if (!IsLive(block)) return block;
  LiveBlocks<Rec>().erase(block);
  std::free(block->data);
  delete block;
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t size) {
  return Allocate<GlobalBlockRec>(platform::Failure::GlobalAlloc, flags, size, GMEM_ZEROINIT);
}
void* GlobalLock(HGLOBAL block) {
  return Lock(block);
}
BOOL GlobalUnlock(HGLOBAL block) {
  return Unlock(block);
}
HGLOBAL GlobalFree(HGLOBAL block) {
  return Free(block);
}
size_t GlobalSize(HGLOBAL block) {
  return IsLive(block) ? block->size : 0;
}

HLOCAL LocalAlloc(UINT flags, size_t size) {
  return Allocate<LocalBlockRec>(platform::Failure::LocalAlloc, flags, size, LMEM_ZEROINIT);
}
void* LocalLock(HLOCAL block) {
  return Lock(block);
}
BOOL LocalUnlock(HLOCAL block) {
  return Unlock(block);
}
HLOCAL LocalFree(HLOCAL block) {
  return Free(block);
}
