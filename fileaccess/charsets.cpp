// The character sets beyond OEM and UTF-8: tables of their characters built once from the
// system's converter (iconv), so that drawing a row costs a table look-up a byte.
#include "fileaccess/charsets.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "fileaccess/utf8.h"
#include "platform/api.h"
#include "platform/cp437.h"
#include "platform/utf8_text.h"

namespace {

// One row per character set: what it is called in reports, in the menu and by the converter.
// Lookups go by the set field through Info, so the rows need not follow the enum's order.
struct SetInfo {
  CharacterSet set;
  const char* name;
  const char* label;
  // Null for OEM alone, which is decoded through platform::kCp437 and never through iconv; Build
  // stops on a null before it would reach iconv_open.
  const char* iconv;
};

// OEM has to stay first, since Info falls back to row 0. The number of rows also sizes the per-set
// caches in TableOf and CharacterSetAvailable, which are indexed by the enum's value, so a new set
// needs a row here to get a slot of its own.
constexpr SetInfo kSets[] = {
    {CharacterSet::oem, "oem", "&OEM (code page 437)", nullptr},
    {CharacterSet::utf8, "utf8", "&UTF-8", "UTF-8"},
    {CharacterSet::utf16le, "utf16le", "UTF-16&LE", "UTF-16LE"},
    {CharacterSet::utf16be, "utf16be", "UTF-16&BE", "UTF-16BE"},
    {CharacterSet::latin1, "latin1", "La&tin-1 (ISO 8859-1)", "ISO-8859-1"},
    {CharacterSet::cp1252, "windows-1252", "&Windows-1252", "WINDOWS-1252"},
    {CharacterSet::iso8859_15, "iso8859-15", "&ISO 8859-15", "ISO-8859-15"},
    {CharacterSet::cp1251, "windows-1251", "Windows-125&1 (Cyrillic)", "WINDOWS-1251"},
    {CharacterSet::koi8r, "koi8-r", "&KOI8-R", "KOI8-R"},
    {CharacterSet::shiftJis, "shift_jis", "&Shift_JIS", "SHIFT_JIS"},
    {CharacterSet::gbk, "gbk", "&GBK", "GBK"},
};

const SetInfo& Info(CharacterSet set) {
  for (const SetInfo& info : kSets) {
    if (info.set == set) return info;
  }
  return kSets[0];
}

// Both markers lie above 0x10FFFF, the last code point, so neither can be mistaken for a character
// the converter gives.
constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kLead = 0xFFFFFFFE;  // the first byte of a two-byte character

// A set's characters: one per byte, and for the double-byte sets one per lead and trail byte.
struct Table {
  // A byte's entry is its character, kLead when a second byte must follow, or kInvalid.
  std::array<char32_t, 256> single{};
  // Stays empty for a set without lead bytes, which saves 65536 entries. Lead 0x81 with trail 0x40
  // is entry 0x81 * 256 + 0x40 = 0x8140.
  std::vector<char32_t> pairs;  // lead * 256 + trail
  bool available = false;
};

// Converts count bytes with cd; answers the one character they make, kLead when they are
// the beginning of one, else kInvalid.
char32_t ConvertOne(iconv_t cd, const uint8_t* bytes, size_t count, size_t* used) {
  // Puts the converter back in its initial state, so that an incomplete or refused sequence from
  // the previous call cannot colour this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char32_t out[2] = {};
  char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
  size_t inLeft = count;
  char* outp = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  const size_t result = iconv(cd, &in, &inLeft, &outp, &outLeft);
  // errno means something only after iconv has answered -1, so it is read at once and only then.
  const int error = result == static_cast<size_t>(-1) ? errno : 0;
  const size_t written = (sizeof out - outLeft) / sizeof(char32_t);
  *used = count - inLeft;
  // Output counts before the error: a character already written is the answer even if the call
  // then stopped. EINVAL is iconv's sign for input that ends inside a sequence, which for a single
  // byte means a lead byte.
  if (written >= 1) return out[0];
  if (error == EINVAL) return kLead;
  return kInvalid;
}

// Tries every byte alone, then every trail byte after each lead byte found. A set that has no
// table, or whose converter will not open, comes back with available false and all bytes kInvalid,
// so DecodeCharacter answers each of its bytes as not valid.
Table Build(CharacterSet set) {
  Table table;
  table.single.fill(kInvalid);
  const char* name = Info(set).iconv;
  if (name == nullptr || IsUtf16(set) || set == CharacterSet::utf8) return table;
  // UTF-32 in the machine's order: char32_t as it is.
  const iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  table.available = true;
  bool anyLead = false;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    size_t used = 0;
    const char32_t c = ConvertOne(cd, &byte, 1, &used);
    table.single[static_cast<size_t>(b)] = c;
    anyLead = anyLead || c == kLead;
  }
  if (anyLead) {
    // Starts as all kInvalid, so pairs the converter refuses need no entry of their own.
    table.pairs.assign(65536, kInvalid);
    for (int lead = 0; lead < 256; ++lead) {
      if (table.single[static_cast<size_t>(lead)] != kLead) continue;
      for (int trail = 0; trail < 256; ++trail) {
        const uint8_t two[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
        size_t used = 0;
        const char32_t c = ConvertOne(cd, two, 2, &used);
        // Both bytes must have been used: a character made from the first byte alone would
        // otherwise be stored as a pair and swallow the byte after it.
        if (used == 2 && c != kLead && c != kInvalid) {
          table.pairs[static_cast<size_t>(lead) * 256 + static_cast<size_t>(trail)] = c;
        }
      }
    }
  }
  iconv_close(cd);
  return table;
}

// Builds a set's table on first use and keeps it for the life of the process. call_once makes
// threads that ask at the same time wait for the one build, and the table is not changed
// afterwards, so the reference can be read without a lock.
const Table& TableOf(CharacterSet set) {
  constexpr size_t kCount = std::size(kSets);
  static std::array<std::once_flag, kCount> once;
  static std::array<std::unique_ptr<Table>, kCount> tables;
  const auto index = static_cast<size_t>(set) < kCount ? static_cast<size_t>(set) : 0;
  std::call_once(once[index], [&] { tables[index] = std::make_unique<Table>(Build(set)); });
  return *tables[index];
}

bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Reads two bytes, so the caller must have checked that both are there. Bytes 0A 00 give 0x000A in
// little-endian and 0x0A00 in big-endian.
uint32_t Unit(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
}

}  // namespace

