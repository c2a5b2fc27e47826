// The worker threads: several workers give the answer one thread gives, their outcomes come in
// file order whatever order they finish in, and a stop ends them. Run under ThreadSanitizer
// too (QV_TSAN).
#include "search/engine/findjob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::string Haystack(size_t size) {
  std::string doc;
  for (size_t i = 0; doc.size() < size; ++i)
    doc += "line " + std::to_string(i * 7919 % 100003) + " of words\n";
  return doc;
}

// The source refers to doc without copying it, so doc must outlive the request, its copies and the
// jobs run from them.
FindRequest Request(const std::string& doc, const char* expression, unsigned workers) {
  FindRequest r;
  r.pattern = CompilePattern(PatternKind::regex, expression, false, false).pattern;
  r.openSource = [&doc] {
    return std::make_unique<ScanMemorySource>(reinterpret_cast<const uint8_t*>(doc.data()),
                                              doc.size());
  };
  r.documentSize = doc.size();
  r.to = doc.size();
  r.workers = workers;
  r.firstSegment = 4096;
  r.lastSegment = 65536;
  return r;
}

// Waits as the window does: for a notification, then reads the outcome.
ScanResult Await(FindJob& job, std::atomic<int>& notified) {
  for (;;) {
    if (std::optional<ScanResult> r = job.Outcome()) return *r;
    // A notification may arrive between the Outcome check above and this load. The count would
    // then never change again, so the loop below asks for the outcome as well.
    const int seen = notified.load();
    while (notified.load() == seen && !job.Outcome()) std::this_thread::yield();
  }
}

TEST(FindJob, WorkersFindWhatOneThreadFinds) {
  const std::string doc = Haystack(3 << 20);
  struct Case {
    const char* expression;
    uint64_t from;
    bool backward;
  };
  for (const Case c : {Case{"line 9999[0-9] ", 0, false}, Case{"line 9999[0-9] ", 2 << 20, false},
                       Case{"line 9999[0-9] ", 3 << 20, true}, Case{"line 5 of", 1 << 20, true},
                       Case{"never there", 0, false}, Case{"never there", 3 << 20, true}}) {
    SCOPED_TRACE(std::string(c.expression) + " from " + std::to_string(c.from));
    FindRequest one = Request(doc, c.expression, 1);
    // A case's from is the place the search starts. Going backward that is the upper end of the
    // range, so 1 << 20 becomes the range 0 to 1 << 20.
    if (c.backward) {
      one.from = 0;
      one.to = std::min<uint64_t>(c.from, doc.size());
    } else {
      one.from = c.from;
    }
    one.backward = c.backward;
    const ScanResult want = FindNow(one);
    FindRequest many = one;
    many.workers = 6;
    std::atomic<int> notified{0};
    // Declared after doc and notified, the job is destroyed before them, as its callback and
    // source refer to both.
    FindJob job(many, [&notified] { notified.fetch_add(1); });
    const ScanResult got = Await(job, notified);
    EXPECT_EQ(static_cast<int>(got.end), static_cast<int>(want.end));
    EXPECT_EQ(got.match.offset, want.match.offset);
    EXPECT_EQ(got.match.length, want.match.length);
    EXPECT_GT(notified.load(), 0);
  }
}

TEST(FindJob, AStopEndsTheWorkersAndSaysStopped) {
  const std::string doc = Haystack(8 << 20);
  // No line holds seven digits in a row, so no hit can end the job before Stop does.
  FindRequest r = Request(doc, "(w|o|r|d|s)+[0-9]{7}", 4);
  std::atomic<int> notified{0};
  FindJob job(r, [&notified] { notified.fetch_add(1); });
  job.Stop();
  job.Wait();
  const std::optional<ScanResult> outcome = job.Outcome();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->end, ScanEnd::stopped);
  EXPECT_LT(job.Percent(), 100);
}

TEST(FindJob, AnEmptyRangeIsDecidedAtOnce) {
  const std::string doc = Haystack(1000);
  FindRequest r = Request(doc, "line", 3);
  r.from = r.to = 500;
  std::atomic<int> notified{0};
  FindJob job(r, [&notified] { notified.fetch_add(1); });
  // Read without waiting: the constructor itself must settle an empty range, and it still notifies
  // once, so a caller waiting for a notification is not left hanging.
  ASSERT_TRUE(job.Outcome().has_value());
  EXPECT_EQ(job.Outcome()->end, ScanEnd::none);
  EXPECT_EQ(notified.load(), 1);
}

}  // namespace
