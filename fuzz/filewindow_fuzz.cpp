// The file window on random file contents under random sequences of its operations: every
// line fetched is the same line cut from the whole file in memory, and after every operation
// the window holds a run of the file, its LineTable lists exactly the line starts in that run,
// and firstLine is the line in progress at its first byte.
#include <algorithm>
#include <cstring>
#include <string>

#include "fileaccess/utf8.h"
#include "fuzz/document_support.h"

namespace {

using fuzz::Check;

struct Model {
  std::string bytes;
  RowScheme scheme;
  fuzz::Lines lines;
};

uint64_t WindowBegin(Viewer& viewer) {
  return viewer.document.window.bufferFileOffset;
}
uint64_t WindowEnd(Viewer& viewer) {
  return viewer.document.window.bufferFileOffset +
         static_cast<uint64_t>(viewer.document.window.dataEnd - viewer.document.window.buffer);
}

void CheckWindow(Viewer& viewer, const Model& m) {
  const FileWindow& w = viewer.document.window;
  Check(w.dataEnd >= w.buffer && w.dataEnd <= w.buffer + kWindowSize);
  Check(w.upperHalf == w.buffer + kBlockSize);
  const uint64_t begin = WindowBegin(viewer), end = WindowEnd(viewer);
  Check(begin == (w.upperBlock >= 1 ? (w.upperBlock - 1) * uint64_t{kBlockSize} : 0));
  Check(end <= m.bytes.size());
  const size_t length = static_cast<size_t>(end - begin);
  Check(std::memcmp(w.buffer, m.bytes.data() + begin, length) == 0);
  if (length == 0) return;
  Check(w.firstLine == m.lines.LineOf(begin));
  // The LineTable a full scan of the window's bytes gives.
  uint32_t j = 0;
  Check(w.LineTable[j++] == 0);
  // A UTF-8 document's lines are as wide as the cells of their characters (a byte order mark
  // at the file's start takes none).
  const bool cells = viewer.document.characterSet == CharacterSet::utf8;
  const auto width = [&](size_t from, size_t to) -> size_t {
    if (!cells) return to - from;
    const auto* bytes = reinterpret_cast<const uint8_t*>(m.bytes.data()) + begin;
    return std::min<size_t>(Utf8LineCells(bytes + from, to - from, begin + from == 0), 0xFFFF);
  };
  size_t previous = 0, widest = 0;
  if (m.scheme == RowScheme::lines) {
    for (size_t i = 0; i < length; ++i) {
      if (w.buffer[i] != '\n') continue;
      Check(w.LineTable[j++] == i + 1);
      widest = std::max(widest, width(previous, i + 1));
      previous = i + 1;
    }
  } else {
    for (size_t offset = 16; offset < length + 16; offset += 16) {
      Check(w.LineTable[j++] == offset);
      widest = std::max(widest, offset - previous);
      previous = offset;
    }
  }
  Check(w.LineTable[j] == kLineTableEnd);
  // The widest line in the window, CR and LF counted, the one in progress at the window's end
  // with what the window holds of it.
  if (length > previous) widest = std::max(widest, width(previous, length));
  const uint16_t want = viewer.view.hexDisplay == 1          ? 77
                        : viewer.document.lineBreakText == 0 ? 80
                                                             : static_cast<uint16_t>(widest);
  Check(LongestLineWidth(viewer.document, viewer.view.hexDisplay == 1) == want);
}

// What FetchLine shows of a line: from its start (or the window's first byte, for the line in
// progress there) up to its LF with a CR before it dropped, or the window's end; at most 80
// bytes when the document has no line breaks.
void CheckFetched(Viewer& viewer, const Model& m, LineNumber line, const uint8_t* start,
                  int32_t length) {
  const LineNumber count = viewer.document.lineCount;
  if (line >= count) {
    Check(start == viewer.document.window.dataEnd && length == 0);
    return;
  }
  const uint64_t begin = WindowBegin(viewer), end = WindowEnd(viewer);
  const uint64_t lineStart = m.lines.StartOf(line);
  const uint64_t shown = std::max(lineStart, begin);
  Check(start >= viewer.document.window.buffer && start < viewer.document.window.dataEnd);
  Check(begin + static_cast<uint64_t>(start - viewer.document.window.buffer) == shown);
  if (lineStart < begin) Check(line == viewer.document.window.firstLine);
  uint64_t stop;
  if (viewer.document.lineBreakText == 1) {
    const size_t lf = m.bytes.find('\n', shown);
    if (lf != std::string::npos && lf < end) {
      stop = lf;
      if (stop > shown && m.bytes[stop - 1] == '\r') --stop;
    } else {
      stop = end;
    }
  } else {
    stop = std::min(end, shown + 80);
  }
  Check(length >= 0 && static_cast<uint64_t>(length) == stop - shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::Fuzzed fuzzed;
  Viewer& viewer = fuzzed.viewer;
  Model m;
  m.scheme = (in.Byte() & 1) != 0 ? RowScheme::hexRows : RowScheme::lines;
  const std::string file = fuzz::BuildFile(in, 300000);
  if (!fuzz::LoadBytes(viewer, file, m.scheme)) __builtin_trap();
  m.bytes = file;
  Check(viewer.document.window.documentSize == m.bytes.size());
  m.lines = fuzz::CutLines(m.bytes, m.scheme);
  Check(viewer.document.lineCount == LineNumber(static_cast<int64_t>(m.lines.start.size())));
  const int64_t count = viewer.document.lineCount.get();
  viewer.view.pageLines = static_cast<uint16_t>(in.Byte() % 64);
  CheckWindow(viewer, m);

  for (int step = 0; step < 200 && !in.empty(); ++step) {
    const int op = in.Byte() % 8;
    const LineNumber line = fuzz::LineBelow(in, count + 2);
    if (op == 0) {
      const int64_t before = viewer.document.window.upperBlock;
      const int64_t r = SlideForward(viewer.document);
      Check(r == -1 || r == before + 1);
    } else if (op == 1) {
      SlideBackward(viewer.document);
    } else if (op == 2) {
      Check(PositionWindow(viewer.document, line) == 1);
      // The line's start is in the window (or the window holds its part from the first byte).
      if (line.get() < count) {
        Check(m.lines.StartOf(line) <= WindowEnd(viewer));
        Check(line >= viewer.document.window.firstLine);
      }
    } else if (op == 3) {
      Check(LoadFirstWindow(viewer.document) == (m.bytes.empty() ? 0 : 1));
    } else if (op == 4) {
      viewer.view.pageLines = static_cast<uint16_t>(line.get() % 64);
    } else if (op == 5) {
      // An address inside the window belongs to the line that holds its byte.
      const size_t length =
          static_cast<size_t>(viewer.document.window.dataEnd - viewer.document.window.buffer);
      if (length > 0) {
        const size_t at = in.Word() % length;
        const LineNumber got = LineAtAddress(viewer.document, viewer.document.window.buffer + at);
        Check(got == m.lines.LineOf(WindowBegin(viewer) + at));
        // LineStart of that line gives its first byte in the window, never moving it.
        const uint8_t* start = LineStart(viewer.document, got);
        const uint64_t want = std::max(m.lines.StartOf(got), WindowBegin(viewer));
        Check(WindowBegin(viewer) + static_cast<uint64_t>(start - viewer.document.window.buffer) ==
              want);
        Check(viewer.document.window.lineBufferOffset ==
              static_cast<uint32_t>(start - viewer.document.window.buffer));
      }
    } else {
      // Runs of consecutive lines, as a paint or a print fetches them.
      const int direction = op == 6 ? 1 : static_cast<int>(in.Byte() % 3);
      const int run = 1 + in.Byte() % 8;
      for (LineNumber l = line; l < line + run && l.get() <= count; ++l) {
        int32_t length = -7;
        const uint8_t* start =
            FetchLine(viewer.document, l, &length, direction, viewer.view.pageLines);
        CheckFetched(viewer, m, l, start, length);
      }
    }
    CheckWindow(viewer, m);
  }
  return 0;
}
