// What typed text compiles to, and the faults it is told of.
#include "search/engine/pattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct HexCase {
  const char* typed;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> mask;
};

class HexParse : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexParse, GivesBytesAndMask) {
  std::vector<uint8_t> bytes, mask;
  // The error converts to true when there is a fault. Empty text is none at this level and gives
  // empty vectors, while CompilePattern refuses hex text that holds only blanks.
  const PatternError e = ParseHexBytes(GetParam().typed, &bytes, &mask);
  EXPECT_FALSE(e) << e.message;
  EXPECT_EQ(bytes, GetParam().bytes);
  EXPECT_EQ(mask, GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexParse,
    ::testing::Values(HexCase{"4d5a", {0x4D, 0x5A}, {0xFF, 0xFF}},
                      HexCase{"4d 5a ?? 00", {0x4D, 0x5A, 0, 0}, {0xFF, 0xFF, 0, 0xFF}},
                      HexCase{"  ff\tFe ", {0xFF, 0xFE}, {0xFF, 0xFF}},
                      HexCase{"????", {0, 0}, {0, 0}}, HexCase{"", {}, {}}),
    [](const ::testing::TestParamInfo<HexCase>& param) {
      // GoogleTest allows only letters, digits and underscores in these names, so the index stands
      // in for the typed text. A case inserted in the middle renumbers those after it.
      return "case" + std::to_string(param.index);
    });

struct FaultCase {
  PatternKind kind;
  const char* typed;
  const char* says;  // a part of the message
  // Counted from 0, or -1 when the fault has no single place. In "4d5" the digit left over is at
  // 2; in "4 d" it is the digit before the blank, at 0. An unclosed "ab(c" gives 4, the end of the
  // text.
  int32_t offset;
};

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, NamesTheFaultAndWhereItLies) {
  const FaultCase& c = GetParam();
  const CompiledPattern p = CompilePattern(c.kind, c.typed, false, false);
  EXPECT_EQ(p.pattern, nullptr);
  EXPECT_NE(p.error.message.find(c.says), std::string::npos) << p.error.message;
  EXPECT_EQ(p.error.offset, c.offset) << p.error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fault,
    ::testing::Values(FaultCase{PatternKind::hex, "4d5", "odd number of digits", 2},
                      FaultCase{PatternKind::hex, "4d 5a ?", "odd number of digits", 6},
                      FaultCase{PatternKind::hex, "4g", "\"g\", which is no hex digit", 1},
                      FaultCase{PatternKind::hex, "4 d", "blank splits", 0},
                      FaultCase{PatternKind::hex, "4?", "after a hex digit", 1},
                      FaultCase{PatternKind::hex, "   ", "no hex bytes", -1},
                      // PCRE2's own words, and the position it gives.
                      FaultCase{PatternKind::regex, "ab(c", "missing closing parenthesis", 4},
                      FaultCase{PatternKind::regex, "a{2,1}", "out of order", 5},
                      FaultCase{PatternKind::regex, "", "no expression", -1},
                      FaultCase{PatternKind::text, "", "no text", -1}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
      return "case" + std::to_string(param.index);
    });

// The same expression has offset 4 in the error, so the message, written for the user, must say 5.
TEST(Pattern, MessageCountsPositionsFromOne) {
  const CompiledPattern p = CompilePattern(PatternKind::regex, "ab(c", false, true);
  EXPECT_NE(p.error.message.find("at position 5"), std::string::npos) << p.error.message;
}

}  // namespace

namespace {

struct LiteralCase {
  const char* expression;
  bool ignoreCase;
  bool utf8;
  // Upper-cased when the case is ignored, and empty when no run of bytes is certain to be in every
  // match.
  const char* required;  // the bytes the scan looks for first
};

// GoogleTest finds this by argument type. Without it a failing case would be shown as the raw
// bytes of the struct.
void PrintTo(const LiteralCase& c, std::ostream* os) {
  *os << c.expression << (c.ignoreCase ? " (ignore case)" : "") << (c.utf8 ? " (UTF-8)" : "");
}

class RequiredBytes : public ::testing::TestWithParam<LiteralCase> {};

// Only bytes that every match holds: a wrong one would lose lines that match.
TEST_P(RequiredBytes, AreOnlyWhatEveryMatchHolds) {
  const LiteralCase& c = GetParam();
  const CompiledPattern p = CompilePattern(PatternKind::regex, c.expression, c.ignoreCase, c.utf8);
  // Stops the test here on a failed compile, as the next line reads through the pattern.
  ASSERT_TRUE(p.pattern) << p.error.message;
  const std::vector<uint8_t>& got = p.pattern->requiredBytes();
  EXPECT_EQ(std::string(got.begin(), got.end()), c.required);
}

// A run ends where the next byte is not certain. In "abc?d" the c may be missing, which leaves
// "ab"; in "ab+c" more b's may come before the c, so "abc" would lose "abbc". With UTF-8 on, the ?
// after \xc3\xa9 covers both bytes of the character, so neither may stay in the run. Alternatives
// add nothing of their own: "(?:ab|cd)efg" gives only "efg".
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredBytes,
    ::testing::Values(
        LiteralCase{"[0-9]{5,}ms", false, false, "ms"},
        // Of several runs the rarest: capitals, unless the case is ignored.
        LiteralCase{"ERROR.*timeout", false, false, "ERROR"},
        LiteralCase{"ERROR.*timeout", true, false, "TIMEOUT"},
        LiteralCase{"the.*qu.*ZQ", false, false, "ZQ"}, LiteralCase{"abc?d", false, false, "ab"},
        LiteralCase{"ab+c", false, false, "ab"}, LiteralCase{"x{0,3}yz", false, false, "yz"},
        LiteralCase{"a|bcd", false, false, ""}, LiteralCase{"(?i)abc", false, false, ""},
        LiteralCase{"(*CR)abc", false, false, ""}, LiteralCase{"(?:ab|cd)efg", false, false, "efg"},
        LiteralCase{"[abc]de\\.f", false, false, "de.f"},
        LiteralCase{"\\d+ sec\\b", false, false, " sec"},
        LiteralCase{"\\Qa+b\\E", false, false, ""},
        LiteralCase{"caf\xc3\xa9?s", false, true, "caf"},
        LiteralCase{"caf\xc3\xa9s", false, true, "caf\xc3\xa9s"},
        // Unicode folds k and s beyond ASCII: nothing to look for first.
        LiteralCase{"kiosk", true, true, ""}, LiteralCase{"kiosk", true, false, "KIOSK"},
        LiteralCase{"kiosk.*bar", true, true, "BAR"}));

}  // namespace
