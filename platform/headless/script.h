// Reading automation scripts: lines of words and quoted strings, and the report's escapes.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace platform::headless {

struct ScriptLine {
  int number = 0;                  // from 1; 0 for lines that come from a test
  std::vector<std::string> words;  // quoted strings unescaped
  std::vector<bool> quoted;        // per word: written as a string
  std::string error;               // not empty when the line could not be read
};

// Splits one line into words; a string in double quotes may hold blanks and the escapes
// \\ \" \n \r \t \xHH. Comments and blank lines give no words.
ScriptLine ParseLine(const std::string& text, int number);

// True for a line the script reader skips: empty, blanks only, or starting with '#'.
bool IsSkipped(const std::string& text);

// Lines of a script in order, read lazily so that a program can drive the runner through a
// pipe, with one line of look-ahead.
class LineReader {
 public:
  explicit LineReader(std::istream* in) : in_(in) {}
  // The next line that is not skipped, without taking it.
  const ScriptLine* Peek();
  std::optional<ScriptLine> Next();
  // The number of the last line read, skipped lines included.
  int LastNumber() const { return number_; }

 private:
  std::istream* in_;
  int number_ = 0;
  std::optional<ScriptLine> peeked_;
};

// A decimal int word; false for anything else, or a number beyond int.
bool ParseInt(const std::string& word, int* value);
bool ParseInt64(const std::string& word, int64_t* value);

// A byte as the report shows it: 0x20..0x7E as itself except '\' ("\\"), others "\xhh".
std::string EscapeByte(uint8_t byte);
// A character of TextOutW as the report shows it: below 0x80 and a byte that is no character
// (kByteAsCharacter + byte) as EscapeByte shows the byte, others as "\u{hhhh}".
std::string EscapeCharacter(char32_t c);
// A cell of the in-memory display as `screen` shows it: its glyph byte as EscapeByte does, a
// character "\u{hhhh}", a character with marks drawn onto it "\u{hh+hhh}" (a byte's glyph
// "xhh" there), the right cell of a wide character "\+".
struct Cell;
std::string EscapeCell(const Cell& cell, const std::u32string* cluster);
// Bytes in a quoted report text: as above, with '"' written \" as well.
std::string Quote(const std::string& bytes);

}  // namespace platform::headless
