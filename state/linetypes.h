// Line numbers, file offsets and row numbers: 64-bit, each its own type, so that a line is
// never passed where an offset is meant. They compare with their own kind, move by a plain
// count, and the distance between two of a kind is a plain count.
#pragma once

#include <compare>
#include <cstdint>

template <typename Tag>
class Ordinal {
 public:
  constexpr Ordinal() = default;
  constexpr explicit Ordinal(int64_t value) : value_(value) {}
  constexpr int64_t get() const { return value_; }

  friend constexpr auto operator<=>(Ordinal, Ordinal) = default;
  constexpr Ordinal& operator+=(int64_t count) {
    value_ += count;
    return *this;
  }
  constexpr Ordinal& operator-=(int64_t count) {
    value_ -= count;
    return *this;
  }
  constexpr Ordinal& operator++() { return *this += 1; }
  constexpr Ordinal& operator--() { return *this -= 1; }
  friend constexpr Ordinal operator+(Ordinal at, int64_t count) { return at += count; }
  friend constexpr Ordinal operator-(Ordinal at, int64_t count) { return at -= count; }
  friend constexpr int64_t operator-(Ordinal a, Ordinal b) { return a.value_ - b.value_; }

 private:
  int64_t value_ = 0;
};

// A display line of a document: a text line, or a 16-byte row of a binary document.
using LineNumber = Ordinal<struct LineNumberTag>;
// A byte position in the file shown.
using FileOffset = Ordinal<struct FileOffsetTag>;
