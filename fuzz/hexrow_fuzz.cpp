// The hex row text: 75 characters with a 6-digit offset column and one more per wider digit,
// and the offset, column width and bytes read back from it are the input. The expected row
// is built column by column from the row layout, independently of the table-driven formatter.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "display/display.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string ExpectedRow(const uint8_t* source, int shown, uint64_t offset, int width) {
  char digits[40];
  std::snprintf(digits, sizeof digits, "%0*llx  ", width, static_cast<unsigned long long>(offset));
  std::string row(digits, static_cast<size_t>(width + 2));
  for (int j = 0; j < 16; ++j) {
    char group[8];
    std::snprintf(group, sizeof group, "%02x ", source[j]);
    row += j < shown ? std::string(group) : std::string(3, ' ');
  }
  row += " |";
  for (int j = 0; j < shown; ++j) {
    row += (source[j] >= 0x20 && source[j] <= 0x7E) ? static_cast<char>(source[j]) : '.';
  }
  row += '|';
  row += std::string(static_cast<size_t>(16 - shown), ' ');
  return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint64_t offset = 0;
  for (int i = 0; i < 4; ++i) offset |= static_cast<uint64_t>(in.Word()) << (16 * i);
  // Column widths around 6 to 16, and any value now and then.
  const int asked = static_cast<int8_t>(in.Byte());
  const int width = asked < 6 ? 6 : (asked > 16 ? 16 : asked);
  // Counts around 0 to 16 mostly, and any 32-bit count now and then.
  const uint8_t small = in.Byte();
  int32_t count = static_cast<int8_t>(small);
  if ((small & 0x80) != 0 && (small & 0x40) == 0) {
    const uint32_t lowCount = in.Word();
    count = static_cast<int32_t>(lowCount | (static_cast<uint32_t>(in.Word()) << 16));
  }
  std::string bytes = in.Rest();
  uint8_t source[64] = {};
  std::memcpy(source, bytes.data(), bytes.size() < sizeof source ? bytes.size() : sizeof source);
  char out[128];
  std::memset(out, 'Z', sizeof out);
  // The source is exactly count bytes long where it can be, so ASan sees any read past it.
  const size_t available = count > 0 ? static_cast<size_t>(count < 64 ? count : 64) : 0;
  std::unique_ptr<uint8_t[]> exact(new uint8_t[available]);
  if (available > 0) std::memcpy(exact.get(), source, available);
  char* result = FormatHexRow(out, exact.get(), count, 16, offset, asked);
  if (result != out) __builtin_trap();
  const int shown = count < 0 ? 0 : (count > 16 ? 16 : count);
  const std::string want = ExpectedRow(source, shown, offset, width);
  const size_t length = static_cast<size_t>(HexRowLength(width));
  if (want.size() != length) __builtin_trap();
  if (std::memcmp(out, want.data(), length) != 0 || out[length] != '\0') __builtin_trap();
  if (out[length + 1] != 'Z') __builtin_trap();  // nothing written past the NUL
  return 0;
}
