// The terminal's input: keys by terminfo and by the common forms, Alt, Esc, UTF-8, the mouse.
#include "platform/terminal/keys.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using platform::terminal::InputEvent;
using platform::terminal::InputParser;
using platform::terminal::KeyString;
using platform::terminal::MouseKind;

// One row of the table: the bytes fed and the key event they must make. A character of -1 means
// the key gives none, and a key of 0 means the character has no virtual key.
struct KeyCase {
  const char* bytes;
  WPARAM key;
  int character;
  bool alt, shift, control;
};

// The bytes as the terminal sends them, escapes written out.
void PrintBytes(const char* bytes, std::ostream* os) {
  for (const char* p = bytes; *p != '\0'; ++p) {
    // Where plain char is signed, 0xC3 would be negative and b >> 4 would index before the digits.
    const auto b = static_cast<unsigned char>(*p);
    if (b == 0x1B) {
      *os << "ESC";
    } else if (b >= 0x20 && b < 0x7F) {
      *os << *p;
    } else {
      const char* digits = "0123456789ABCDEF";
      *os << "\\x" << digits[b >> 4] << digits[b & 15];
    }
  }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace.
void PrintTo(const KeyCase& c, std::ostream* os) {
  PrintBytes(c.bytes, os);
}

// Serves the TEST_P alone; the plain TESTs named TerminalKeys derive from testing::Test and have
// no parameter.
class TerminalKeys : public testing::TestWithParam<KeyCase> {};

// The whole sequence is fed at once, and Next's true says that no more bytes are coming, which the
// lone Esc case needs to become a key.
TEST_P(TerminalKeys, SequenceMakesTheKey) {
  // A terminal whose F1 is not an xterm form: terminfo's string wins.
  InputParser parser({KeyString{"\x1b[[A", "kf1"}, KeyString{"\x1bOA", "kcuu1"}});
  parser.Feed(GetParam().bytes);
  InputEvent e;
  ASSERT_TRUE(parser.Next(&e, true));
  ASSERT_EQ(e.type, InputEvent::Type::Key);
  EXPECT_EQ(e.key.virtualKey, GetParam().key);
  EXPECT_EQ(e.key.character, GetParam().character);
  EXPECT_EQ(e.key.alt, GetParam().alt);
  EXPECT_EQ(e.key.shift, GetParam().shift);
  EXPECT_EQ(e.key.control, GetParam().control);
  // Catches a sequence taken apart, such as Esc f read as Esc and then f instead of one Alt+F.
  EXPECT_FALSE(parser.Next(&e, true)) << "one key, nothing left over";
}

// In the modified forms the number after the semicolon is 1 plus shift 1, alt 2, control 4: "1;5C"
// has 5 - 1 = 4, so Control+Right. Esc and its letter are separate literals because \x1bf would be
// read as one hex escape. A control byte plus 0x40 is its letter, 0x03 giving 'C', but \r and \t
// stay Enter and Tab. The last case is U+00E9, whose character is its code page 437 byte, 0x82.
INSTANTIATE_TEST_SUITE_P(Forms, TerminalKeys,
                         testing::Values(KeyCase{"\x1b[A", VK_UP, -1, false, false, false},
                                         KeyCase{"\x1bOA", VK_UP, -1, false, false, false},
                                         KeyCase{"\x1b[[A", VK_F1, -1, false, false, false},
                                         KeyCase{"\x1bOP", VK_F1, -1, false, false, false},
                                         KeyCase{"\x1b[21~", VK_F1 + 9, -1, false, false, false},
                                         KeyCase{"\x1b[24~", VK_F12, -1, false, false, false},
                                         KeyCase{"\x1b[6~", VK_NEXT, -1, false, false, false},
                                         KeyCase{"\x1b[1;5C", VK_RIGHT, -1, false, false, true},
                                         KeyCase{"\x1b[1;2H", VK_HOME, -1, false, true, false},
                                         KeyCase{"\x1b[5;3~", VK_PRIOR, -1, true, false, false},
                                         KeyCase{"\x1b[Z", VK_TAB, 9, false, true, false},
                                         KeyCase{"\x1b"
                                                 "f",
                                                 'F', -1, true, false, false},
                                         KeyCase{"\x1b"
                                                 "x",
                                                 'X', -1, true, false, false},
                                         KeyCase{"\x1b", VK_ESCAPE, 27, false, false, false},
                                         KeyCase{"\r", VK_RETURN, 13, false, false, false},
                                         KeyCase{"\t", VK_TAB, 9, false, false, false},
                                         KeyCase{"\x7f", VK_BACK, 8, false, false, false},
                                         KeyCase{"a", 'A', 'a', false, false, false},
                                         KeyCase{"Q", 'Q', 'Q', false, true, false},
                                         KeyCase{" ", VK_SPACE, ' ', false, false, false},
                                         KeyCase{"\x03", 'C', 3, false, false, true},
                                         KeyCase{"\x07", 'G', 7, false, false, true},
                                         KeyCase{"\xc3\xa9", 0, 0x82, false, false, false}));

TEST(TerminalKeys, EscWaitsForTheRestOfASequence) {
  InputParser parser({});
  InputEvent e;
  parser.Feed("\x1b[");
  // The unfinished bytes must stay in the parser, since the B fed next completes them to Down.
  EXPECT_FALSE(parser.Next(&e, false));
  parser.Feed("B");
  ASSERT_TRUE(parser.Next(&e, false));
  EXPECT_EQ(e.key.virtualKey, static_cast<WPARAM>(VK_DOWN));
  parser.Feed("\x1b");
  EXPECT_FALSE(parser.Next(&e, false)) << "an Esc may begin a sequence";
  // Nothing is fed between the two calls; the flag alone turns the held byte into a key.
  ASSERT_TRUE(parser.Next(&e, true)) << "none came: it is the Esc key";
  EXPECT_EQ(e.key.virtualKey, static_cast<WPARAM>(VK_ESCAPE));
}

TEST(TerminalKeys, OutsideUtf8EachByteIsALatin1Character) {
  InputParser parser({}, false);
  InputEvent e;
  // In UTF-8 this byte would open a three-byte character; here it is complete, so Next gives it
  // without being told that input has ended.
  parser.Feed("\xe9");
  ASSERT_TRUE(parser.Next(&e, false));
  EXPECT_EQ(e.key.character, 0x82);  // e acute in code page 437
}

TEST(TerminalKeys, UnknownSequencesAreDropped) {
  InputParser parser({});
  InputEvent e;
  // The x between two unknown sequences shows that dropping one takes exactly its own bytes.
  parser.Feed("\x1b[200~x\x1b[I");
  ASSERT_TRUE(parser.Next(&e, true));
  EXPECT_EQ(e.key.character, 'x');
  EXPECT_FALSE(parser.Next(&e, true));
}

// Column and row are counted from 0, while the terminal's reports count from 1.
struct MouseCase {
  const char* bytes;
  MouseKind kind;
  int button, column, row;
};

void PrintTo(const MouseCase& c, std::ostream* os) {
  PrintBytes(c.bytes, os);
}

class TerminalMouse : public testing::TestWithParam<MouseCase> {};

// Next gets false here: a complete report must not wait for further input.
TEST_P(TerminalMouse, ReportMakesTheEvent) {
  InputParser parser({});
  parser.Feed(GetParam().bytes);
  InputEvent e;
  ASSERT_TRUE(parser.Next(&e, false));
  ASSERT_EQ(e.type, InputEvent::Type::Mouse);
  EXPECT_EQ(e.mouse.kind, GetParam().kind);
  EXPECT_EQ(e.mouse.button, GetParam().button);
  EXPECT_EQ(e.mouse.column, GetParam().column);
  EXPECT_EQ(e.mouse.row, GetParam().row);
}

// In the "<" form a final M is a press and m a release; 32 added to the button marks a drag, and
// 64 and 65 are the wheel, whose low two bits remain as button 0 and 1. The last case is the older
// form, each value a byte offset by 32: ' ' is button 0, '#' is 35 - 32 = 3, so column 2, and '%'
// is 5, so row 4.
INSTANTIATE_TEST_SUITE_P(Reports, TerminalMouse,
                         testing::Values(MouseCase{"\x1b[<0;10;5M", MouseKind::Press, 0, 9, 4},
                                         MouseCase{"\x1b[<0;10;5m", MouseKind::Release, 0, 9, 4},
                                         MouseCase{"\x1b[<2;1;1M", MouseKind::Press, 2, 0, 0},
                                         MouseCase{"\x1b[<32;300;120M", MouseKind::Drag, 0, 299,
                                                   119},
                                         MouseCase{"\x1b[<64;3;4M", MouseKind::WheelUp, 0, 2, 3},
                                         MouseCase{"\x1b[<65;3;4M", MouseKind::WheelDown, 1, 2, 3},
                                         MouseCase{"\x1b[M #%", MouseKind::Press, 0, 2, 4}));

}  // namespace
