// FindBytes: exact byte comparison inside a bounded stretch; NUL bytes in the stretch are
// ordinary bytes, and nothing past the stretch is read.
#include "fileaccess/findbytes.h"

#include <cstring>

#include "fileaccess/scan.h"

const uint8_t* FindBytes(const uint8_t* haystack, const char* needle, uint16_t count,
                         int backward) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  return FindNeedle(haystack, count, reinterpret_cast<const uint8_t*>(needle), std::strlen(needle),
                    false, backward != 0);
}
