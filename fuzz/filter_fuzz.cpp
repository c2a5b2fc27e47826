// A filter's lines against a plain look at each line: for any bytes, a text (a to z folded or
// not) and segments and buffers of any size on one to three workers, the lines listed are
// those that hold the text (inverted: those that do not), in order, and the lines looked at are
// every line of the bytes.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "search/engine/filterjob.h"
#include "search/engine/pattern.h"
#include "search/engine/scanner.h"

namespace {

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const bool fold = (flags & 1) != 0;
  const bool invert = (flags & 2) != 0;
  const unsigned workers = 1 + (flags >> 2) % 3;
  const uint64_t segment = 1 + in.Word() % 512;
  const size_t buffer = 1 + in.Byte();
  std::string text = in.Text(8);
  for (char& c : text) {
    if (c == '\n') c = 'x';  // a text within one line
  }
  if (text.empty()) return 0;
  const std::string bytes = in.Rest();

  const CompiledPattern c = CompilePattern(PatternKind::text, text, fold, false);
  if (!c.pattern) return 0;
  FilterRequest r;
  r.pattern = c.pattern;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint64_t n = bytes.size();
  r.openSource = [b, n] { return std::make_unique<ScanMemorySource>(b, n); };
  r.documentSize = n;
  r.invert = invert;
  r.workers = workers;
  r.bufferSize = buffer;
  r.segmentSize = segment;
  FilteredLines lines;
  ScanEnd end = ScanEnd::none;
  int error = 0;
  std::vector<int64_t> wanted;
  {
    FilterJob job(std::move(r), nullptr);
    job.Wait();
    if (!job.TakeInto(&lines, &end, &error)) __builtin_trap();
    if (end != ScanEnd::none) __builtin_trap();

    // The reference: each line, its LF left out; a last line without one is a line too.
    std::string key = text;
    if (fold) {
      for (char& k : key) k = Fold(k);
    }
    int64_t count = 0;
    for (size_t at = 0; at < bytes.size(); ++count) {
      size_t stop = bytes.find('\n', at);
      if (stop == std::string::npos) stop = bytes.size();
      std::string line = bytes.substr(at, stop - at);
      if (fold) {
        for (char& k : line) k = Fold(k);
      }
      if ((line.find(key) != std::string::npos) != invert) wanted.push_back(count);
      at = stop + 1;
    }
    if (job.LinesScanned() != count) __builtin_trap();
  }
  if (lines.size() != wanted.size()) __builtin_trap();
  for (size_t k = 0; k < wanted.size(); ++k) {
    if (lines.LineAt(k) != wanted[k]) __builtin_trap();
    if (lines.IndexAtOrAfter(wanted[k]) != k) __builtin_trap();
  }
  return 0;
}
