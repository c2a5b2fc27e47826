// A filter of the document on worker threads: the lines that hold a match of the pattern (or,
// inverted, those that hold none), found segment by segment as a search is, and handed to the
// window's thread in file order. The lines found are kept as 4 bytes a line: per segment the
// line number of its first line and each line's distance from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/engine/scanner.h"
#include "search/engine/workers.h"

struct FilterRequest {
  std::shared_ptr<const Pattern> pattern;
  std::function<std::unique_ptr<ScanSource>()> openSource;  // called on each worker's thread
  uint64_t documentSize = 0;
  uint64_t from = 0;      // a line start: the first line filtered
  int64_t firstLine = 0;  // its line number
  bool invert = false;    // the lines without a match
  unsigned workers = 1;
  size_t bufferSize = kScanBuffer;
  uint64_t segmentSize = 8 * 1024 * 1024;
};

// The lines a filter shows, in order; the window's thread only.
class FilteredLines {
 public:
  uint64_t size() const { return size_; }
  // The k-th line shown (k < size()).
  int64_t LineAt(uint64_t k) const;
  // The index of the first line shown at or after line; size() when there is none.
  uint64_t IndexAtOrAfter(int64_t line) const;
  // Appends lines base + d for every d in distances (ascending, and past the last line held).
  void Append(int64_t base, std::vector<uint32_t> distances);
  void Clear();
  // Forgets the lines from line on (a last line that has grown is filtered again).
  void DropFrom(int64_t line);
  size_t Bytes() const;  // what the distances take

 private:
  struct Run {
    int64_t base;
    uint64_t before;  // lines shown in the runs before
    std::vector<uint32_t> distances;
  };
  std::vector<Run> runs_;
  uint64_t size_ = 0;
};

class FilterJob {
 public:
  FilterJob(FilterRequest request, std::function<void()> notify);
  ~FilterJob();
  FilterJob(const FilterJob&) = delete;
  FilterJob& operator=(const FilterJob&) = delete;

  void Stop();
  void Wait();
  // Moves the segments done in order since the last call into lines; answers true once every
  // segment is taken (or the filter stopped), with *end saying how it ended: none (the whole
  // range), stopped, tooCostly or readError (and *error the errno).
  bool TakeInto(FilteredLines* lines, ScanEnd* end, int* error);
  // The lines filtered so far (matching or not) and the offset reached, in order.
  int64_t LinesScanned() const { return linesTaken_; }
  int Percent();

 private:
  struct Segment {
    uint64_t from = 0, to = 0;
    bool done = false;
    ScanResult result;
    uint64_t lines = 0;               // lines starting in it
    std::vector<uint32_t> distances;  // from its first line: the matching lines
  };
  void Scan(BlockScanner* scanner, size_t i);  // on a worker: segment i

  FilterRequest request_;
  std::function<void()> notify_;
  std::vector<Segment> segments_;
  std::mutex lock_;
  // The window's thread only.
  size_t taken_ = 0;
  int64_t linesTaken_ = 0;
  SegmentWorkers workers_;  // last: joined before the rest goes
};
