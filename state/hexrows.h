// The hex dump's row geometry, shared by the file window's row table, the hex view, scrolling,
// copying and printing.
#pragma once

inline constexpr int kHexRowBytes = 16;   // bytes of the file in one hex row
inline constexpr int kHexRowLength = 75;  // characters of one row's text
// The widest line of the hex display: the row, its margin and one more column.
inline constexpr int kHexLineWidth = kHexRowLength + 2;
