// The worker threads of a job over numbered segments: each opens its own source and scanner,
// then takes the next segment by number until none is left or the job is stopped.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "search/engine/scanner.h"

class SegmentWorkers {
 public:
  SegmentWorkers() = default;
  ~SegmentWorkers() {
    Stop();
    Join();
  }
  SegmentWorkers(const SegmentWorkers&) = delete;
  SegmentWorkers& operator=(const SegmentWorkers&) = delete;

  // Starts request.workers threads (1 to 64, no more than there are segments nor than the
  // processors this process may run on); each calls each(scanner, i) for the segments it takes,
  // scanner null when its source would not open. request (its pattern, openSource,
  // documentSize, bufferSize) must outlive the workers.
  template <typename Request, typename Each>
  void Start(const Request& request, size_t segments, Each each) {
    const size_t threads =
        std::min<size_t>({std::clamp<unsigned>(request.workers, 1, 64), segments, Processors()});
    for (size_t t = 0; t < threads; ++t) {
      threads_.emplace_back([this, &request, segments, each] {
        std::unique_ptr<ScanSource> source = request.openSource();
        std::unique_ptr<BlockScanner> scanner;
        if (source != nullptr) {
          scanner = std::make_unique<BlockScanner>(*request.pattern, *source, request.documentSize,
                                                   &stop_, request.bufferSize);
        }
        for (;;) {
          const size_t i = next_.fetch_add(1);
          if (i >= segments || Stopped()) break;
          each(scanner.get(), i);
        }
      });
    }
  }
  // The processors the process may run on (taskset, a container's share): a scan that is
  // done in the page cache gains nothing from more threads than that.
  static size_t Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
      return static_cast<size_t>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
  }
  // The workers end at their next buffer.
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  // Blocks until every worker has ended.
  void Join() {
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};
