// The hex row text: always 75 characters, and the offset and bytes read back from it are the
// input.
#include <cstdio>
#include <cstring>
#include <string>

#include "display/display.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint32_t offset = static_cast<uint32_t>(in.Word()) | (static_cast<uint32_t>(in.Word()) << 16);
  int32_t count = static_cast<int8_t>(in.Byte());  // negative and over-long counts too
  std::string bytes = in.Rest();
  uint8_t source[64] = {};
  std::memcpy(source, bytes.data(), bytes.size() < sizeof source ? bytes.size() : sizeof source);
  char out[128];
  std::memset(out, 'Z', sizeof out);
  if (count > 64) count = 64;
  FormatHexRow(out, source, count, 16, offset);
  if (std::strlen(out) != 75) __builtin_trap();
  int shown = count < 0 ? 0 : (count > 16 ? 16 : count);

  char digits[16];
  std::snprintf(digits, sizeof digits, "%06lx  ", static_cast<unsigned long>(offset));
  if (std::memcmp(out, digits, 8) != 0) __builtin_trap();
  for (int j = 0; j < 16; ++j) {
    const char* group = out + 8 + 3 * j;
    if (j < shown) {
      unsigned value = 0;
      if (std::sscanf(group, "%2x", &value) != 1 || value != source[j] || group[2] != ' ')
        __builtin_trap();
    } else if (std::memcmp(group, "   ", 3) != 0) {
      __builtin_trap();
    }
  }
  if (out[56] != ' ' || out[57] != '|' || out[58 + shown] != '|') __builtin_trap();
  for (int j = 0; j < shown; ++j) {
    char c = out[58 + j];
    char want = (source[j] >= 0x20 && source[j] <= 0x7E) ? static_cast<char>(source[j]) : '.';
    if (c != want) __builtin_trap();
  }
  for (int j = 59 + shown; j < 75; ++j) {
    if (out[j] != ' ') __builtin_trap();
  }
  return 0;
}
