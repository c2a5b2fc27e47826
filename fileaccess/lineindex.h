// The line index of a text document: for every 16 KB block the number of LF bytes in it (two
// bytes a block: a block holds at most 16384), and a fixed table of running totals, one every
// `stride` blocks, so that the lines before any block, and the block of any line, take one
// binary search and a sum over at most one stride of counts. Memory: 2 bytes a block and the
// fixed table, at any number of lines.
#pragma once

#include <cstdint>

#include "platform/api.h"

inline constexpr uint32_t kIndexCheckpoints = 4096;

struct LineIndex {
  HGLOBAL countsHandle = nullptr;
  uint16_t* counts = nullptr;                    // LF bytes of block k, for k < blocks
  uint64_t capacity = 0;                         // blocks counts has room for
  uint64_t blocks = 0;                           // blocks counted so far, from block 0 on
  uint64_t total = 0;                            // LF bytes in the counted blocks
  uint32_t strideShift = 0;                      // a running total every 1 << strideShift blocks
  uint64_t checkpoints[kIndexCheckpoints] = {};  // LF bytes before block c << strideShift
};

// Room for a document of the given number of blocks, emptied; false when it cannot be had (the
// index then holds nothing).
bool ReserveLineIndex(LineIndex& index, uint64_t blocks);
void FreeLineIndex(LineIndex& index);
// Appends the next block's LF count, growing the index past the blocks reserved (a document
// whose size was not known when it was reserved); false when no room could be had.
bool AppendBlockCount(LineIndex& index, uint16_t lineFeeds);
// LF bytes in blocks 0 to k - 1 (all counted LF bytes when k passes the counted blocks).
uint64_t LineFeedsBefore(const LineIndex& index, uint64_t k);
// The block holding the n-th LF byte (counted from 1); 0 for n = 0; index.blocks when fewer
// than n are counted.
uint64_t BlockOfLineFeed(const LineIndex& index, uint64_t n);
