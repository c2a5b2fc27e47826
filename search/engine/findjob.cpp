// Worker threads of a search: segments handed out in order, outcomes read in order.
#include "search/engine/findjob.h"

#include <algorithm>

FindJob::FindJob(FindRequest request, std::function<void()> notify)
    : request_(std::move(request)), notify_(std::move(notify)) {
  const uint64_t from = request_.from;
  // A range whose to lies below from becomes empty here; otherwise the unsigned to - from would
  // wrap to a huge length.
  const uint64_t to = std::max(request_.to, from);
  uint64_t size = std::max<uint64_t>(request_.firstSegment, 1);
  for (uint64_t done = 0; done < to - from;) {
    const uint64_t length = std::min(size, to - from - done);
    Segment s;
    if (request_.backward) {
      s.from = to - done - length;
      s.to = to - done;
    } else {
      s.from = from + done;
      s.to = from + done + length;
    }
    segments_.push_back(s);
    done += length;
    // With the default sizes this runs 256 KiB, 512 KiB and so on to 16 MiB at the seventh
    // segment. The max keeps a lastSegment below firstSegment from shrinking it.
    size = std::min(size * 2, std::max(request_.lastSegment, request_.firstSegment));
  }
  workers_.Start(request_, segments_.size(),
                 [this](BlockScanner* scanner, size_t i) { Scan(scanner, i); });
  // No segment at all: decided at once, and said so.
  if (segments_.empty() && notify_) notify_();
}

FindJob::~FindJob() {
  Stop();
  Wait();
}

void FindJob::Stop() {
  workers_.Stop();
}

void FindJob::Wait() {
  workers_.Join();
}

void FindJob::Scan(BlockScanner* scanner, size_t i) {
  ScanResult r;
  if (i > decidedAt_.load()) {
    r.end = ScanEnd::stopped;  // a segment before it holds the match
  } else if (scanner == nullptr) {
    r.end = ScanEnd::readError;
    r.error = EBADF;
  } else {
    const Segment& s = segments_[i];
    r = request_.backward ? scanner->Last(s.from, s.to) : scanner->First(s.from, s.to);
  }
  if (r.end == ScanEnd::found || r.end == ScanEnd::tooCostly || r.end == ScanEnd::readError) {
    size_t was = decidedAt_.load();
    // Keeps the lowest deciding index whatever order the workers finish in: after segment 5,
    // segment 2 replaces it and 7 leaves it. A failed exchange reloads was, so the test runs
    // against the current value.
    while (i < was && !decidedAt_.compare_exchange_weak(was, i)) {
    }
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    segments_[i].done = true;
    segments_[i].result = r;
  }
  if (notify_) notify_();
}

// Walks the segments in search order, so a hit in segment 4 stays unanswered while segment 2 runs.
// Segments skipped as stopped lie behind the deciding one, which returns first.
std::optional<ScanResult> FindJob::Outcome() {
  std::lock_guard<std::mutex> hold(lock_);
  for (const Segment& s : segments_) {
    if (!s.done) {
      if (workers_.Stopped()) return ScanResult{ScanEnd::stopped, {}, 0};
      return std::nullopt;
    }
    if (s.result.end != ScanEnd::none) return s.result;
  }
  return ScanResult{ScanEnd::none, {}, 0};
}

int FindJob::Percent() {
  std::lock_guard<std::mutex> hold(lock_);
  const uint64_t total = request_.to > request_.from ? request_.to - request_.from : 0;
  if (total == 0) return 100;
  uint64_t done = 0;
  for (const Segment& s : segments_) {
    if (!s.done) break;
    done += s.to - s.from;
  }
  return static_cast<int>(done * 100 / total);
}

// Works on a copy, leaving the caller's request unchanged. The job takes a null notify because it
// tests it before each call; Wait replaces the notice.
ScanResult FindNow(const FindRequest& request) {
  FindRequest one = request;
  one.workers = 1;
  FindJob job(std::move(one), nullptr);
  job.Wait();
  return job.Outcome().value_or(ScanResult{ScanEnd::stopped, {}, 0});
}
