// Compiling what the user typed into a pattern, and matching it in a stretch of bytes.
#include "search/engine/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

#include "search/engine/needle.h"

namespace {

// A search that needs more backtracking than this in one stretch is too costly for the file.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMost = 1024 * 1024;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Whether the expression can look past the line it matches in, so that its lines must be
// matched one at a time: lookarounds, the subject's own start and end, \G, and verbs (which
// can hold lookarounds too). An escaped backslash before the letter errs on the safe side.
bool SeesPastLine(std::string_view expression) {
  for (size_t i = 0; i + 1 < expression.size(); ++i) {
    const char c = expression[i];
    const char next = expression[i + 1];
    if (c == '\\' && (next == 'A' || next == 'z' || next == 'Z' || next == 'G')) return true;
    if (c == '(' && next == '*') return true;
    if (c == '(' && next == '?' && i + 2 < expression.size()) {
      const char kind = expression[i + 2];
      if (kind == '=' || kind == '!') return true;
      if (kind == '<' && i + 3 < expression.size() &&
          (expression[i + 3] == '=' || expression[i + 3] == '!')) {
        return true;
      }
    }
  }
  return false;
}

// The runs of plain characters that every match of the expression holds, or none when it
// cannot be told safely: the top level must be one sequence (no |), and inline options, verbs,
// \Q and unusual braces give up. A character under a quantifier that allows none leaves the
// run; groups, classes, escapes and assertions end it.
std::vector<std::string> RequiredLiterals(std::string_view e, bool utf8) {
  std::vector<std::string> runs;
  std::string run;
  auto endRun = [&] {
    if (!run.empty()) runs.push_back(run);
    run.clear();
  };
  // Skips a quantifier at i (after an atom); answers whether it allows zero repeats, -1 when
  // there is none at i, -2 when the text cannot be read safely.
  auto quantifier = [&](size_t& i) -> int {
    if (i >= e.size()) return -1;
    int zero = -1;
    if (e[i] == '*' || e[i] == '?') {
      zero = 1;
      ++i;
    } else if (e[i] == '+') {
      zero = 0;
      ++i;
    } else if (e[i] == '{') {
      size_t j = i + 1;
      size_t digits = 0;
      uint64_t low = 0;
      while (j < e.size() && e[j] >= '0' && e[j] <= '9') {
        low = low * 10 + static_cast<uint64_t>(e[j] - '0');
        ++j;
        ++digits;
      }
      if (digits == 0 || j >= e.size()) return -2;
      if (e[j] == ',') {
        ++j;
        while (j < e.size() && e[j] >= '0' && e[j] <= '9') ++j;
      }
      if (j >= e.size() || e[j] != '}') return -2;
      i = j + 1;
      zero = low == 0 ? 1 : 0;
    } else {
      return -1;
    }
    if (i < e.size() && (e[i] == '?' || e[i] == '+')) ++i;  // lazy or possessive
    return zero;
  };
  // Skips a class from its [ at i.
  auto skipClass = [&](size_t& i) -> bool {
    size_t j = i + 1;
    if (j < e.size() && e[j] == '^') ++j;
    if (j < e.size() && e[j] == ']') ++j;
    while (j < e.size() && e[j] != ']') {
      if (e[j] == '\\') {
        j += 2;
      } else if (e[j] == '[' && j + 1 < e.size() && e[j + 1] == ':') {
        const size_t close = e.find(":]", j + 2);
        if (close == std::string_view::npos) return false;
        j = close + 2;
      } else {
        ++j;
      }
    }
    if (j >= e.size()) return false;
    i = j + 1;
    return true;
  };
  for (size_t i = 0; i < e.size();) {
    const char c = e[i];
    if (c == '|') return {};
    if (c == '(') {
      if (i + 1 < e.size() && e[i + 1] == '*') return {};
      if (i + 1 < e.size() && e[i + 1] == '?' && !(i + 2 < e.size() && e[i + 2] == ':')) {
        return {};
      }
      // The group is one atom: skip to its end.
      int depth = 0;
      size_t j = i;
      for (; j < e.size(); ++j) {
        if (e[j] == '\\') {
          if (j + 1 < e.size() && e[j + 1] == 'Q') return {};
          ++j;
        } else if (e[j] == '[') {
          if (!skipClass(j)) return {};
          --j;
        } else if (e[j] == '(') {
          ++depth;
        } else if (e[j] == ')' && --depth == 0) {
          break;
        }
      }
      if (j >= e.size()) return {};
      i = j + 1;
      endRun();
      if (quantifier(i) == -2) return {};
      continue;
    }
    if (c == '[') {
      if (!skipClass(i)) return {};
      endRun();
      if (quantifier(i) == -2) return {};
      continue;
    }
    if (c == ')' || c == '*' || c == '+' || c == '?' || c == '{' || c == '}') return {};
    char literal = 0;
    bool isLiteral = false;
    if (c == '\\') {
      if (i + 1 >= e.size()) return {};
      const char n = e[i + 1];
      const bool word = (n >= '0' && n <= '9') || (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z');
      if (n == 'Q' || n == 'E') return {};
      i += 2;
      if (word) {
        // \x, \p, \g and the like take arguments; the safe way is to stop here.
        if (n == 'x' || n == 'p' || n == 'P' || n == 'g' || n == 'k' || n == 'c' || n == 'o' ||
            n == 'N') {
          endRun();
          return runs;
        }
        endRun();
        if (quantifier(i) == -2) return {};
        continue;
      }
      literal = n;
      isLiteral = true;
    } else if (c == '.' || c == '^' || c == '$') {
      ++i;
      endRun();
      if (quantifier(i) == -2) return {};
      continue;
    } else {
      literal = c;
      isLiteral = true;
      ++i;
    }
    if (isLiteral) {
      // A character of UTF-8 is one atom of all its bytes.
      const size_t atomStart = run.size();
      run += literal;
      if (utf8 && static_cast<unsigned char>(literal) >= 0xC0) {
        while (i < e.size() && (static_cast<unsigned char>(e[i]) & 0xC0) == 0x80) run += e[i++];
      }
      const int zero = quantifier(i);
      if (zero == -2) return {};
      if (zero == 1) run.resize(atomStart);
      if (zero >= 0) endRun();
    }
  }
  endRun();
  return runs;
}

std::string PcreMessage(int code) {
  PCRE2_UCHAR text[256];
  if (pcre2_get_error_message(code, text, sizeof text) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(text);
}

}  // namespace

PatternError ParseHexBytes(std::string_view typed, std::vector<uint8_t>* bytes,
                           std::vector<uint8_t>* mask) {
  bytes->clear();
  mask->clear();
  int high = -1;      // the first digit of a pair
  bool wild = false;  // the pair began with ?
  int32_t pairAt = -1;
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (Blank(c)) {
      if (high >= 0 || wild) {
        return {"A blank splits the hex pair at position " + std::to_string(pairAt + 1) +
                    ": give every byte two digits.",
                pairAt};
      }
      continue;
    }
    const int digit = HexDigit(c);
    if (c == '?') {
      if (high >= 0) {
        return {"Position " + std::to_string(i + 1) + " holds \"?\" after a hex digit: ?? stands " +
                    "for a whole byte.",
                static_cast<int32_t>(i)};
      }
      if (wild) {
        bytes->push_back(0);
        mask->push_back(0);
        wild = false;
      } else {
        wild = true;
        pairAt = static_cast<int32_t>(i);
      }
      continue;
    }
    if (digit < 0) {
      const auto u = static_cast<unsigned char>(c);
      std::string shown =
          u >= 0x20 && u < 0x7F ? std::string("\"") + c + "\"" : "byte " + std::to_string(u);
      return {"Position " + std::to_string(i + 1) + " holds " + shown +
                  ", which is no hex digit: use 0-9, A-F and ?? for any byte.",
              static_cast<int32_t>(i)};
    }
    if (wild) {
      return {"Position " + std::to_string(i + 1) + " holds a hex digit after \"?\": ?? stands " +
                  "for a whole byte.",
              static_cast<int32_t>(i)};
    }
    if (high < 0) {
      high = digit;
      pairAt = static_cast<int32_t>(i);
    } else {
      bytes->push_back(static_cast<uint8_t>(high << 4 | digit));
      mask->push_back(0xFF);
      high = -1;
    }
  }
  if (high >= 0 || wild) {
    return {"The hex bytes have an odd number of digits: the last byte needs two.", pairAt};
  }
  return {};
}

Pattern::~Pattern() {
  pcre2_code_free(static_cast<pcre2_code*>(code_));
}

CompiledPattern CompilePattern(PatternKind kind, std::string_view needle, bool ignoreCase,
                               bool utf8) {
  std::shared_ptr<Pattern> p(new Pattern);
  p->kind_ = kind;
  p->utf8_ = utf8;
  switch (kind) {
    case PatternKind::text: {
      if (needle.empty()) return {nullptr, {"There is no text to find.", -1}};
      p->fold_ = ignoreCase;
      p->bytes_.assign(needle.begin(), needle.end());
      if (ignoreCase) {
        for (uint8_t& b : p->bytes_) {
          if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 0x20);
        }
      }
      break;
    }
    case PatternKind::hex: {
      if (PatternError e = ParseHexBytes(needle, &p->bytes_, &p->mask_)) return {nullptr, e};
      if (p->bytes_.empty()) return {nullptr, {"There are no hex bytes to find.", -1}};
      // The longest run of compared bytes is what the scan looks for first.
      for (size_t i = 0; i < p->mask_.size();) {
        size_t j = i;
        while (j < p->mask_.size() && p->mask_[j] != 0) ++j;
        if (j - i > p->anchorLength_) {
          p->anchor_ = i;
          p->anchorLength_ = j - i;
        }
        i = j + 1;
      }
      break;
    }
    case PatternKind::regex: {
      if (needle.empty()) return {nullptr, {"There is no expression to find.", -1}};
      uint32_t options = PCRE2_MULTILINE;
      if (ignoreCase) options |= PCRE2_CASELESS;
      if (utf8) options |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
      pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
      pcre2_set_newline(context, PCRE2_NEWLINE_LF);
      int code = 0;
      PCRE2_SIZE at = 0;
      pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(needle.data()),
                                           needle.size(), options, &code, &at, context);
      pcre2_compile_context_free(context);
      if (compiled == nullptr) {
        return {nullptr,
                {"The regular expression has an error at position " + std::to_string(at + 1) +
                     ": " + PcreMessage(code) + ".",
                 static_cast<int32_t>(at)}};
      }
      // Without the JIT (a processor it does not know) the interpreter matches the same.
      p->jit_ = pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0;
      p->code_ = compiled;
      p->lineByLine_ = SeesPastLine(needle);
      // Of the runs every match holds, the scan looks for the rarest (the longer of two
      // alike): `ERROR.*timeout` for ERROR, whose capitals text seldom holds.
      uint32_t rarest = UINT32_MAX;
      for (std::string& literal : RequiredLiterals(needle, utf8)) {
        if (ignoreCase) {
          // Unicode folds k and s with characters beyond ASCII (the Kelvin sign, the long s),
          // and the bytes beyond ASCII with their own cases: those are left to the expression.
          bool folds = true;
          for (char& ch : literal) {
            const auto u = static_cast<unsigned char>(ch);
            if (utf8 && (u >= 0x80 || ch == 'k' || ch == 'K' || ch == 's' || ch == 'S')) {
              folds = false;
              break;
            }
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
          }
          if (!folds) continue;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(literal.data());
        const uint32_t rarity = NeedleRarity(bytes, literal.size(), ignoreCase);
        if (rarity < rarest || (rarity == rarest && literal.size() > p->literal_.size())) {
          rarest = rarity;
          p->literal_.assign(bytes, bytes + literal.size());
        }
      }
      p->fold_ = ignoreCase;
      break;
    }
  }
  return {std::move(p), {}};
}

