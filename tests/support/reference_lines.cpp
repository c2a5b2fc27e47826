/*
 * Cuts bytes into display lines, at each LF or every 16 bytes, as parallel vectors of start
 * offsets and exclusive end offsets.
 */
#include "tests/support/reference_lines.h"

#include <algorithm>

namespace qvtest {

Lines TextLines(const std::string& bytes) {
  Lines lines;
  uint64_t start = 0;
  for (uint64_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    lines.start.push_back(start);
    lines.end.push_back(i);
    start = i + 1;
  }
  // "a\nb" gives 0-1 and 2-3; "a\n" gives 0-1 alone.
  if (start < bytes.size()) {
    lines.start.push_back(start);
    lines.end.push_back(bytes.size());
  }
  return lines;
}

Lines Rows(const std::string& bytes) {
  Lines rows;
  for (uint64_t at = 0; at < bytes.size(); at += 16) {
    rows.start.push_back(at);
    rows.end.push_back(std::min<uint64_t>(at + 16, bytes.size()));
  }
  return rows;
}

}  // namespace qvtest
