// What a search looks for: a text (its bytes, a to z folded when asked), a regular expression
// (PCRE2, compiled once with its JIT) or hex bytes with ?? for any byte. A compiled pattern is
// read-only and shared by every worker; each worker matches with a Matcher of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/engine/needle.h"

enum class PatternKind : uint8_t { text, regex, hex };

// What went wrong with what the user typed; empty message: nothing. offset: the byte of the
// typed text where the fault lies, -1 when it is not at one place.
struct PatternError {
  std::string message;
  int32_t offset = -1;
  explicit operator bool() const { return !message.empty(); }
};

class Pattern;

struct CompiledPattern {
  std::shared_ptr<const Pattern> pattern;  // null when error is set
  PatternError error;
};

// needle: the bytes to find (text), the expression (regex), both in the document's character
// set, or the typed hex digits (hex). utf8: the document is UTF-8 (a regular expression then
// matches characters, and Ignore case folds every letter); otherwise bytes. An empty needle
// is an error ("nothing to find").
CompiledPattern CompilePattern(PatternKind kind, std::string_view needle, bool ignoreCase,
                               bool utf8);

// Parses typed hex: pairs of digits, blanks anywhere between pairs, ?? for any byte. bytes and
// mask (0xFF: compared, 0x00: any) get one entry a byte.
PatternError ParseHexBytes(std::string_view typed, std::vector<uint8_t>* bytes,
                           std::vector<uint8_t>* mask);

struct Match {
  uint64_t offset = 0;  // file offset of the first byte
  uint32_t length = 0;  // bytes; 0 for an empty match of an expression
};

enum class MatchStatus { found, none, tooCostly };

class Pattern {
 public:
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  PatternKind kind() const { return kind_; }
  bool utf8() const { return utf8_; }
  // Text and hex: the match length (a match never ends a line or a block early). Expressions:
  // the longest match is not known, 0.
  size_t fixedLength() const { return bytes_.size(); }
  // Expressions: the bytes every match holds (upper-cased when the case is ignored), which the
  // scan looks for first; empty when the expression shows none it can trust.
  const std::vector<uint8_t>& requiredBytes() const { return literal_; }

 private:
  friend class Matcher;
  friend CompiledPattern CompilePattern(PatternKind, std::string_view, bool, bool);
  Pattern() = default;

  PatternKind kind_ = PatternKind::text;
  bool fold_ = false;
  bool utf8_ = false;
  // Lines are matched one by one when the expression can look past its line (lookarounds,
  // \A, \z, \G, verbs); else a whole run of lines at once, with every match across an LF
  // checked against its line alone.
  bool lineByLine_ = false;
  // Expressions: bytes every match holds (upper-cased when the case is ignored), when the
  // expression shows some; a line without them is never matched.
  std::vector<uint8_t> literal_;
  std::vector<uint8_t> bytes_;  // text (folded) or hex bytes
  std::vector<uint8_t> mask_;   // hex: 0xFF where the byte is compared
  size_t anchor_ = 0;           // hex: the longest run of compared bytes: where it starts
  size_t anchorLength_ = 0;     // and how long it is (0: every byte is ??)
  void* code_ = nullptr;        // pcre2_code_8
  bool jit_ = false;            // the JIT compiled it: matched without the interpreter's checks
};

// Matching state of one thread: PCRE2's match data and JIT stack.
class Matcher {
 public:
  explicit Matcher(const Pattern& pattern);
  ~Matcher();
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  const Pattern& pattern() const { return pattern_; }
  // The bytes matched next are of another part of the file: what the needle search learnt of
  // the bytes before (a common first key) is forgotten.
  void NewStretch();

  // Text and hex: the first (backward: the last) match lying wholly in [bytes, bytes + count),
  // as an offset from bytes. Sets *at and answers found or none.
  MatchStatus FindFixed(const uint8_t* bytes, size_t count, bool backward, size_t* at) const;

  // Expressions: the first match starting at or after from in the complete lines
  // [bytes, bytes + count) (no final LF; count may be 0, one empty line). atLineStart /
  // atLineEnd: whether bytes begins a line and bytes + count ends one (a piece of a line too
  // long for the buffer has neither). A match never contains an LF.
  MatchStatus FindInLines(const uint8_t* bytes, size_t count, size_t from, bool atLineStart,
                          bool atLineEnd, size_t* start, size_t* end);

 private:
  MatchStatus Run(const uint8_t* bytes, size_t count, size_t from, uint32_t options, size_t* start,
                  size_t* end);
  const Pattern& pattern_;
  // The needle searches of this thread: text, the hex anchor, or the expression's literal.
  mutable NeedleSearch fixed_;
  NeedleSearch literal_;
  void* data_ = nullptr;     // pcre2_match_data_8
  void* context_ = nullptr;  // pcre2_match_context_8
  void* stack_ = nullptr;    // pcre2_jit_stack_8
};
