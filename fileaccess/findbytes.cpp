// FindBytes: exact byte comparison inside a bounded stretch; NUL bytes in the stretch are
// ordinary bytes, and nothing past the stretch is read. Its stretches are short (the extension
// lists): a plain comparison at each start.
#include "fileaccess/findbytes.h"

#include <cstring>

const uint8_t* FindBytes(const uint8_t* haystack, const char* needle, uint16_t count,
                         int backward) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  const size_t n = std::strlen(needle);
  if (n == 0 || n > count) return nullptr;
  const size_t last = count - n;
  for (size_t i = 0; i <= last; ++i) {
    const size_t at = backward != 0 ? last - i : i;
    if (std::memcmp(haystack + at, needle, n) == 0) return haystack + at;
  }
  return nullptr;
}