const char* CharacterSetName(CharacterSet set) {
  return Info(set).name;
}

const char* CharacterSetLabel(CharacterSet set) {
  return Info(set).label;
}

const char* CharacterSetIconvName(CharacterSet set) {
  return Info(set).iconv;
}

bool IsUtf16(CharacterSet set) {
  return set == CharacterSet::utf16le || set == CharacterSet::utf16be;
}

// A set not listed here answers false, which sends StartsCharacter down its slower walk instead of
// letting it take every byte for a boundary.
bool IsSingleByteSet(CharacterSet set) {
  switch (set) {
    case CharacterSet::oem:
    case CharacterSet::latin1:
    case CharacterSet::cp1252:
    case CharacterSet::iso8859_15:
    case CharacterSet::cp1251:
    case CharacterSet::koi8r:
      return true;
    default:
      return false;
  }
}

bool CharacterSetAvailable(CharacterSet set) {
  // These sets decode without a Table, so the converter is not asked about them.
  if (set == CharacterSet::oem || set == CharacterSet::utf8 || IsUtf16(set)) return true;
  // Asked at every menu opening: the converter is looked for once, its table built only when a
  // document is shown in the set.
  constexpr size_t kCount = std::size(kSets);
  static std::array<std::once_flag, kCount> once;
  static std::array<bool, kCount> has{};
  const auto index = static_cast<size_t>(set) < kCount ? static_cast<size_t>(set) : 0;
  std::call_once(once[index], [&] {
    const iconv_t cd = iconv_open("UTF-32LE", Info(set).iconv);
    has[index] = cd != reinterpret_cast<iconv_t>(-1);
    if (has[index]) iconv_close(cd);
  });
  return has[index];
}

