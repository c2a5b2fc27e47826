// The script reader and the report's escapes.
#include "platform/headless/script.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/api.h"
#include "platform/cells/cells.h"

namespace platform::headless {
namespace {

// Answers -1 for a character that is no hex digit, which ParseLine uses to refuse a bad \x escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Carriage return counts as blank, so a script with CRLF line endings splits into the same words.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// True for empty and blank lines and for those whose first non-blank character is #. A # further
// along is ordinary text to ParseLine.
bool IsSkipped(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i == text.size() || text[i] == '#';
}

// Splits a line into words, with quoted[i] telling whether words[i] was written in quotes; the two
// lists must grow together. A fault sets error and returns at once, leaving the words read so far,
// so callers must look at error before using them.
ScriptLine ParseLine(const std::string& text, int number) {
  ScriptLine line;
  line.number = number;
  if (IsSkipped(text)) return line;
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::string word;
    if (text[i] != '"') {
      while (i < text.size() && !IsBlank(text[i])) word += text[i++];
      // Outside quotes there are no escapes: a backslash, or a quote after the first character,
      // stays in the word as it is.
      line.words.push_back(word);
      line.quoted.push_back(false);
      continue;
    }
    ++i;
    bool closed = false;
    while (i < text.size()) {
      const char c = text[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        word += c;
        continue;
      }
      // A backslash as the last character leaves the loop with closed still false, so it is
      // reported as an unterminated string.
      if (i >= text.size()) break;
      const char e = text[i++];
      switch (e) {
        case '\\':
          word += '\\';
          break;
        case '"':
          word += '"';
          break;
        case 'n':
          word += '\n';
          break;
        case 'r':
          word += '\r';
          break;
        case 't':
          word += '\t';
          break;
        case 'x': {
          // i already stands after the x. Exactly two digits are taken, so \x414 gives the byte
          // 0x41 and then the character 4.
          const int hi = i < text.size() ? HexDigit(text[i]) : -1;
          const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
          if (hi < 0 || lo < 0) {
            line.error = "bad \\x escape";
            return line;
          }
          word += static_cast<char>(hi * 16 + lo);
          i += 2;
          break;
        }
        default:
          line.error = std::string("unknown escape \\") + e;
          return line;
      }
    }
    if (!closed) {
      line.error = "unterminated string";
      return line;
    }
    // Refuses "a"b, which would otherwise split into two words with no blank between them.
    if (i < text.size() && !IsBlank(text[i])) {
      line.error = "no blank after a string";
      return line;
    }
    line.words.push_back(word);
    line.quoted.push_back(true);
  }
  return line;
}

// Keeps the parsed line until Next takes it, so repeated calls answer the same one. The pointer is
// good only until that Next.
const ScriptLine* LineReader::Peek() {
  if (peeked_) return &*peeked_;
  std::string text;
  while (in_ != nullptr && std::getline(*in_, text)) {
    // Skipped lines are counted too, so the numbers match the script file.
    ++number_;
    if (IsSkipped(text)) continue;
    peeked_ = ParseLine(text, number_);
    return &*peeked_;
  }
  return nullptr;
}

std::optional<ScriptLine> LineReader::Next() {
  if (!Peek()) return std::nullopt;
  std::optional<ScriptLine> line = std::move(peeked_);
  // Moving from an optional leaves it engaged, so without this reset the next Peek would answer
  // the emptied line.
  peeked_.reset();
  return line;
}

std::string EscapeByte(uint8_t byte) {
  if (byte == '\\') return "\\\\";
  if (byte >= 0x20 && byte <= 0x7E) return std::string(1, static_cast<char>(byte));
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
  return buffer;
}

namespace {
// Bytes above ASCII are carried as kByteAsCharacter plus their value, which keeps them apart from
// Unicode characters with the same low byte.
bool IsByte(char32_t c) {
  return c < 0x80 || (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF);
}
}  // namespace

std::string EscapeCharacter(char32_t c) {
  if (IsByte(c)) return EscapeByte(static_cast<uint8_t>(c & 0xFF));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  return buffer;
}

std::string EscapeCell(const Cell& cell, const std::u32string* cluster) {
  if (cell.character == kNoCharacter) return EscapeByte(cell.glyph);
  if (cell.character == kWideRight) return "\\+";
  if (cell.character < kFirstCluster || cluster == nullptr) return EscapeCharacter(cell.character);
  std::string out = "\\u{";
  char buffer[16];
  for (size_t i = 0; i < cluster->size(); ++i) {
    const char32_t c = (*cluster)[i];
    if (i > 0) out += '+';
    // A byte shown by its OEM glyph: the bytes above ASCII and the control bytes.
    const bool control = c < 0x20 || c == 0x7F;
    // The x prefix tells a byte from a code point: the control byte 0x1B inside a cluster is
    // written x1b.
    if (control || (c >= 0x80 && IsByte(c))) {
      std::snprintf(buffer, sizeof buffer, "x%02x", static_cast<unsigned>(c & 0xFF));
    } else {
      std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(c));
    }
    out += buffer;
  }
  return out + "}";
}

// ParseLine reads the result back to the same bytes, since it accepts each escape written here.
std::string Quote(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes)
    out += c == '"' ? std::string("\\\"") : EscapeByte(static_cast<uint8_t>(c));
  return out + "\"";
}

bool ParseInt(const std::string& word, int* value) {
  if (word.empty()) return false;
  // strtol sets errno on overflow but never clears it, so an old value would look like a failure.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // Refuses trailing text such as 12a. The int limits matter where long is wider than int; on
  // failure *value stays unchanged.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

bool ParseInt64(const std::string& word, int64_t* value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *value = static_cast<int64_t>(v);
  return true;
}

}  // namespace platform::headless
