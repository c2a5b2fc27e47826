// Text or not: the extension lists first (no read), then the "MZ" signature, the signs of
// UTF-16, the scan of the first 1000 bytes and, where that scan fails, whether the first window
// is valid UTF-8.
#include "fileaccess/classify.h"

#include <algorithm>
#include <cstring>

#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/findbytes.h"
#include "fileaccess/utf8.h"
#include "state/pathname.h"

namespace {

constexpr uint32_t kSampleSize = 1000;
constexpr int kExtensionLength = 4;

}  // namespace

uint16_t ListMatches(const char* list, const char* extension) {
  if (list == nullptr || extension == nullptr) return 0;
  const char* end = list + strnlen(list, 0xFFFF);
  const char* start = list;
  const size_t n = std::strlen(extension);
  while (start < end) {
    const auto* found = FindBytes(reinterpret_cast<const uint8_t*>(start), extension,
                                  static_cast<uint16_t>(end - start), 0);
    if (found == nullptr) return 0;
    const char* p = reinterpret_cast<const char*>(found);
    const char* q = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    if (q == nullptr) q = end;
    // The extension was found at p, so the stretch up to the comma equals it with its NUL
    // counted exactly when the entry ends no later than the extension does.
    if (static_cast<size_t>(q - p) <= n) return 1;
    start = q;
  }
  return 0;
}

uint16_t LooksLikeText(const uint8_t* bytes, uint16_t count) {
  if (bytes == nullptr || count == 0) return 0;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    // Plain: ASCII and the OEM line-drawing block 0xB0 to 0xDF.
    if ((b >= 0x80 && b <= 0xAF) || b >= 0xE0) return 0;
  }
  return 1;
}

uint32_t SampleBytes(const Document& doc, uint32_t offset, uint8_t* dest, uint32_t want) {
  if (doc.window.snapshot != nullptr) {
    if (offset >= doc.window.snapshotSize) return 0;
    const auto n =
        static_cast<uint32_t>(std::min<uint64_t>(doc.window.snapshotSize - offset, want));
    std::memcpy(dest, doc.window.snapshot + offset, n);
    return n;
  }
  FileSource plain(doc.fileHandle);
  ByteSource& source = doc.source != nullptr ? *doc.source : plain;
  const auto n = static_cast<uint32_t>(source.Read(offset, dest, want).bytes);
  if (doc.fileHandle != HFILE_ERROR) _llseek(doc.fileHandle, 0, SEEK_SET_);
  return n;
}

uint16_t ClassifyContent(const Document& doc, const DisplayOptions& options, uint8_t* buffer,
                         const char* path, std::optional<Utf16Sign>* sampled) {
  if (sampled != nullptr) sampled->reset();
  if (const char* given = PathExtension(path)) {
    char extension[kExtensionLength + 1] = {};
    for (int i = 0; i < kExtensionLength && given[i] != '\0'; ++i) {
      char c = given[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      extension[i] = c;
    }
    if (ListMatches(options.textExtensions, extension)) return 1;
    if (ListMatches(options.hexExtensions, extension)) return 0;
  }
  if (buffer == nullptr) return 0;
  // The sample comes from what the document shows: a compressed file's decompressed bytes,
  // whose size is not known yet.
  const bool sized = doc.decompressed == nullptr;
  const uint64_t size =
      sized ? static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0)) : UINT64_MAX;
  uint32_t n =
      SampleBytes(doc, 0, buffer, static_cast<uint32_t>(std::min<uint64_t>(size, kSampleSize)));
  const Utf16Sign sign = LooksLikeUtf16(buffer, n);
  if (sampled != nullptr) *sampled = sign;
  if (n >= 2 && buffer[0] == 'M' && buffer[1] == 'Z') return 0;
  if (sign != Utf16Sign::none) return 1;
  if (LooksLikeText(buffer, static_cast<uint16_t>(n))) return 1;
  // Bytes beyond ASCII that the OEM scan refuses: text still when the whole first window is
  // UTF-8. An OEM or ASCII file never gets here, so its classification costs what it did.
  if (n == 0) return 0;
  uint32_t held = n;
  if (size > n) {
    const auto want = static_cast<uint32_t>(std::min<uint64_t>(size, kWindowSize) - n);
    held += SampleBytes(doc, n, buffer + n, want);
  }
  const bool more = sized ? size > held : held >= kWindowSize;
  return IsValidUtf8(buffer, held, more) ? 1 : 0;
}
