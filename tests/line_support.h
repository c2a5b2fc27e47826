// Tests state line numbers as plain numbers: comparisons of a LineNumber with an integer, and
// its printing in failure messages.
#pragma once

#include <cstdint>
#include <ostream>

#include "state/linetypes.h"

inline bool operator==(LineNumber line, int64_t value) {
  return line.get() == value;
}
inline auto operator<=>(LineNumber line, int64_t value) {
  return line.get() <=> value;
}
inline std::ostream& operator<<(std::ostream& out, LineNumber line) {
  return out << line.get();
}
inline std::ostream& operator<<(std::ostream& out, FileOffset offset) {
  return out << offset.get();
}
