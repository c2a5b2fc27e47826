// The cells of the OEM fixed font's grid each character takes, from the generated range tables.
#include "platform/core/charcells.h"

#include <algorithm>
#include <iterator>

#include "platform/api.h"
#include "platform/core/charcells_tables.h"

namespace platform {
namespace {

template <size_t N>
bool InRanges(const CellRange (&ranges)[N], char32_t c) {
  if (c < ranges[0].first || c > ranges[N - 1].last) return false;
  const CellRange* end = std::end(ranges);
  const CellRange* at =
      std::upper_bound(std::begin(ranges), end, c,
                       [](char32_t value, const CellRange& range) { return value < range.first; });
  return at != std::begin(ranges) && c <= (at - 1)->last;
}

}  // namespace
}  // namespace platform

int GetCharCells(char32_t c) {
  // Below the first combining mark every character takes one cell.
  if (c < platform::kZeroCellRanges[0].first) return 1;
  if (platform::InRanges(platform::kWideRanges, c)) return 2;
  return platform::InRanges(platform::kZeroCellRanges, c) ? 0 : 1;
}
