// A search of the document on worker threads. The range is cut into segments, small near the
// start point and growing away from it; each worker takes the next segment in the search's
// direction and scans it with its own scanner (its own reads, its own buffer). A segment's
// outcome is kept here under a lock and announced through notify, which a worker calls (the
// window's side posts a message); the window's thread reads the outcome in file order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "search/engine/scanner.h"
#include "search/engine/workers.h"

struct FindRequest {
  std::shared_ptr<const Pattern> pattern;
  // Makes the byte source of one worker; called on the worker's thread.
  std::function<std::unique_ptr<ScanSource>()> openSource;
  uint64_t documentSize = 0;
  // Forward: the first match starting in [from, to); backward: the last.
  uint64_t from = 0;
  uint64_t to = 0;
  bool backward = false;
  unsigned workers = 1;
  size_t bufferSize = kScanBuffer;
  // Segments: the first this long, each next one twice as long, up to the last size.
  uint64_t firstSegment = 256 * 1024;
  uint64_t lastSegment = 16 * 1024 * 1024;
};

class FindJob {
 public:
  // Starts the workers. notify is called from a worker thread whenever a segment is done.
  FindJob(FindRequest request, std::function<void()> notify);
  // Stops the workers and waits for them.
  ~FindJob();
  FindJob(const FindJob&) = delete;
  FindJob& operator=(const FindJob&) = delete;

  // The user stopped the search: the workers end at their next buffer.
  void Stop();
  // The outcome once the segments before the deciding one are done: found, none, tooCostly,
  // readError, or stopped (after Stop, before a decision). Empty while undecided.
  std::optional<ScanResult> Outcome();
  // Percent of the range done in the search's direction, counting only the segments done
  // one after another from the start point.
  int Percent();
  // Blocks until every worker has ended (for callers without a message loop).
  void Wait();

 private:
  struct Segment {
    uint64_t from = 0, to = 0;
    bool done = false;
    ScanResult result;
  };
  void Scan(BlockScanner* scanner, size_t i);  // on a worker: segment i

  FindRequest request_;
  std::function<void()> notify_;
  std::vector<Segment> segments_;            // in the search's direction
  std::mutex lock_;                          // guards segments_' done and result
  std::atomic<size_t> decidedAt_{SIZE_MAX};  // a found segment: later ones need not run
  SegmentWorkers workers_;                   // last: joined before the rest goes
};

// One search on the calling thread, through the same segments: for tests and callers that
// want the answer at once.
ScanResult FindNow(const FindRequest& request);
