// FindLine against a plain search of the whole file: forward, the first occurrence at or
// after the start line's first byte; backward, the last occurrence that ends at or before it.
// The answer is the line holding the occurrence's first byte. With case folding the letters a to
// z of the file and of the text match their A to Z. Each input makes several searches from wherever
// the window was left.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/document_support.h"
#include "search/search.h"

namespace {

using fuzz::Check;

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

LineNumber Reference(const std::string& folded, const fuzz::Lines& lines, const std::string& text,
                     LineNumber startLine, bool forward) {
  if (text.empty()) return kNoLine;
  const uint64_t s = startLine.get() < static_cast<int64_t>(lines.start.size())
                         ? lines.StartOf(startLine)
                         : folded.size();
  size_t p;
  if (forward) {
    p = folded.find(text, s);
  } else {
    if (s < text.size()) return kNoLine;
    p = folded.rfind(text, s - text.size());
  }
  return p == std::string::npos ? kNoLine : lines.LineOf(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::Fuzzed fuzzed;
  Viewer& viewer = fuzzed.viewer;
  const RowScheme scheme = (in.Byte() & 1) != 0 ? RowScheme::hexRows : RowScheme::lines;
  const std::string file = fuzz::BuildFile(in, 300000);
  if (!fuzz::LoadBytes(viewer, file, scheme)) __builtin_trap();
  const std::string& bytes = file;
  const fuzz::Lines lines = fuzz::CutLines(bytes, scheme);
  const int64_t count = viewer.document.lineCount.get();
  Check(count == static_cast<int64_t>(lines.start.size()));
  std::string folded = bytes;
  for (char& c : folded) c = Fold(c);

  for (int search = 0; search < 8 && !in.empty(); ++search) {
    const uint8_t flags = in.Byte();
    viewer.search.ignoreCase = flags & 1;
    viewer.search.searchForward = (flags >> 1) & 1;
    // Where a paint left the window.
    if ((flags & 4) != 0) PositionWindow(viewer.document, fuzz::LineBelow(in, count + 1));
    // Slides as a paint's look-ahead or a scroll back makes them.
    if ((flags & 32) != 0) {
      const uint8_t slides = in.Byte();
      for (int k = 0; k < (slides & 7); ++k)
        (slides & 8) != 0 ? SlideBackward(viewer.document) : (void)SlideForward(viewer.document);
    }
    const LineNumber start = fuzz::LineBelow(in, count + 1);
    // The text: a piece of the file (so that it is found), folded or not, or bytes of the input.
    std::string text;
    const size_t n = 1 + in.Byte() % 24;
    if ((flags & 8) != 0 && !bytes.empty()) {
      const size_t at = (in.Word() | (size_t{in.Byte()} << 16)) % bytes.size();
      text = ((flags & 16) != 0 ? folded : bytes).substr(at, n);
    } else {
      text = in.Text(n);
    }
    text = text.substr(0, text.find('\0'));  // a NUL ends the text
    const bool forward = viewer.search.searchForward == 1;
    std::string wanted = text;
    if (viewer.search.ignoreCase == 1)
      for (char& c : wanted) c = Fold(c);
    const LineNumber want =
        Reference(viewer.search.ignoreCase == 1 ? folded : bytes, lines, wanted, start, forward);
    const LineNumber got =
        FindLine(viewer.shell.mainWindow, viewer.document, viewer.search, text.c_str(), start);
    if (got != want) {
      // Set QV_FUZZ_EXPLAIN to see the failing search when reproducing a crash input.
      if (std::getenv("QV_FUZZ_EXPLAIN") != nullptr) {
        std::fprintf(
            stderr,
            "size %zu rows %d lines %lld start %lld (offset %llu) text \"%s\" "
            "forward %d fold %d: want %lld got %lld\n",
            bytes.size(), scheme == RowScheme::hexRows, static_cast<long long>(count),
            static_cast<long long>(start.get()),
            static_cast<unsigned long long>(start.get() < count ? lines.StartOf(start) : 0),
            text.c_str(), forward, viewer.search.ignoreCase, static_cast<long long>(want.get()),
            static_cast<long long>(got.get()));
      }
      __builtin_trap();
    }
    // The search reads the window, never changes it.
    const size_t length =
        static_cast<size_t>(viewer.document.window.dataEnd - viewer.document.window.buffer);
    Check(viewer.document.window.bufferFileOffset + length <= bytes.size());
    Check(std::memcmp(viewer.document.window.buffer,
                      bytes.data() + viewer.document.window.bufferFileOffset, length) == 0);
  }
  return 0;
}