Matcher::Matcher(const Pattern& pattern) : pattern_(pattern) {
  if (pattern.kind_ == PatternKind::text) {
    fixed_ = NeedleSearch(pattern.bytes_.data(), pattern.bytes_.size(), pattern.fold_);
  } else if (pattern.kind_ == PatternKind::hex && pattern.anchorLength_ > 0) {
    fixed_ = NeedleSearch(pattern.bytes_.data() + pattern.anchor_, pattern.anchorLength_, false);
  }
  literal_ = NeedleSearch(pattern.literal_.data(), pattern.literal_.size(), pattern.fold_);
  if (pattern.code_ == nullptr) return;
  const auto* code = static_cast<const pcre2_code*>(pattern.code_);
  data_ = pcre2_match_data_create_from_pattern(code, nullptr);
  auto* context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(context, kMatchLimit);
  pcre2_set_depth_limit(context, kDepthLimit);
  auto* stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
  if (stack != nullptr) pcre2_jit_stack_assign(context, nullptr, stack);
  context_ = context;
  stack_ = stack;
}

Matcher::~Matcher() {
  pcre2_match_data_free(static_cast<pcre2_match_data*>(data_));
  pcre2_match_context_free(static_cast<pcre2_match_context*>(context_));
  pcre2_jit_stack_free(static_cast<pcre2_jit_stack*>(stack_));
}