// Reads bytes[0] before any check, hence at least one byte is required. The early returns rely on
// the defaults of DecodedCharacter: not valid, one byte long, with the raw byte as its character.
DecodedCharacter DecodeCharacter(CharacterSet set, const uint8_t* bytes, size_t count) {
  DecodedCharacter out;
  out.character = bytes[0];
  if (set == CharacterSet::oem) {
    out.character = platform::kCp437[bytes[0]];
    out.valid = true;
    return out;
  }
  if (set == CharacterSet::utf8) {
    const Utf8Step step = DecodeUtf8(bytes, count);
    out.length = step.length;
    out.valid = step.valid;
    out.cut = step.cut;
    if (step.valid) out.character = step.character;
    return out;
  }
  if (IsUtf16(set)) {
    const bool big = set == CharacterSet::utf16be;
    if (count < 2) {
      out.cut = true;
      return out;
    }
    const uint32_t unit = Unit(bytes, big);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate needs its partner: with two or three bytes left the character is cut, not
      // wrong, and more bytes could complete it.
      if (count < 4) {
        out.cut = true;
        return out;
      }
      const uint32_t low = Unit(bytes + 2, big);
      if (!IsLowSurrogate(low)) return out;
      // Each surrogate carries ten bits above 0x10000. D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      out.character = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      out.length = 4;
      out.valid = true;
      return out;
    }
    if (IsLowSurrogate(unit)) return out;
    out.character = unit;
    out.length = 2;
    out.valid = true;
    return out;
  }
  const Table& table = TableOf(set);
  const char32_t c = table.single[bytes[0]];
  if (c == kLead) {
    out.cut = count < 2;
    if (count < 2 || table.pairs.empty()) return out;
    const char32_t pair = table.pairs[size_t{bytes[0]} * 256 + bytes[1]];
    // Only the lead byte is given up as invalid, so the byte after it is decoded afresh and may be
    // a character by itself.
    if (pair == kInvalid) return out;
    out.character = pair;
    out.length = 2;
    out.valid = true;
    return out;
  }
  if (c == kInvalid) return out;
  out.character = c;
  out.valid = true;
  return out;
}

bool EncodeText(CharacterSet set, const std::string& utf8, std::string* out) {
  out->clear();
  if (set == CharacterSet::oem || set == CharacterSet::utf8) {
    *out = utf8;
    return true;
  }
  const char* name = Info(set).iconv;
  const iconv_t cd = iconv_open(name, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four bytes for each byte of UTF-8 and a few for a closing sequence. For "abc" that is 20
  // bytes; UTF-16 fills 6, outLeft ends at 14 and the resize below leaves 6.
  std::string result(utf8.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outp = result.data();
  size_t outLeft = result.size();
  const size_t done = iconv(cd, &in, &inLeft, &outp, &outLeft);
  // The second call, with no input, writes whatever returns a stateful set to its initial state.
  // It must come before the length is taken from outLeft.
  const bool ok = done != static_cast<size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok || inLeft != 0) return false;
  result.resize(result.size() - outLeft);
  *out = std::move(result);
  return true;
}

std::string DocumentBytesToUtf8(CharacterSet set, const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count + count / 2);
  size_t i = 0;
  while (i < count) {
    const DecodedCharacter ch = DecodeCharacter(set, bytes + i, count - i);
    if (ch.valid) {
      platform::AppendUtf8(&out, ch.character);
    } else if (bytes[i] < 0x80) {
      // ASCII bytes, control codes included, are copied as they are; only the higher ones go
      // through the OEM table.
      out.push_back(static_cast<char>(bytes[i]));
    } else {
      platform::AppendUtf8(&out, platform::kCp437[bytes[i]]);
    }
    i += ch.length;
  }
  return out;
}

// For UTF-8 and the double-byte sets, from must itself be a character's start, or the walk may
// count from the wrong byte. Only UTF-16 uses offset, and it looks back a single unit.
bool StartsCharacter(CharacterSet set, const uint8_t* from, const uint8_t* at, uint64_t offset) {
  if (IsSingleByteSet(set)) return true;
  if (IsUtf16(set)) {
    if (offset % 2 != 0) return false;
    // A low surrogate after a high one is the second half of a character.
    if (at - from >= 2) {
      const bool big = set == CharacterSet::utf16be;
      const uint32_t unit = Unit(at, big);
      const uint32_t before = Unit(at - 2, big);
      if (IsLowSurrogate(unit) && before >= 0xD800 && before <= 0xDBFF) return false;
    }
    return true;
  }
  // UTF-8 and the double-byte sets: walked character by character from a boundary.
  const uint8_t* p = from;
  while (p < at) {
    // The count reaches beyond at, so a character lying across it decodes whole and carries p past
    // it. In Shift_JIS bytes 83 41 41, the first two are one character: p goes from 0 to 2, so
    // byte 1 starts none and byte 2 does.
    const DecodedCharacter ch = DecodeCharacter(set, p, static_cast<size_t>(at - p) + 4);
    p += ch.length;
  }
  return p == at;
}

// Does not know where bytes lie in the document, so the caller must pass its very beginning.
size_t ByteOrderMarkBytes(CharacterSet set, const uint8_t* bytes, size_t count) {
  if (set == CharacterSet::utf8) return StartsWithUtf8Bom(bytes, count) ? 3 : 0;
  if (!IsUtf16(set) || count < 2) return 0;
  return Unit(bytes, set == CharacterSet::utf16be) == 0xFEFF ? 2 : 0;
}

