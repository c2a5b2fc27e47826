// The scanner against independent searches of the same bytes: std::search-like loops for text
// and hex bytes, std::regex line by line for expressions; across buffer and 16 KB block edges,
// in lines longer than the buffer, forward and backward, through segments.
#include "search/engine/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "search/engine/findjob.h"

namespace {

// Lines of words across the block edges, some longer than the scanner's buffer. validUtf8:
// every byte beyond ASCII is part of a character (PCRE2 matches no invalid byte in a UTF-8
// document, where std::regex sees bytes).
std::string Document(uint32_t seed, bool validUtf8 = false) {
  // The words hold what the cases below look for, along with near misses: 123ms has too few digits
  // for [0-9]{5,}ms, isx and this contain is without being the word, and cd\r puts a CR before a
  // space or an LF.
  static const char* const kWords[] = {"ab",    "cd",         "e",    "ERROR", "timeout", "x",
                                       "xx",    "is",         "this", "a1c",   "123ms",   "99999ms",
                                       "abcde", "MZ\xc3\xa9", "AB",   "Cd",    "isx",     "  ",
                                       "\t",    "12345678",   "cd\r", "aXc",   "ERRORS",  "ab cd"};
  // A fixed seed gives the same bytes on each run, so a failure that names its seed and start
  // point can be repeated.
  std::mt19937 rng(seed);
  std::string doc;
  while (doc.size() < 70000) {
    const uint32_t kind = rng() % 40;
    // The words average between three and four bytes plus a blank, so a line of 2500 comes to
    // about 11 KB, well beyond the 4096-byte buffer the searches use. About one line in 40 is that
    // long and about one in 40 is forced to be empty, which ^$ needs.
    size_t words = kind == 0 ? 0 : kind == 1 ? 2500 : rng() % 30;  // empty, long, usual
    for (size_t i = 0; i < words; ++i) {
      if (i > 0) doc += ' ';
      doc += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    }
    doc += '\n';
  }
  // Matches laid across the block edges.
  if (!validUtf8) {
    // Overwriting \xc3 leaves MZ\x90\xa9, which is no longer UTF-8. The search for MZ\xc3\xa9
    // therefore finds nothing in these documents and has matches only in the validUtf8 ones. The
    // length stays the same, and at moves on past the four bytes just handled.
    for (size_t at = doc.find("MZ\xc3\xa9"); at != std::string::npos;
         at = doc.find("MZ\xc3\xa9", at)) {
      doc[at + 2] = '\x90';
      at += 4;
    }
  }
  // Each replacement puts in as many bytes as it takes out, so the size and all offsets hold.
  // ERROR one covers 16380 to 16388, with ERRO before the edge at 16384. 99999ms starts at 32764,
  // with 9999 before the edge at 32768, and xxAB follows at 32772.
  doc.replace(16380, 9, "ERROR one");
  doc.replace(32764, 12, "99999ms xxAB");
  if (seed % 2 == 1) doc.pop_back();  // no final LF
  return doc;
}

// Folds ASCII letters only; bytes from 0x80 up pass unchanged, which is the folding the text cases
// expect.
uint8_t Up(uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b;
}

// Fixed patterns: every start compared byte by byte.
struct Fixed {
  // Both vectors must have the same length. A byte must already be zero wherever its mask is zero,
  // and in upper case when fold is set, because At changes only the document's side before it
  // compares. Mask 0 with byte 0 thus matches any byte.
  std::vector<uint8_t> bytes, mask;
  bool fold = false;
  bool At(const std::string& doc, size_t p) const {
    // A pattern that would run past the end of the document is no match. This check also keeps
    // doc[p + i] in range for the starts near the end that FixedLast tries.
    if (p + bytes.size() > doc.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint8_t b = static_cast<uint8_t>(doc[p + i]);
      if (fold) b = Up(b);
      if ((b & mask[i]) != bytes[i]) return false;
    }
    return true;
  }
};

// The range [from, to) limits where a match starts, not where it ends: a match starting at to - 1
// counts even if its other bytes lie at or after to. The scanner is held to the same reading of
// the range.
std::optional<Match> FixedFirst(const Fixed& f, const std::string& doc, size_t from, size_t to) {
  for (size_t p = from; p < to && p + f.bytes.size() <= doc.size(); ++p) {
    if (f.At(doc, p)) return Match{p, static_cast<uint32_t>(f.bytes.size())};
  }
  return std::nullopt;
}

std::optional<Match> FixedLast(const Fixed& f, const std::string& doc, size_t from, size_t to) {
  // The test compares p before the decrement, so the body sees to - 1 down to from. With from 0
  // the loop still ends, although p is unsigned, and with to equal to from the body does not run.
  for (size_t p = to; p-- > from;) {
    if (f.At(doc, p)) return Match{p, static_cast<uint32_t>(f.bytes.size())};
  }
  return std::nullopt;
}

// The end is the offset of the LF, or the document's size for a last line without one, so the LF
// itself is outside the line.
struct Line {
  size_t start, end;
};

std::vector<Line> Lines(const std::string& doc) {
  std::vector<Line> lines;
  // A final LF opens no further line: "ab\n" gives only {0, 2}, while "ab\ncd" gives {0, 2} and
  // {3, 5}. An empty line has start equal to end.
  for (size_t s = 0; s < doc.size();) {
    const size_t lf = doc.find('\n', s);
    const size_t e = lf == std::string::npos ? doc.size() : lf;
    lines.push_back({s, e});
    s = e + 1;
  }
  return lines;
}

// Leftmost match at or after from, each line on its own.
std::optional<Match> RegexFirst(const std::regex& re, const std::string& doc, size_t from,
                                size_t to) {
  for (const Line& l : Lines(doc)) {
    // A line whose end equals from is still searched, since an empty match, such as one of x* or
    // ^$, can lie right at the line's end.
    if (l.end < from) continue;
    if (l.start >= to) break;
    const size_t at = std::max(from, l.start);
    std::smatch m;
    auto flags = std::regex_constants::match_default;
    // When the search begins inside a line, the expression must know that a byte comes before it:
    // \b then judges that byte, and ^ does not take the starting point for the start of a line.
    if (at > l.start)
      flags |= std::regex_constants::match_prev_avail | std::regex_constants::match_not_bol;
    if (std::regex_search(doc.begin() + static_cast<long>(at),
                          doc.begin() + static_cast<long>(l.end), m, re, flags)) {
      const size_t s = at + static_cast<size_t>(m.position(0));
      // Lines are visited in ascending order and this is the leftmost match in its line, so if it
      // starts at or after to, no later one can start before it.
      if (s >= to) return std::nullopt;
      return Match{s, static_cast<uint32_t>(m.length(0))};
    }
  }
  return std::nullopt;
}

// The last of each line's matches one after another, starting in [from, to).
std::optional<Match> RegexLast(const std::regex& re, const std::string& doc, size_t from,
                               size_t to) {
  std::optional<Match> last;
  for (const Line& l : Lines(doc)) {
    if (l.end < from) continue;
    if (l.start >= to) break;
    auto b = doc.begin() + static_cast<long>(l.start);
    auto e = doc.begin() + static_cast<long>(l.end);
    // The matches are laid out from the start of the line, whatever from and to are, and only then
    // filtered by where they start. In a line xxx, the expression xx has just the match at the
    // first x, because the next attempt begins after it. A backward search must therefore report
    // that one and not the overlapping one a byte later.
    for (std::sregex_iterator it(b, e, re), end; it != end; ++it) {
      const size_t s = l.start + static_cast<size_t>(it->position(0));
      if (s >= from && s < to) last = Match{s, static_cast<uint32_t>(it->length(0))};
    }
  }
  return last;
}

// Results are compared and printed in this form: a match of 9 bytes at 16380 reads 16380+9.
std::string Show(const std::optional<Match>& m) {
  return m ? std::to_string(m->offset) + "+" + std::to_string(m->length) : "none";
}

std::string Show(const ScanResult& r) {
  if (r.end == ScanEnd::found) return Show(std::optional<Match>(r.match));
  // Any other end gets a text of its own, so a search that stopped on an error or on cost cannot
  // pass for one that found nothing.
  return r.end == ScanEnd::none ? "none" : "end " + std::to_string(static_cast<int>(r.end));
}

// The fixed points sit on, just before and just after the edge of the 4096-byte buffer and the
// first two 16 KB edges, and at both ends of the document. Twelve more come from a fixed seed. The
// size must not be zero, because of size - 1 and the remainder below, and should exceed 49152 for
// every point to lie inside the document.
std::vector<size_t> StartPoints(size_t size) {
  std::vector<size_t> points = {0,     1,     100,   4095,  4096,  4097,     16383,    16384,
                                16385, 32767, 32768, 32769, 49152, size / 2, size - 1, size};
  std::mt19937 rng(7);
  for (int i = 0; i < 12; ++i) points.push_back(rng() % size);
  return points;
}

struct Searches {
  // Buffers small enough that lines outgrow them and edges come often.
  static constexpr size_t kBuffer = 4096;

