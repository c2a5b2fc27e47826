// The plain reading of a document that tests compare the viewer's line and row tables with:
// where each display line starts and where its text ends (the LF, or the end of the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct Lines {
  std::vector<uint64_t> start;
  std::vector<uint64_t> end;
};
// Text lines: one per LF, and one more for text after the last LF.
Lines TextLines(const std::string& bytes);
// Hex rows of 16 bytes, the last one shorter.
Lines Rows(const std::string& bytes);

}  // namespace qvtest