void Matcher::NewStretch() {
  fixed_.Forget();
  literal_.Forget();
}

MatchStatus Matcher::FindFixed(const uint8_t* bytes, size_t count, bool backward,
                               size_t* at) const {
  const Pattern& p = pattern_;
  const size_t n = p.bytes_.size();
  if (n == 0 || count < n) return MatchStatus::none;
  if (p.kind_ == PatternKind::text) {
    const uint8_t* hit = fixed_.Find(bytes, count, backward);
    if (hit == nullptr) return MatchStatus::none;
    *at = static_cast<size_t>(hit - bytes);
    return MatchStatus::found;
  }
  const size_t last = count - n;  // the last start
  auto fits = [&](size_t s) {
    for (size_t i = 0; i < n; ++i) {
      if ((bytes[s + i] & p.mask_[i]) != p.bytes_[i]) return false;
    }
    return true;
  };
  if (p.anchorLength_ == 0) {
    *at = backward ? last : 0;
    return MatchStatus::found;
  }
  const size_t k = p.anchorLength_;
  // The anchor of a start s lies at s + anchor_: starts 0 to last put it in this stretch.
  const uint8_t* lowest = bytes + p.anchor_;
  size_t low = 0, high = last;  // the starts still to look at
  while (low <= high) {
    const uint8_t* hit = fixed_.Find(lowest + low, high - low + k, backward);
    if (hit == nullptr) return MatchStatus::none;
    const size_t s = static_cast<size_t>(hit - lowest);
    if (fits(s)) {
      *at = s;
      return MatchStatus::found;
    }
    if (backward) {
      if (s == 0) break;
      high = s - 1;
    } else {
      low = s + 1;
    }
  }
  return MatchStatus::none;
}