  // Each call builds its own source and scanner, so no buffered bytes carry over from one start
  // point to the next. The source reads straight from doc, which has to stay alive and unchanged
  // during the search.
  static ScanResult First(const Pattern& p, const std::string& doc, size_t from, size_t to) {
    ScanMemorySource source(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
    BlockScanner scanner(p, source, doc.size(), nullptr, kBuffer);
    return scanner.First(from, to);
  }
  static ScanResult Last(const Pattern& p, const std::string& doc, size_t from, size_t to) {
    ScanMemorySource source(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
    BlockScanner scanner(p, source, doc.size(), nullptr, kBuffer);
    return scanner.Last(from, to);
  }
  // The same through segments with edges of their own.
  static ScanResult Segmented(const std::shared_ptr<const Pattern>& p, const std::string& doc,
                              size_t from, size_t to, bool backward) {
    // The request takes the same range as First and Last, so the same reference answer applies to
    // all of them. The source function holds doc by reference, so the request must not outlive the
    // caller's document.
    FindRequest r;
    r.pattern = p;
    r.openSource = [&doc] {
      return std::make_unique<ScanMemorySource>(reinterpret_cast<const uint8_t*>(doc.data()),
                                                doc.size());
    };
    r.documentSize = doc.size();
    r.from = from;
    r.to = to;
    r.backward = backward;
    r.bufferSize = kBuffer;
    // Neither size is a multiple of 4096 or 16384, so segment edges do not simply repeat the
    // buffer and block edges. Matches such as ERROR one also have to survive cuts at other places.
    r.firstSegment = 3001;
    r.lastSegment = 20011;
    return FindNow(r);
  }
};

// Comparing the texts checks the kind of end, the offset and the length at once. It expects rather
// than asserts, so the remaining start points still run after a mismatch.
void ExpectSame(const std::optional<Match>& want, const ScanResult& got, const std::string& what) {
  EXPECT_EQ(Show(want), Show(got)) << what;
}

struct TextCase {
  const char* needle;
  bool ignoreCase;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.needle << (c.ignoreCase ? " (ignore case)" : "");
}

class TextAgainstReference : public ::testing::TestWithParam<TextCase> {};

// Each start point splits the document: forward searches take starts in [from, size), backward
// ones starts in [0, from). No word contains an n, so ERROR one exists only at 16380. Forward from
// 16383 must give none, while backward from 16384 must give 16380+9, a match that ends beyond the
// range.
TEST_P(TextAgainstReference, ForwardAndBackwardFromEveryStartPoint) {
  for (uint32_t seed : {1u, 2u}) {
    const std::string doc = Document(seed);
    const CompiledPattern c =
        CompilePattern(PatternKind::text, GetParam().needle, GetParam().ignoreCase, false);
    ASSERT_TRUE(c.pattern) << c.error.message;
    Fixed f;
    // The needle is upper-cased here because Fixed::At folds only the document. The loop stops at
    // the first NUL, so a text case cannot contain one.
    for (const char* p = GetParam().needle; *p != '\0'; ++p) {
      f.bytes.push_back(GetParam().ignoreCase ? Up(static_cast<uint8_t>(*p))
                                              : static_cast<uint8_t>(*p));
      f.mask.push_back(0xFF);
    }
    f.fold = GetParam().ignoreCase;
    for (size_t from : StartPoints(doc.size())) {
      const std::string at = "seed " + std::to_string(seed) + " from " + std::to_string(from);
      ExpectSame(FixedFirst(f, doc, from, doc.size()),
                 Searches::First(*c.pattern, doc, from, doc.size()), at + " forward");
      ExpectSame(FixedLast(f, doc, 0, from), Searches::Last(*c.pattern, doc, 0, from),
                 at + " backward");
      ExpectSame(FixedFirst(f, doc, from, doc.size()),
                 Searches::Segmented(c.pattern, doc, from, doc.size(), false),
                 at + " segments forward");
      ExpectSame(FixedLast(f, doc, 0, from), Searches::Segmented(c.pattern, doc, 0, from, true),
                 at + " segments backward");
    }
  }
}

// With case respected, xxab occurs nowhere, as the laid match is xxAB and no word contains it, so
// that case checks for none at every start point. The needle timeout\nab shows that text, unlike
// an expression, may match across an LF.
INSTANTIATE_TEST_SUITE_P(Cases, TextAgainstReference,
                         ::testing::Values(TextCase{"ERROR one", false}, TextCase{"99999ms", false},
                                           TextCase{"xxab", true}, TextCase{"xxab", false},
                                           TextCase{"timeout\nab", false}, TextCase{"cd\r", true}));

class HexAgainstReference : public ::testing::TestWithParam<const char*> {};

TEST_P(HexAgainstReference, MatchesCrossLinesAndEdges) {
  std::string doc = Document(3);
  std::mt19937 rng(11);
  // Overwrites the first byte and then one byte every 1 to 64 with a random value, so the document
  // also holds NULs, extra LFs and bytes beyond ASCII. The replacement after it gives an explicit
  // length because its bytes include a NUL.
  for (size_t i = 0; i < doc.size(); i += 1 + rng() % 64) doc[i] = static_cast<char>(rng());
  // A match whose bytes lie across the first block edge and a line end.
  doc.replace(16382, 4, std::string("\x4d\x5a\n\x00", 4));
  const CompiledPattern c = CompilePattern(PatternKind::hex, GetParam(), false, false);
  ASSERT_TRUE(c.pattern) << c.error.message;
  Fixed f;
  // A true result would mean that the pattern failed to parse. The bytes and mask go directly into
  // the reference, which compares them as Fixed::At does.
  ASSERT_FALSE(ParseHexBytes(GetParam(), &f.bytes, &f.mask));
  for (size_t from : StartPoints(doc.size())) {
    const std::string at = "from " + std::to_string(from);
    ExpectSame(FixedFirst(f, doc, from, doc.size()),
               Searches::First(*c.pattern, doc, from, doc.size()), at + " forward");
    ExpectSame(FixedLast(f, doc, 0, from), Searches::Last(*c.pattern, doc, 0, from),
               at + " backward");
    ExpectSame(FixedLast(f, doc, 0, from), Searches::Segmented(c.pattern, doc, 0, from, true),
               at + " segments backward");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HexAgainstReference,
                         ::testing::Values("4d 5a ?? 00", "0a", "?? 0a ??", "6162", "????",
                                           "20 ?? 20 ?? 20"));

struct RegexCase {
  const char* expression;
  bool ignoreCase;
  // The same expression for std::regex where its syntax differs (its . stops at CR).
  const char* reference = nullptr;
};

void PrintTo(const RegexCase& c, std::ostream* os) {
  *os << c.expression << (c.ignoreCase ? " (ignore case)" : "");
}

class RegexAgainstReference : public ::testing::TestWithParam<RegexCase> {};

// Each expression runs over four documents, two seeds each with and without valid UTF-8, and the
// pattern is compiled for the matching character set. std::regex works on bytes in both, so a case
// is only usable here if bytes and characters give the same offsets and lengths.
TEST_P(RegexAgainstReference, WithinLinesForwardAndBackward) {
  const RegexCase& rc = GetParam();
  auto flags = std::regex::ECMAScript;
  if (rc.ignoreCase) flags |= std::regex::icase;
  // The reference expression is used only where one is given. A plain . in ECMAScript would stop
  // at the CR of cd\r, so those cases spell out [^\n] instead.
  const std::regex re(rc.reference != nullptr ? rc.reference : rc.expression, flags);
  for (uint32_t seed : {1u, 2u}) {
    for (bool utf8 : {false, true}) {
      const std::string doc = Document(seed, utf8);
      const CompiledPattern c =
          CompilePattern(PatternKind::regex, rc.expression, rc.ignoreCase, utf8);
      ASSERT_TRUE(c.pattern) << c.error.message;
      for (size_t from : StartPoints(doc.size())) {
        const std::string at = "seed " + std::to_string(seed) + (utf8 ? " utf8" : " oem") +
                               " from " + std::to_string(from);
        ExpectSame(RegexFirst(re, doc, from, doc.size()),
                   Searches::First(*c.pattern, doc, from, doc.size()), at + " forward");
        ExpectSame(RegexLast(re, doc, 0, from), Searches::Last(*c.pattern, doc, 0, from),
                   at + " backward");
        ExpectSame(RegexFirst(re, doc, from, doc.size()),
                   Searches::Segmented(c.pattern, doc, from, doc.size(), false),
                   at + " segments forward");
        ExpectSame(RegexLast(re, doc, 0, from), Searches::Segmented(c.pattern, doc, 0, from, true),
                   at + " segments backward");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegexAgainstReference,
    ::testing::Values(
        RegexCase{"[0-9]{5,}ms", false}, RegexCase{"ERROR.*timeout", false, "ERROR[^\\n]*timeout"},
        RegexCase{"^ab", false}, RegexCase{"cd$", false}, RegexCase{"a.c", true, "a[^\\n]c"},
        RegexCase{"\\bis\\b", false}, RegexCase{"(ab|cd)e", false},
        // These reach past a line end in a run of lines: the line alone decides.
        RegexCase{"[^a-z ]+x", false}, RegexCase{"\\s+ab", false},
        RegexCase{"timeout\\s*ab", false},
        // Lookarounds: matched line by line.
        RegexCase{"x(?=x)", false}, RegexCase{"cd(?!\\r)", false}, RegexCase{"x*", false},
        RegexCase{"^$", false},
        // The rarest run is looked for first, not the longest: capitals, folded
        // too, and one after a part that can be empty.
        RegexCase{"ERROR.*timeout", true, "ERROR[^\\n]*timeout"},
        RegexCase{"this.*AB", false, "this[^\\n]*AB"}, RegexCase{"cd.*Xc?", true, "cd[^\\n]*Xc?"},
        // A run of UTF-8 bytes looked for first, and one among classes.
        RegexCase{"MZ\xc3\xa9", false}, RegexCase{"[a-z]+ MZ", false}));

// From 1, the b is followed by an LF and cd, but a match may not cross the LF. The ab at 7 follows
// an x, so ^ fails there too, and the answer is none. From 0, ^ab matches at once as 0+2.
TEST(Regex, LinesOnlyFromTheirStartAndNoMatchAcrossAnLf) {
  const std::string doc = "ab\ncd\nxab\n";
  const CompiledPattern c = CompilePattern(PatternKind::regex, "b\\ncd|^ab", false, false);
  ASSERT_TRUE(c.pattern);
  EXPECT_EQ(Show(Searches::First(*c.pattern, doc, 1, doc.size())), "none");
  EXPECT_EQ(Show(Searches::First(*c.pattern, doc, 0, doc.size())), "0+2");
}

// The document and needle are C strings, so neither can hold a NUL. The field utf8 says how the
// pattern is compiled; the document's bytes are the same either way.
struct Utf8Case {
  const char* doc;
  PatternKind kind;
  const char* needle;
  bool ignoreCase;
  bool utf8;
  const char* found;  // offset+length or none
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
  *os << c.needle << " in " << c.doc << (c.utf8 ? " (UTF-8)" : " (OEM)");
}

class Characters : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Characters, FoldAndMatchInTheDocumentsCharacterSet) {
  const Utf8Case& u = GetParam();
  const CompiledPattern c = CompilePattern(u.kind, u.needle, u.ignoreCase, u.utf8);
  ASSERT_TRUE(c.pattern) << c.error.message;
  const std::string doc = u.doc;
  EXPECT_EQ(Show(Searches::First(*c.pattern, doc, 0, doc.size())), u.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Characters,
    ::testing::Values(Utf8Case{"xx \xc3\x89"
                               "cole",
                               PatternKind::regex,
                               "\xc3\xa9"
                               "cole",
                               true, true, "3+6"},
                      Utf8Case{"xx \xc3\x89"
                               "cole",
                               PatternKind::regex,
                               "\xc3\xa9"
                               "cole",
                               true, false, "none"},
                      Utf8Case{"\xce\x91\xce\x92\xce\x93", PatternKind::regex,
                               "\xce\xb1\xce\xb2\xce\xb3", true, true, "0+6"},
                      // Invalid bytes never stop the search.
                      Utf8Case{"ab\xff\xfe\xc3 cd \xc3\xa9", PatternKind::regex, "\xc3\xa9", false,
                               true, "9+2"},
                      Utf8Case{"\xff\xc3\xa9", PatternKind::regex, ".", false, true, "1+2"},
                      Utf8Case{"\xc3\xa9z", PatternKind::regex, "^.", false, true, "0+2"},
                      Utf8Case{"\xc3\xa9z", PatternKind::regex, "^.", false, false, "0+1"},
                      Utf8Case{"\xc3\xa9z", PatternKind::regex, "^.z", false, false, "none"},
                      // Text folds a to z only, as it always has.
                      Utf8Case{"xx \xc3\x89"
                               "COLE",
                               PatternKind::text,
                               "\xc3\x89"
                               "cole",
                               true, true, "3+6"},
                      Utf8Case{"xx \xc3\x89"
                               "COLE",
                               PatternKind::text,
                               "\xc3\xa9"
                               "cole",
                               true, true, "none"}));

// Forty a's can be split into pieces of one and two in more than 165 million ways, and the ! makes
// $ fail after each of them. The matcher has to give up, and the scan must report that as
// tooCostly rather than as none, which would claim that the line was searched to the end.
TEST(Regex, AnExpressionTooCostlyForALineSaysSo) {
  const std::string doc = "start\n" + std::string(40, 'a') + "!\n";
  const CompiledPattern c = CompilePattern(PatternKind::regex, "^(a|aa)+$", false, false);
  ASSERT_TRUE(c.pattern);
  EXPECT_EQ(Searches::First(*c.pattern, doc, 0, doc.size()).end, ScanEnd::tooCostly);
}

class FailingSource : public ScanSource {
 public:
  // Read reports failure as a negative errno value, while the ScanResult carries it as a positive
  // one, as the test below checks.
  int64_t Read(uint64_t, uint8_t*, size_t) override { return -EIO; }
};

TEST(Scanner, AReadErrorIsTold) {
  const CompiledPattern c = CompilePattern(PatternKind::text, "x", false, false);
  FailingSource source;
  // The scanner is told of 1000 bytes so that it has a reason to read; the very first read fails.
  BlockScanner scanner(*c.pattern, source, 1000);
  const ScanResult r = scanner.First(0, 1000);
  EXPECT_EQ(r.end, ScanEnd::readError);
  EXPECT_EQ(r.error, EIO);
}

}  // namespace

namespace {

TEST(Regex, ALineLongerThanTheLongestIsSearchedInOverlappingPieces) {
  // Pieces of 8 KB overlapping by 2 KB: every short match is found once, wherever it lies.
  std::string doc = "head\n" + std::string(100000, 'z') + "\ntail\n";
  // The long line covers offsets 5 to 100004, so the first needle starts it and the last, at
  // 99999, ends exactly with it. The pieces advance by 8192 - 2048 = 6144 bytes, and 6140, 6147,
  // 8194 and 12290 lie close to multiples of that step or to a piece's length. The list must
  // ascend with gaps of at least six bytes, as it is compared in order and each needle overwrites
  // six z's.
  const std::vector<size_t> places = {5, 6140, 6147, 8194, 12290, 50000, 99999};
  for (size_t at : places) doc.replace(at, 6, "needle");
  const CompiledPattern c = CompilePattern(PatternKind::regex, "ne+dle", false, false);
  ASSERT_TRUE(c.pattern);
  ScanMemorySource source(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
  BlockScanner scanner(*c.pattern, source, doc.size(), nullptr, 4096, 8192);
  std::vector<size_t> found;
  // Returning true asks for the next match. A needle reported by both pieces that share it would
  // appear twice in found and break the comparison.
  const ScanResult r = scanner.Each(0, doc.size(), [&](const Match& m) {
    found.push_back(m.offset);
    EXPECT_EQ(m.length, 6u);
    return true;
  });
  EXPECT_EQ(r.end, ScanEnd::none);
  EXPECT_EQ(found, places);
}

}  // namespace

// The filter against grep -n on the same file, read through the file's own descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "search/engine/filterjob.h"
#include "tests/support/scratch_dir.h"

namespace {

std::vector<int64_t> Grep(const std::string& options, const std::string& pattern,
                          const std::string& path) {
  std::string quoted = "'";
  // Within single quotes the shell takes everything literally except a single quote, so each one
  // closes the string, adds an escaped quote and opens the string again.
  for (char c : pattern) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  // LC_ALL=C makes grep work on bytes, like the patterns compiled here without UTF-8; -a keeps it
  // from treating the document as binary, and -e lets a pattern start with a dash.
  const std::string command = "LC_ALL=C grep -n -a " + options + " -e " + quoted + " " + path;
  std::vector<int64_t> lines;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return lines;
  char buffer[1 << 16];
  bool lineStart = true;
  while (fgets(buffer, sizeof buffer, p) != nullptr) {
    // A line longer than the buffer arrives in several pieces, and only the first begins with
    // grep's number. The rest must not be parsed, as their text may begin with digits too. grep
    // counts from 1 and the filter from 0, hence the - 1.
    if (lineStart) lines.push_back(std::strtoll(buffer, nullptr, 10) - 1);
    lineStart = std::strchr(buffer, '\n') != nullptr;
  }
  pclose(p);
  return lines;
}

// Runs one filter job to its end and returns its line numbers as a plain list, in the order the
// job holds them.
std::vector<int64_t> Filter(const std::shared_ptr<const Pattern>& pattern, int fd, uint64_t size,
                            bool invert, unsigned workers, uint64_t segment) {
  FilterRequest r;
  r.pattern = pattern;
  r.openSource = [fd] { return std::make_unique<ScanFileSource>(fd); };
  r.documentSize = size;
  r.invert = invert;
  r.workers = workers;
  r.bufferSize = 4096;
  r.segmentSize = segment;
  FilterJob job(r, nullptr);
  job.Wait();
  FilteredLines lines;
  // Starts as a value other than the expected none, so the check below passes only if TakeInto has
  // really stored the end.
  ScanEnd end = ScanEnd::stopped;
  int error = 0;
  EXPECT_TRUE(job.TakeInto(&lines, &end, &error));
  EXPECT_EQ(end, ScanEnd::none);
  std::vector<int64_t> out;
  for (uint64_t k = 0; k < lines.size(); ++k) out.push_back(lines.LineAt(k));
  // The compact list may take at most four bytes a line, whatever the distances between the lines.
  EXPECT_LE(lines.Bytes(), lines.size() * 4);
  return out;
}

struct FilterCase {
  PatternKind kind;
  const char* pattern;
  bool ignoreCase;
  const char* grepOptions;  // what grep needs to search the same
};

void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.pattern << " (grep " << c.grepOptions << ")";
}

class FilterAgainstGrep : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterAgainstGrep, ListsTheLinesGrepNumbers) {
  const FilterCase& c = GetParam();
  qvtest::ScratchDir dir;
  for (uint32_t seed : {1u, 2u}) {
    const std::string doc = Document(seed);
    const std::string path = dir.Write("doc" + std::to_string(seed) + ".txt", doc);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const CompiledPattern p = CompilePattern(c.kind, c.pattern, c.ignoreCase, false);
    ASSERT_TRUE(p.pattern) << p.error.message;
    for (bool invert : {false, true}) {
      const std::string options = std::string(c.grepOptions) + (invert ? " -v" : "");
      const std::vector<int64_t> want = Grep(options, c.pattern, path);
      // An empty list is also what Grep returns when the command cannot be started, so the test
      // stops here instead of comparing against nothing.
      ASSERT_FALSE(want.empty()) << "grep " << options << " found nothing to compare with";
      // Segments cut lines anywhere, also the long ones.
      for (uint64_t segment : {uint64_t{7001}, uint64_t{1} << 30}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (invert ? " inverted" : "") + " segment " +
                     std::to_string(segment));
        EXPECT_EQ(Filter(p.pattern, fd, doc.size(), invert, 3, segment), want);
      }
    }
    ::close(fd);
  }
}

// Only patterns that mean the same to grep belong here: -F for text, -E for expressions and -i
// where case is ignored. Because -v is tried as well, each pattern must match some lines and miss
// others.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterAgainstGrep,
    ::testing::Values(FilterCase{PatternKind::text, "ERROR", false, "-F"},
                      FilterCase{PatternKind::text, "xxab", true, "-F -i"},
                      FilterCase{PatternKind::regex, "[0-9]{5,}ms", false, "-E"},
                      FilterCase{PatternKind::regex, "^ab", false, "-E"},
                      FilterCase{PatternKind::regex, "cd$", false, "-E"},
                      FilterCase{PatternKind::regex, "^$", false, "-E"},
                      FilterCase{PatternKind::regex, "is x*", false, "-E"},
                      FilterCase{PatternKind::regex, "ERROR.*timeout", true, "-E -i"},
                      FilterCase{PatternKind::regex, "this.*AB", false, "-E"},
                      FilterCase{PatternKind::text, "ab cd", false, "-F"}));

TEST(Filter, HexBytesBelongToTheLineTheyStartIn) {
  qvtest::ScratchDir dir;
  // The lines are ab, cd, an empty one, ab followed by 20000 z's, and ab without an LF: numbers 0
  // to 4.
  const std::string doc = std::string("ab\ncd\n\nab") + std::string(20000, 'z') + "\nab";
  const std::string path = dir.Write("hex.bin", doc);
  const int fd = ::open(path.c_str(), O_RDONLY);
  const CompiledPattern p = CompilePattern(PatternKind::hex, "62 0a ??", false, false);
  ASSERT_TRUE(p.pattern);
  EXPECT_EQ(Filter(p.pattern, fd, doc.size(), false, 2, 4), (std::vector<int64_t>{0}));
  const CompiledPattern q = CompilePattern(PatternKind::hex, "61 62", false, false);
  EXPECT_EQ(Filter(q.pattern, fd, doc.size(), false, 2, 5000), (std::vector<int64_t>{0, 3, 4}));
  EXPECT_EQ(Filter(q.pattern, fd, doc.size(), true, 2, 5000), (std::vector<int64_t>{1, 2}));
  ::close(fd);
}

TEST(FilteredLines, FindsTheFirstLineAtOrAfterAnyLine) {
  FilteredLines lines;
  lines.Append(10, {0, 5, 7});
  lines.Append(int64_t{1} << 40, {3});
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.LineAt(2), 17);
  EXPECT_EQ(lines.LineAt(3), (int64_t{1} << 40) + 3);
  EXPECT_EQ(lines.IndexAtOrAfter(0), 0u);
  EXPECT_EQ(lines.IndexAtOrAfter(11), 1u);
  EXPECT_EQ(lines.IndexAtOrAfter(17), 2u);
  EXPECT_EQ(lines.IndexAtOrAfter(18), 3u);
  // After the last line the answer is the number of lines, as with std::lower_bound.
  EXPECT_EQ(lines.IndexAtOrAfter((int64_t{1} << 40) + 4), 4u);
}

// Runs of every kind: dense lines (2 bytes each), lines far apart (4 bytes), a few dense ones
// among far ones, spans of exactly 65535 and 65536 lines, against a plain list of the lines.
TEST(FilteredLines, RunsOfNearAndFarLinesAnswerAsAPlainList) {
  std::mt19937 rng(3);
  FilteredLines lines;
  std::vector<int64_t> all;
  int64_t base = 5;
  for (int segment = 0; segment < 40; ++segment) {
    std::vector<uint32_t> distances;
    uint32_t d = rng() % 3;
    const int kind = segment % 4;
    for (int i = 0; i < 200; ++i) {
      distances.push_back(d);
      if (kind == 0) d += 1 + rng() % 20;                                 // dense
      if (kind == 1) d += 60000 + rng() % 10000;                          // far apart
      if (kind == 2) d += i % 40 < 5 ? 1 : 70000;                         // a few near among far
      // Steps of 65535, 65536 and 1 alternate, so that spans fall on both sides of what a 16-bit
      // distance can hold.
      if (kind == 3) d += i % 2 == 0 ? 65535 : (i % 3 == 0 ? 65536 : 1);  // the span's edge
    }
    for (uint32_t v : distances) all.push_back(base + v);
    // Must be worked out before distances is moved into Append. Adding at least 1 to the last line
    // keeps the lines of all segments strictly ascending, which std::lower_bound needs and which
    // rules out duplicates.
    const int64_t next = base + distances.back() + 1 + rng() % 5;
    lines.Append(base, std::move(distances));
    base = next;
  }
  ASSERT_EQ(lines.size(), all.size());
  for (uint64_t k = 0; k < all.size(); ++k) ASSERT_EQ(lines.LineAt(k), all[k]) << k;
  std::vector<int64_t> probes = {0, 4, 5, 6, all.back(), all.back() + 1, int64_t{1} << 50};
  // The neighbours of each line test both sides of it: v - 1 must lead to v or to a line right
  // before it, and v + 1 to the following line or to the end.
  for (int64_t v : all) {
    probes.push_back(v - 1);
    probes.push_back(v + 1);
  }
  for (int64_t p : probes) {
    const auto want =
        static_cast<uint64_t>(std::lower_bound(all.begin(), all.end(), p) - all.begin());
    ASSERT_EQ(lines.IndexAtOrAfter(p), want) << p;
  }
  // The dense segments' lines take 2 bytes, the others 4.
  EXPECT_LE(lines.Bytes(), all.size() * 4);
  EXPECT_GE(lines.Bytes(), all.size() * 2);
  // A last line that grew is filtered again: the lines from it on go, wherever it lies in a
  // run.
  for (const size_t cut : {all.size() - 1, all.size() / 2, size_t{201}, size_t{0}}) {
    // DropFrom takes a line number, not an index. The cuts were worked out from the full 8000
    // lines and go down from 7999 over 4000 and 201 to 0, so each still lies within what the
    // previous one left; 0 empties the list.
    lines.DropFrom(all[cut]);
    all.resize(cut);
    ASSERT_EQ(lines.size(), all.size());
    for (uint64_t k = 0; k < all.size(); ++k) ASSERT_EQ(lines.LineAt(k), all[k]) << k;
    EXPECT_EQ(lines.IndexAtOrAfter(int64_t{1} << 50), all.size());
  }
  FilteredLines dense;
  std::vector<uint32_t> every(100000);
  for (uint32_t i = 0; i < every.size(); ++i) every[i] = i;
  dense.Append(0, std::move(every));
  EXPECT_EQ(dense.Bytes(), 100000u * 2);
  EXPECT_EQ(dense.IndexAtOrAfter(65536), 65536u);
  EXPECT_EQ(dense.LineAt(99999), 99999);
}

}  // namespace
