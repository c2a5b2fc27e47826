// The needle search of Find over a stretch of bytes (needle.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The first (backward: the last) occurrence of the n needle bytes wholly inside
// [bytes, bytes + count), or null; null too when n is 0 or more than count. With fold, the
// haystack's a to z compare as A to Z (the needle is compared as it is, so a needle byte in
// a to z never matches).
const uint8_t* FindNeedle(const uint8_t* bytes, size_t count, const uint8_t* needle, size_t n,
                          bool fold, bool backward);