MatchStatus Matcher::Run(const uint8_t* bytes, size_t count, size_t from, uint32_t options,
                         size_t* start, size_t* end) {
  auto* data = static_cast<pcre2_match_data*>(data_);
  // A stretch of no bytes still needs an address PCRE2 may take.
  static const uint8_t kNothing = 0;
  const auto* code = static_cast<const pcre2_code*>(pattern_.code_);
  auto* context = static_cast<pcre2_match_context*>(context_);
  const uint8_t* subject = count == 0 ? &kNothing : bytes;
  // The JIT's own entry skips the checks of the subject (an invalid UTF-8 byte is matched as
  // compiled for, PCRE2_MATCH_INVALID_UTF) that cost more than a short line's match.
  const int rc = pattern_.jit_ ? pcre2_jit_match(code, subject, count, from, options, data, context)
                               : pcre2_match(code, subject, count, from, options, data, context);
  if (rc >= 0) {
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
    *start = v[0];
    // \K can put the start after the end; the match is then the empty one at its end.
    *end = v[1] < v[0] ? v[0] : v[1];
    return MatchStatus::found;
  }
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY) {
    return MatchStatus::tooCostly;
  }
  return MatchStatus::none;
}

MatchStatus Matcher::FindInLines(const uint8_t* bytes, size_t count, size_t from, bool atLineStart,
                                 bool atLineEnd, size_t* start, size_t* end) {
  if (pattern_.code_ == nullptr || from > count) return MatchStatus::none;
  const uint32_t edges = (atLineStart ? 0 : PCRE2_NOTBOL) | (atLineEnd ? 0 : PCRE2_NOTEOL);
  auto lineEndAfter = [&](size_t at) {
    const void* lf = std::memchr(bytes + at, '\n', count - at);
    return lf == nullptr ? count : static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes);
  };
  auto lineStartBefore = [&](size_t at) {
    const void* lf = at == 0 ? nullptr : memrchr(bytes, '\n', at);
    return lf == nullptr ? 0 : static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes) + 1;
  };
  // One line alone, from its own first byte: nothing past it is seen.
  auto inLine = [&](size_t lineStart, size_t lineEnd, size_t at) {
    const uint32_t o =
        (lineStart == 0 ? edges & PCRE2_NOTBOL : 0) | (lineEnd == count ? edges & PCRE2_NOTEOL : 0);
    size_t s = 0, e = 0;
    const MatchStatus r = Run(bytes + lineStart, lineEnd - lineStart, at - lineStart, o, &s, &e);
    if (r == MatchStatus::found) {
      *start = lineStart + s;
      *end = lineStart + e;
    }
    return r;
  };
  size_t at = from;
  const std::vector<uint8_t>& literal = pattern_.literal_;
  if (!literal.empty()) {
    // Only the lines that hold the literal can match: each is matched alone.
    while (at <= count) {
      const uint8_t* hit = literal_.Find(bytes + at, count - at, false);
      if (hit == nullptr) return MatchStatus::none;
      const size_t q = static_cast<size_t>(hit - bytes);
      const size_t lineStart = lineStartBefore(q);
      const size_t lineEnd = lineEndAfter(q);
      const MatchStatus r = inLine(lineStart, lineEnd, std::max(at, lineStart));
      if (r != MatchStatus::none || lineEnd == count) return r;
      at = lineEnd + 1;
    }
    return MatchStatus::none;
  }
  if (pattern_.lineByLine_) {
    for (size_t lineStart = lineStartBefore(at);;) {
      const size_t lineEnd = lineEndAfter(lineStart);
      const MatchStatus r = inLine(lineStart, lineEnd, std::max(at, lineStart));
      if (r != MatchStatus::none || lineEnd == count) return r;
      lineStart = lineEnd + 1;
    }
  }
  while (at <= count) {
    size_t s = 0, e = 0;
    const MatchStatus r = Run(bytes, count, at, edges, &s, &e);
    if (r != MatchStatus::found) return r;
    if (std::memchr(bytes + s, '\n', e - s) == nullptr) {
      *start = s;
      *end = e;
      return MatchStatus::found;
    }
    // The match runs past its line: the line alone decides, from where the search stood.
    const size_t lineStart = lineStartBefore(s);
    const size_t lineEnd = lineEndAfter(s);
    const MatchStatus alone = inLine(lineStart, lineEnd, std::max(at, lineStart));
    if (alone != MatchStatus::none || lineEnd == count) return alone;
    at = lineEnd + 1;
  }
  return MatchStatus::none;
}
