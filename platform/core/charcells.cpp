// The cells of the OEM fixed font's grid each character takes, from the generated range tables.
#include "platform/core/charcells.h"

#include <algorithm>
#include <array>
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

int FromRanges(char32_t c) {
  if (InRanges(kWideRanges, c)) return 2;
  return InRanges(kZeroCellRanges, c) ? 0 : 1;
}

// The Basic Multilingual Plane, two bits a character: every row of a page asks for many.
using PlaneCells = std::array<uint8_t, 0x10000 / 4>;

template <size_t N>
void Mark(PlaneCells* cells, const CellRange (&ranges)[N], int value) {
  for (const CellRange& range : ranges) {
    for (char32_t c = range.first; c <= range.last && c < 0x10000; ++c) {
      uint8_t& four = (*cells)[c >> 2];
      const int shift = static_cast<int>(c & 3) * 2;
      four = static_cast<uint8_t>((four & ~(3 << shift)) | (value << shift));
    }
  }
}

PlaneCells MakePlaneCells() {
  PlaneCells cells;
  cells.fill(0x55);  // one cell each
  Mark(&cells, kZeroCellRanges, 0);
  Mark(&cells, kWideRanges, 2);
  return cells;
}

}  // namespace
}  // namespace platform

int GetCharCellsFromTables(char32_t c) {
  // Below the first combining mark every character takes one cell.
  if (c < platform::kZeroCellRanges[0].first) return 1;
  if (c < 0x10000) {
    static const platform::PlaneCells plane = platform::MakePlaneCells();
    return (plane[c >> 2] >> ((c & 3) * 2)) & 3;
  }
  return platform::FromRanges(c);
}
