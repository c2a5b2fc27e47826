// How many cells of the OEM fixed font's grid each character takes: the layout that the wide
// text call follows and that the viewer asks for (GetCharCells in platform/api.h).
#pragma once

#include <cstdint>

namespace platform {

struct CellRange {
  char32_t first, last;
};

}  // namespace platform
