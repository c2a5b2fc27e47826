// Reading script lines, the report's escapes and the key names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/display.h"
#include "platform/headless/script.h"

namespace platform::headless {
namespace {

// Besides the words, ParseLine reports which of them were quoted, so a caller can tell the string
// "cancel" from the bare word cancel.
TEST(HeadlessScript, ParsesWordsAndStrings) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<bool> quoted;
  };
  // The escape case needs the explicit length of 10, because its zero byte would otherwise end the
  // expected string early. An empty string still counts as a word, a trailing carriage return is
  // dropped, and a quote inside a comment is never parsed.
  const Case cases[] = {
      {"key PageDown  Down\tUp", {"key", "PageDown", "Down", "Up"}, {false, false, false, false}},
      {"settext 501 \"a b\"", {"settext", "501", "a b"}, {false, false, true}},
      {"type \"\\\\ \\\" \\n\\r\\t \\x00\\xFf\"",
       {"type", std::string("\\ \" \n\r\t \0\xff", 10)},
       {false, true}},
      {"open \"\"", {"open", ""}, {false, true}},
      {"open cancel\r", {"open", "cancel"}, {false, false}},
      {"# comment \"unterminated", {}, {}},
      {"   # indented comment", {}, {}},
      {"  \t ", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScriptLine line = ParseLine(c.text, 7);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.number, 7);
    EXPECT_EQ(line.words, c.words);
    EXPECT_EQ(line.quoted, c.quoted);
  }
}

// In order: no closing quote, an unknown escape, one hex digit instead of two, a digit that is not
// hex, text touching the closing quote, and a line ending right after a backslash. The wording of
// the error is left open.
TEST(HeadlessScript, RejectsMalformedStrings) {
  for (const char* text : {"type \"abc", "type \"a\\q\"", "type \"\\x4\"", "type \"\\xg0\"",
                           "type \"ab\"cd", "type \"ab\\"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(ParseLine(text, 1).error, "");
  }
}

TEST(HeadlessScript, ReaderSkipsCommentsAndCountsEveryLine) {
  std::istringstream in("# header\n\nscreen 0 1\n  # note\ntitle\n");
  LineReader reader(&in);
  // Peek must not consume: the Next below still has to return the same screen line.
  ASSERT_NE(reader.Peek(), nullptr);
  EXPECT_EQ(reader.Peek()->number, 3);
  std::optional<ScriptLine> first = reader.Next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->words, (std::vector<std::string>{"screen", "0", "1"}));
  std::optional<ScriptLine> second = reader.Next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->number, 5);
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.LastNumber(), 5);
}

TEST(HeadlessScript, EscapesBytesAsTheReportShowsThem) {
  EXPECT_EQ(EscapeByte(' '), " ");
  EXPECT_EQ(EscapeByte('~'), "~");
  EXPECT_EQ(EscapeByte('"'), "\"");
  EXPECT_EQ(EscapeByte('\\'), "\\\\");
  EXPECT_EQ(EscapeByte(0x00), "\\x00");
  EXPECT_EQ(EscapeByte(0x1F), "\\x1f");
  EXPECT_EQ(EscapeByte(0x7F), "\\x7f");
  EXPECT_EQ(EscapeByte(0xAB), "\\xab");
  // Quote escapes the double quote, which EscapeByte leaves alone, since a bare one would end the
  // string. Line ends come out as hex, not as \r and \n.
  EXPECT_EQ(Quote("say \"hi\"\\\r\n"), "\"say \\\"hi\\\"\\\\\\x0d\\x0a\"");
  // A quoted report text reads back as the same bytes.
  const std::string bytes("a\"b\\c\x01\xff", 7);
  const ScriptLine back = ParseLine("type " + Quote(bytes), 1);
  // Stops the test here if the text was split or refused, before words[1] is read.
  ASSERT_EQ(back.words.size(), 2u);
  EXPECT_EQ(back.words[1], bytes);
}

