// FindBytes: exact byte comparison inside a bounded stretch; NUL bytes in the stretch are
// ordinary bytes, and nothing past the stretch is read.
#include "fileaccess/findbytes.h"

#include <cstring>
#include <string_view>

const uint8_t* FindBytes(const uint8_t* haystack, const char* needle, uint16_t count,
                         int backward) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  const size_t n = std::strlen(needle);
  if (n == 0 || count == 0 || count < n) return nullptr;
  const std::string_view stretch(reinterpret_cast<const char*>(haystack), count);
  const std::string_view wanted(needle, n);
  const size_t at = backward != 0 ? stretch.rfind(wanted) : stretch.find(wanted);
  return at == std::string_view::npos ? nullptr : haystack + at;
}
