// The block scanner: finds a pattern's matches in a range of the document, reading the bytes
// itself into a buffer of its own (one a worker), so that it can run on any thread.
// Expressions match within one line; text and hex bytes anywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "search/engine/pattern.h"

// Where the bytes come from. Read is called from the scanner's thread only.
class ScanSource {
 public:
  virtual ~ScanSource() = default;
  // Up to count bytes from offset into dest: how many were read (fewer only at the end of the
  // file), or -errno.
  virtual int64_t Read(uint64_t offset, uint8_t* dest, size_t count) = 0;
};

// Reads through a descriptor of its own (a duplicate of fd), never moving fd's offset.
class ScanFileSource : public ScanSource {
 public:
  explicit ScanFileSource(int fd);
  ~ScanFileSource() override;
  ScanFileSource(const ScanFileSource&) = delete;
  ScanFileSource& operator=(const ScanFileSource&) = delete;
  bool ok() const { return fd_ >= 0; }
  int64_t Read(uint64_t offset, uint8_t* dest, size_t count) override;

 private:
  int fd_ = -1;
};

// Bytes already in memory (a snapshot of a file the system gives no size for).
class ScanMemorySource : public ScanSource {
 public:
  ScanMemorySource(const uint8_t* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
  int64_t Read(uint64_t offset, uint8_t* dest, size_t count) override;

 private:
  const uint8_t* bytes_;
  uint64_t size_;
};

enum class ScanEnd { found, none, stopped, tooCostly, readError };

struct ScanResult {
  ScanEnd end = ScanEnd::none;
  Match match;
  int error = 0;  // errno of a read error
};

inline constexpr size_t kScanBuffer = 256 * 1024;
// An expression sees a line of up to this many bytes whole; a longer one in pieces.
inline constexpr size_t kLongestLine = 4 * 1024 * 1024;

// The scanner's bytes: always read into before they are looked at, so never cleared (clearing
// 256 KiB costs more than searching it).
class ScanBuffer {
 public:
  explicit ScanBuffer(size_t size)
      : bytes_(std::make_unique_for_overwrite<uint8_t[]>(size)), size_(size) {}
  uint8_t* data() { return bytes_.get(); }
  size_t size() const { return size_; }
  // Another size; the bytes held are lost.
  void Resize(size_t size) {
    if (size == size_) return;
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    size_ = size;
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

class BlockScanner {
 public:
  // documentSize: the bytes the document shows (the scan never reads past them). stop: set by
  // another thread to end the scan at its next buffer.
  BlockScanner(const Pattern& pattern, ScanSource& source, uint64_t documentSize,
               const std::atomic<bool>* stop = nullptr, size_t bufferSize = kScanBuffer,
               size_t longestLine = kLongestLine);

  // The match that starts first at or after from and before to. An expression's match is the
  // leftmost one in its line from there on.
  ScanResult First(uint64_t from, uint64_t to);
  // The match that starts last in [from, to). An expression's matches are those a search
  // from its line's start meets one after another (each after the one before).
  ScanResult Last(uint64_t from, uint64_t to);
  // Every match starting in [from, to), in file order, as Last meets them; onMatch answers
  // false to end the scan (the result is then found, with that match).
  ScanResult Each(uint64_t from, uint64_t to, const std::function<bool(const Match&)>& onMatch);
  // The first byte of the line holding offset.
  int64_t LineStartOf(uint64_t offset, int* error);
  // The lines starting in [from, to) that hold a match (a match belongs to the line it starts
  // in, also when it runs on past its end): onLine gets each one's index among those lines, in
  // order; *lines gets how many lines start there. A line is what an LF ends, and the bytes
  // after the last LF when there are any.
  ScanResult MatchingLines(uint64_t from, uint64_t to, const std::function<void(uint64_t)>& onLine,
                           uint64_t* lines);

 private:
  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  // Reads [offset, offset + count) into the buffer's start: bytes read or -errno.
  int64_t Fill(uint64_t offset, size_t count);
  ScanResult FixedFirst(uint64_t from, uint64_t to);
  ScanResult FixedLast(uint64_t from, uint64_t to);
  // The expression's matches in lines from lineStart on (searching from searchFrom in the first
  // line), up to the first line starting at or after to; onMatch answers false to stop.
  ScanResult Lines(uint64_t lineStart, uint64_t searchFrom, uint64_t to, bool nonOverlapping,
                   const std::function<bool(const Match&)>& onMatch);

  Matcher matcher_;
  ScanSource& source_;
  uint64_t size_;
  const std::atomic<bool>* stop_;
  ScanBuffer buffer_;
  size_t longestLine_;
};
