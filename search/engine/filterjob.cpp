// Worker threads of a filter, and the lines it keeps.
#include "search/engine/filterjob.h"

#include <algorithm>

// Needs k < size(): the first run has before 0, so upper_bound lands past it and it - 1 is valid.
// With runs whose before is 0 and 3, k = 4 picks the second and answers its base plus
// distances[1].
int64_t FilteredLines::LineAt(uint64_t k) const {
  // The run holding k: the last whose lines before it are at most k.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), k,
                             [](uint64_t v, const Run& r) { return v < r.before; });
  const Run& r = *(it - 1);
  return r.base + r.distances[k - r.before];
}

uint64_t FilteredLines::IndexAtOrAfter(int64_t line) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), line,
                             [](int64_t v, const Run& r) { return v < r.base; });
  if (it == runs_.begin()) return 0;
  const Run& r = *(it - 1);
  const int64_t d = line - r.base;
  // The cast below would cut a larger distance to its low 32 bits. Such a line lies past all this
  // run can hold, so the answer is where the next run starts, or size_ after the last.
  if (d > static_cast<int64_t>(UINT32_MAX)) return it == runs_.end() ? size_ : it->before;
  auto at = std::lower_bound(r.distances.begin(), r.distances.end(), static_cast<uint32_t>(d));
  return r.before + static_cast<uint64_t>(at - r.distances.begin());
}

void FilteredLines::Append(int64_t base, std::vector<uint32_t> distances) {
  // Skipping empty lists keeps at least one line in each run, so before rises strictly from run to
  // run.
  if (distances.empty()) return;
  distances.shrink_to_fit();
  const uint64_t count = distances.size();
  runs_.push_back(Run{base, size_, std::move(distances)});
  size_ += count;
}

void FilteredLines::Clear() {
  runs_.clear();
  size_ = 0;
}

void FilteredLines::DropFrom(int64_t line) {
  // The index is taken while all runs are still there. Runs starting at or past it go whole, and
  // the last one left is cut: with before 3 and keep 4 it retains one distance.
  const uint64_t keep = IndexAtOrAfter(line);
  while (!runs_.empty() && runs_.back().before >= keep) runs_.pop_back();
  if (!runs_.empty()) runs_.back().distances.resize(keep - runs_.back().before);
  size_ = keep;
}

size_t FilteredLines::Bytes() const {
  size_t bytes = 0;
  for (const Run& r : runs_) bytes += r.distances.capacity() * sizeof(uint32_t);
  return bytes;
}

FilterJob::FilterJob(FilterRequest request, std::function<void()> notify)
    : request_(std::move(request)), notify_(std::move(notify)) {
  const uint64_t size = request_.documentSize;
  // A segment holds fewer than 2^32 lines, so a distance fits in 4 bytes.
  const uint64_t step = std::clamp<uint64_t>(request_.segmentSize, 1, UINT32_MAX);
  for (uint64_t at = request_.from; at < size; at += step) {
    Segment s;
    s.from = at;
    s.to = std::min(size, at + step);
    segments_.push_back(std::move(s));
  }
  workers_.Start(request_, segments_.size(),
                 [this](BlockScanner* scanner, size_t i) { Scan(scanner, i); });
  // Without segments no Scan runs to announce anything, so the constructor notifies.
  if (segments_.empty() && notify_) notify_();
}

FilterJob::~FilterJob() {
  Stop();
  Wait();
}

void FilterJob::Stop() {
  workers_.Stop();
}

void FilterJob::Wait() {
  workers_.Join();
}

void FilterJob::Scan(BlockScanner* scanner, size_t i) {
  ScanResult r;
  uint64_t lines = 0;
  std::vector<uint32_t> found;
  if (scanner == nullptr) {
    r.end = ScanEnd::readError;
    r.error = EBADF;
  } else {
    uint64_t next = 0;  // inverted: the next line not yet given
    r = scanner->MatchingLines(
        segments_[i].from, segments_[i].to,
        [&](uint64_t k) {
          if (!request_.invert) {
            found.push_back(static_cast<uint32_t>(k));
            return;
          }
          for (; next < k; ++next) found.push_back(static_cast<uint32_t>(next));
          next = k + 1;
        },
        &lines);
    if (request_.invert) {
      for (; next < lines; ++next) found.push_back(static_cast<uint32_t>(next));
    }
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    segments_[i].done = true;
    segments_[i].result = r;
    segments_[i].lines = lines;
    segments_[i].distances = std::move(found);
  }
  // Called after the lock is released, since a callback that went straight to TakeInto would
  // otherwise lock the same mutex twice.
  if (notify_) notify_();
}

bool FilterJob::TakeInto(FilteredLines* lines, ScanEnd* end, int* error) {
  std::lock_guard<std::mutex> hold(lock_);
  *end = ScanEnd::none;
  *error = 0;
  for (; taken_ < segments_.size(); ++taken_) {
    Segment& s = segments_[taken_];
    if (!s.done) {
      if (!workers_.Stopped()) return false;
      *end = ScanEnd::stopped;
      return true;
    }
    if (s.result.end != ScanEnd::none) {
      // A segment that did not end has no lines that can be told: the filter ends before it.
      *end = s.result.end;
      *error = s.result.error;
      taken_ = segments_.size();
      return true;
    }
    // Line numbers follow from the line counts of the segments taken before, hence the strict
    // order: with firstLine 10 and a first segment of 5 lines, the second has base 15.
    lines->Append(request_.firstLine + linesTaken_, std::move(s.distances));
    s.distances = {};
    linesTaken_ += static_cast<int64_t>(s.lines);
  }
  return true;
}

int FilterJob::Percent() {
  std::lock_guard<std::mutex> hold(lock_);
  const uint64_t total =
      request_.documentSize > request_.from ? request_.documentSize - request_.from : 0;
  if (total == 0 || taken_ >= segments_.size()) return 100;
  // Progress moves with TakeInto, not with the workers: one of four equal segments taken gives 25,
  // even if later ones are done.
  return static_cast<int>((segments_[taken_].from - request_.from) * 100 / total);
}