uint32_t SetLineCells(CharacterSet set, const uint8_t* bytes, size_t count, bool skipBom) {
  uint32_t cells = 0;
  const size_t start = skipBom ? ByteOrderMarkBytes(set, bytes, count) : 0;
  size_t i = start;
  while (i < count) {
    const DecodedCharacter ch = DecodeCharacter(set, bytes + i, count - i);
    // Combining marks begin at U+0300, so everything below takes one cell without asking
    // GetCharCells.
    if (!ch.valid || ch.character < 0x300) {
      ++cells;
    } else {
      const int n = GetCharCells(ch.character);
      // A mark of no width joins the cell before it, but the first character of the line has none
      // and gets its own. After a skipped byte order mark, start is the character behind it.
      cells += n == 0 && i == start ? 1 : static_cast<uint32_t>(n);
    }
    i += ch.length;
  }
  return cells;
}

Utf16Sign LooksLikeUtf16(const uint8_t* bytes, size_t count) {
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return Utf16Sign::littleEndian;
  if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return Utf16Sign::bigEndian;
  // The NUL pattern, on the first 1000 bytes at most.
  const size_t units = std::min<size_t>(count, 1000) / 2;
  // One unit is too little to show a pattern.
  if (units < 2) return Utf16Sign::none;
  size_t zeroEven = 0, zeroOdd = 0, printableLe = 0, printableBe = 0;
  const auto printable = [](uint32_t u) {
    return (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0)) || u == '\t' || u == '\n' ||
           u == '\r';
  };
  for (size_t k = 0; k < units; ++k) {
    const uint8_t* p = bytes + 2 * k;
    zeroEven += p[0] == 0;
    zeroOdd += p[1] == 0;
    printableLe += printable(Unit(p, false));
    printableBe += printable(Unit(p, true));
  }
  // Nine tenths of the units of the one kind, almost none of the other.
  const auto most = [units](size_t n) { return n * 10 >= units * 9; };
  // A full sample has 500 units, so "most" is at least 450 and "few" at most 50. A run of zeros
  // fails, being zero in both halves.
  const auto few = [units](size_t n) { return n * 10 <= units; };
  if (most(zeroOdd) && few(zeroEven) && most(printableLe)) return Utf16Sign::littleEndian;
  if (most(zeroEven) && few(zeroOdd) && most(printableBe)) return Utf16Sign::bigEndian;
  return Utf16Sign::none;
}

// Jumps from one 0x0A byte to the next and checks its place in the unit and its other half. In
// little-endian 0A 01 0A 00, the first 0x0A belongs to U+010A and is passed over; the second is a
// line feed, so the answer is 4.
size_t FindUtf16LineEnd(const uint8_t* bytes, size_t count, uint64_t firstOffset, bool bigEndian) {
  // A first byte at an odd offset is the second half of a unit: the units begin after it.
  const size_t skip = firstOffset % 2;
  size_t i = skip;
  while (i < count) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(bytes + i, '\n', count - i));
    if (lf == nullptr) return count;
    const auto at = static_cast<size_t>(lf - bytes);
    // The LF unit's 0x0A byte is the first of its unit in little-endian, the second in big.
    const bool second = (at - skip) % 2 == 1;
    if (bigEndian && second && bytes[at - 1] == 0) return at + 1;
    // A 0x0A that is the last byte held cannot be judged without its other half, so it is not
    // taken for a line end and count is answered.
    if (!bigEndian && !second && at + 1 < count && bytes[at + 1] == 0) return at + 2;
    i = at + 1;
  }
  return count;
}

size_t CountUtf16LineFeeds(const uint8_t* bytes, size_t count, uint64_t firstOffset,
                           bool bigEndian) {
  const size_t skip = firstOffset % 2;
  // Without this, count - skip would wrap around for an empty buffer at an odd offset.
  if (count <= skip) return 0;
  const uint8_t* p = bytes + skip;
  const size_t units = (count - skip) / 2;
  // The unit read in the machine's order (little-endian): LF is 0x000A, or 0x0A00 in big.
  const uint16_t lf = bigEndian ? 0x0A00 : 0x000A;
  size_t n = 0;
  for (size_t k = 0; k < units; ++k) {
    uint16_t unit;
    // Copied, not read through a uint16_t pointer, because p may be at an odd address.
    std::memcpy(&unit, p + 2 * k, 2);
    n += unit == lf;
  }
  return n;
}
