// FindBytes: a byte string inside a bounded stretch of bytes, forward or backward.
#pragma once

#include <cstdint>

// The first (backward: last) occurrence of the NUL-terminated needle wholly inside the count
// bytes from haystack, or null. Null when the needle is empty or longer than the stretch.
const uint8_t* FindBytes(const uint8_t* haystack, const char* needle, uint16_t count, int backward);
