// UTF-8 sequences and the automatic choice of a document's character set.
#include "fileaccess/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs tables of byte strings through DecodeUtf8, which reads one sequence, and IsValidUtf8, which
// judges a whole buffer. Bytes gives both the pointer type they take; it points into the string,
// so the string must outlive the call. A sequence can be valid, wrong or cut off by the end of the
// buffer, and the second table shows when a cut one is still accepted.
const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(DecodeUtf8, ValidSequencesAndEveryWayToFail) {
  struct Case {
    const char* what;
    std::string bytes;
    // No row sets both. Cut means that more bytes could still complete the sequence: F0 9F 98
    // lacks its fourth, while E4 B8 'x' has a third byte and it is wrong.
    bool valid, cut;
    // A failed step has length 1 however many bytes looked right: F0 9F 98 gives 1, not 3.
    int length;
    char32_t character;
  } const cases[] = {
      {"ASCII", "A", true, false, 1, U'A'},
      {"two bytes", "\xC3\xA9", true, false, 2, 0xE9},
      {"three bytes", "\xE4\xB8\xAD", true, false, 3, 0x4E2D},
      {"four bytes", "\xF0\x9F\x98\x80", true, false, 4, 0x1F600},
      {"highest", "\xF4\x8F\xBF\xBF", true, false, 4, 0x10FFFF},
      {"BOM", "\xEF\xBB\xBF", true, false, 3, 0xFEFF},
      {"lone continuation", "\x80", false, false, 1, 0},
      {"overlong two", "\xC0\x80", false, false, 1, 0},
      {"overlong C1", "\xC1\xBF", false, false, 1, 0},
      {"overlong three", "\xE0\x9F\xBF", false, false, 1, 0},
      {"overlong four", "\xF0\x8F\xBF\xBF", false, false, 1, 0},
      {"surrogate", "\xED\xA0\x80", false, false, 1, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, false, 1, 0},
      {"F5 lead", "\xF5\x80\x80\x80", false, false, 1, 0},
      {"FF", "\xFF", false, false, 1, 0},
      {"broken by ASCII", "\xE4\xB8x", false, false, 1, 0},
      {"cut after one", "\xE4", false, true, 1, 0},
      {"cut after two", "\xF0\x9F\x98", false, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Utf8Step step = DecodeUtf8(Bytes(c.bytes), c.bytes.size());
    EXPECT_EQ(step.valid, c.valid);
    EXPECT_EQ(step.cut, c.cut);
    EXPECT_EQ(step.length, c.length);
    if (c.valid) {
      EXPECT_EQ(step.character, c.character);
    }
  }
}

TEST(IsValidUtf8, EveryByteInASequenceTheLastOneMayBeCut) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;   // as a whole document
    // Differs from utf8 only where the flaw is an unfinished sequence at the very end: E4 B8 as
    // the last bytes is accepted, E4 B8 before a space is not.
    bool start;  // as the start of a longer one
  } const cases[] = {
      {"empty", "", true, true},
      {"ASCII only", "plain text\n", true, true},
      {"controls and NUL", std::string("a\0\x01\x7f", 4), true, true},
      {"Latin", "Caf\xC3\xA9\n", true, true},
      {"CJK and emoji", "\xE4\xB8\xAD \xF0\x9F\x98\x80\n", true, true},
      {"one invalid byte", "Caf\xC3\xA9 and caf\xE9 au lait\n", false, false},
      {"Latin-1 only", "caf\xE9\n", false, false},
      {"OEM box drawing", "\xC9\xCD\xBB", false, false},
      {"cut by the end", "Caf\xC3\xA9 \xE4\xB8", false, true},
      {"only a cut sequence", "\xE0", false, true},
      {"a cut sequence before the end", "\xE4\xB8 plain", false, false},
      {"BOM, ASCII", "\xEF\xBB\xBFplain\n", true, true},
      {"BOM, then an invalid byte", "\xEF\xBB\xBF caf\xE9 au lait", false, false},
      {"surrogate", "\xED\xA0\x80", false, false},
      {"overlong", "\xC0\xAF", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsValidUtf8(Bytes(c.bytes), c.bytes.size(), false), c.utf8);
    EXPECT_EQ(IsValidUtf8(Bytes(c.bytes), c.bytes.size(), true), c.start);
  }
}

}  // namespace