// A character of -1 means that the key produces none.
TEST(HeadlessScript, KeyNames) {
  struct Case {
    const char* name;
    WPARAM key;
    int character;
  };
  // A letter's key is its upper-case code while the character keeps the case typed: "a" gives 'A'
  // and 'a'. Shifted signs share the key of their unshifted partner, as "!" does with '1' and "?"
  // with "/".
  const Case cases[] = {
      {"PageUp", VK_PRIOR, -1},  {"PageDown", VK_NEXT, -1}, {"Home", VK_HOME, -1},
      {"End", VK_END, -1},       {"Insert", VK_INSERT, -1}, {"Delete", VK_DELETE, -1},
      {"F1", VK_F1, -1},         {"F10", VK_F1 + 9, -1},    {"F12", VK_F12, -1},
      {"Esc", VK_ESCAPE, 27},    {"Enter", VK_RETURN, 13},  {"Tab", VK_TAB, 9},
      {"Backspace", VK_BACK, 8}, {"Space", VK_SPACE, 32},   {"a", 'A', 'a'},
      {"Z", 'Z', 'Z'},           {"7", '7', '7'},           {"/", 0xBF, '/'},
      {"?", 0xBF, '?'},          {"!", '1', '!'},           {"F", 'F', 'F'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WPARAM key = 0;
    int character = 0;
    ASSERT_TRUE(LookUpKey(c.name, &key, &character));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(character, c.character);
  }
  // Ctrl held: with a letter its control character, with a key that makes none the key alone.
  struct Held {
    const char* name;
    WPARAM key;
    int character;
  };
  // G is the seventh letter, so Ctrl+g makes character 7.
  for (const Held& c :
       {Held{"Ctrl+End", VK_END, -1}, Held{"Ctrl+Home", VK_HOME, -1}, Held{"Ctrl+g", 'G', 7}}) {
    SCOPED_TRACE(c.name);
    WPARAM key = 0;
    int character = 0;
    UINT modifiers = 0;
    ASSERT_TRUE(LookUpKey(c.name, &key, &character, &modifiers));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(character, c.character);
    EXPECT_EQ(modifiers, platform::kKeyControl);
  }
  // Starts out set, to prove that a name without a modifier clears it.
  UINT modifiers = platform::kKeyControl;
  WPARAM key = 0;
  int character = 0;
  ASSERT_TRUE(LookUpKey("End", &key, &character, &modifiers));
  EXPECT_EQ(modifiers, 0);
  // Names are case-sensitive, function keys run from F1 to F12 without leading zeros, and a blank
  // has to be written as Space. Ctrl is refused with Esc although Esc alone is a key.
  for (const char* bad :
       {"", "F0", "F13", "F01", "pageup", "ab", " ", "\x01", "Ctrl+Esc", "Ctrl+", "Ctrl+end"}) {
    EXPECT_FALSE(LookUpKey(bad, &key, &character)) << bad;
  }
}

// Alt leaves the character as typed, so Alt+i gives 'i', whereas Ctrl+g turns it into 7.
TEST(HeadlessScript, KeyNamesWithModifiers) {
  struct Case {
    const char* name;
    WPARAM key;
    int character;
    UINT modifiers;
  };
  const Case cases[] = {
      {"Shift+Tab", VK_TAB, 9, kKeyShift},
      {"Shift+Down", VK_DOWN, -1, kKeyShift},
      {"Alt+i", 'I', 'i', kKeyAlt},
      {"Alt+F", 'F', 'F', kKeyAlt},
      {"Alt+3", '3', '3', kKeyAlt},
      {"Ctrl+g", 'G', 7, kKeyControl},
      {"Tab", VK_TAB, 9, 0},
      {"a", 'A', 'a', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WPARAM key = 0;
    int character = 0;
    // 99 matches no expected value, so the lookup has to write the modifiers even when they are 0.
    UINT modifiers = 99;
    ASSERT_TRUE(LookUpKey(c.name, &key, &character, &modifiers));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(character, c.character);
    EXPECT_EQ(modifiers, c.modifiers);
  }
  // Shift is refused with a letter, whose case already says it, and Alt with Tab or a sign such as
  // "!". The modifiers argument is omitted, so these names must fail without it as well.
  for (const char* bad : {"Shift+", "Shift+a", "Alt+", "Alt+Tab", "Alt+ab", "Alt+!", "shift+Tab"}) {
    WPARAM key = 0;
    int character = 0;
    EXPECT_FALSE(LookUpKey(bad, &key, &character)) << bad;
  }
}

}  // namespace
}  // namespace platform::headless
