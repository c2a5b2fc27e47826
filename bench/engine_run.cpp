// One search of a whole file by the search engine alone, as the window runs it: the workers
// post that a segment is done and the calling thread takes the segments in order. For the
// filter's rows of bench/find_rows.sh, whose view has no automation of its own to time.
//
//   engine_run filter|count|find text|regex|hex PATTERN FILE [-i] [-v] [-j WORKERS]
//
// filter keeps every matching line (FilteredLines) and prints "lines MATCHING of LINES"; count
// runs the same filter but lets each taken segment's lines go, printing the same line: the run
// that tells the filter's memory. find prints the first match ("found OFFSET+LENGTH") or
// "none". Every mode then prints "peak KIB" (the peak resident size) and "kept BYTES" (what
// the kept lines take). -j: workers (all processors by default).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "search/engine/filterjob.h"
#include "search/engine/findjob.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: engine_run filter|count|find text|regex|hex PATTERN FILE [-i] [-v] "
               "[-j WORKERS]\n");
  return 2;
}

// What the workers' notify wakes.
struct Wake {
  std::mutex lock;
  std::condition_variable cv;
  bool posted = false;
  void Post() {
    std::lock_guard<std::mutex> hold(lock);
    posted = true;
    cv.notify_one();
  }
  void WaitForPost() {
    std::unique_lock<std::mutex> hold(lock);
    cv.wait(hold, [this] { return posted; });
    posted = false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string mode = argv[1], kindName = argv[2], needle = argv[3], path = argv[4];
  bool ignoreCase = false, invert = false;
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0) {
      ignoreCase = true;
    } else if (std::strcmp(argv[i], "-v") == 0) {
      invert = true;
    } else if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
      workers = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      return Usage();
    }
  }
  PatternKind kind = PatternKind::text;
  if (kindName == "regex") {
    kind = PatternKind::regex;
  } else if (kindName == "hex") {
    kind = PatternKind::hex;
  } else if (kindName != "text") {
    return Usage();
  }
  if (mode != "filter" && mode != "count" && mode != "find") return Usage();
  const CompiledPattern compiled = CompilePattern(kind, needle, ignoreCase, false);
  if (!compiled.pattern) {
    std::fprintf(stderr, "engine_run: %s\n", compiled.error.message.c_str());
    return 2;
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    std::perror(path.c_str());
    return 1;
  }
  const off_t size = ::lseek(fd, 0, SEEK_END);
  auto openSource = [fd]() -> std::unique_ptr<ScanSource> {
    auto source = std::make_unique<ScanFileSource>(fd);
    if (!source->ok()) return nullptr;
    return source;
  };
  Wake wake;
  size_t kept = 0;
  int code = 0;
  if (mode == "find") {
    FindRequest r;
    r.pattern = compiled.pattern;
    r.openSource = openSource;
    r.documentSize = static_cast<uint64_t>(size);
    r.to = r.documentSize;
    r.workers = workers;
    FindJob job(r, [&wake] { wake.Post(); });
    std::optional<ScanResult> outcome;
    while (!(outcome = job.Outcome())) wake.WaitForPost();
    if (outcome->end == ScanEnd::found) {
      std::printf("found %llu+%u\n", static_cast<unsigned long long>(outcome->match.offset),
                  outcome->match.length);
    } else if (outcome->end == ScanEnd::none) {
      std::printf("none\n");
    } else {
      std::printf("ended %d\n", static_cast<int>(outcome->end));
      code = 1;
    }
  } else {
    FilterRequest r;
    r.pattern = compiled.pattern;
    r.openSource = openSource;
    r.documentSize = static_cast<uint64_t>(size);
    r.invert = invert;
    r.workers = workers;
    FilterJob job(r, [&wake] { wake.Post(); });
    FilteredLines lines;
    uint64_t matching = 0;
    ScanEnd end = ScanEnd::none;
    int error = 0;
    for (;;) {
      const bool done = job.TakeInto(&lines, &end, &error);
      if (mode == "count") {
        matching += lines.size();
        lines.Clear();
      }
      if (done) break;
      wake.WaitForPost();
    }
    if (mode == "filter") {
      matching = lines.size();
      kept = lines.Bytes();
    }
    if (end != ScanEnd::none) {
      std::printf("ended %d (error %d)\n", static_cast<int>(end), error);
      code = 1;
    }
    std::printf("lines %llu of %lld\n", static_cast<unsigned long long>(matching),
                static_cast<long long>(job.LinesScanned()));
  }
  ::close(fd);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak %ld\nkept %zu\n", usage.ru_maxrss, kept);
  return code;
}
