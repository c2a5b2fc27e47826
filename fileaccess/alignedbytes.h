// A byte buffer for file reads, its start on a page boundary: the system copies into a buffer
// that is not aligned to its cache lines several times slower (over four times on some
// processors), and a heap block of 128 KB or more begins 16 bytes past a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

class AlignedBytes {
 public:
  static constexpr size_t kAlignment = 4096;

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  // Room for count bytes; what it held is not kept when it grows.
  void resize(size_t count) {
    if (count <= room_) {
      size_ = count;
      return;
    }
    const size_t rounded = (count + kAlignment - 1) / kAlignment * kAlignment;
    void* p = std::aligned_alloc(kAlignment, rounded);
    if (p == nullptr) throw std::bad_alloc();
    bytes_.reset(static_cast<uint8_t*>(p));
    room_ = rounded;
    size_ = count;
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> bytes_;
  size_t size_ = 0;
  size_t room_ = 0;
};
