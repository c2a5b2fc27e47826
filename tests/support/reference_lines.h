// The plain reading of a document that tests and fuzz targets compare the viewer's line and row
// tables with: where each display line starts and where its text ends (the LF, or the end of the
// file, or the end of the row). Header-only, so that the fuzz build uses it without the test
// libraries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/linetypes.h"

namespace qvtest {

struct Lines {
  std::vector<uint64_t> start;
  std::vector<uint64_t> end;

  // The line that holds the byte at offset.
  LineNumber LineOf(uint64_t offset) const {
    const auto after = std::upper_bound(start.begin(), start.end(), offset);
    const auto index = after == start.begin() ? 0 : after - start.begin() - 1;
    return LineNumber(static_cast<int64_t>(index));
  }
  uint64_t StartOf(LineNumber line) const { return start[static_cast<size_t>(line.get())]; }
};

// Text lines: one per LF, and one more for text after the last LF.
inline Lines TextLines(const std::string& bytes) {
  Lines lines;
  uint64_t start = 0;
  for (uint64_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    lines.start.push_back(start);
    lines.end.push_back(i);
    start = i + 1;
  }
  if (start < bytes.size()) {
    lines.start.push_back(start);
    lines.end.push_back(bytes.size());
  }
  return lines;
}

// Hex rows of 16 bytes, the last one shorter.
inline Lines Rows(const std::string& bytes) {
  Lines rows;
  for (uint64_t at = 0; at < bytes.size(); at += 16) {
    rows.start.push_back(at);
    rows.end.push_back(std::min<uint64_t>(at + 16, bytes.size()));
  }
  return rows;
}

}  // namespace qvtest
