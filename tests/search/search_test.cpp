// Text search: the folding and region search on their own, then Find and Find Next driven
// through the keys on generated documents.
#include <string>
#include <vector>

#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

using qvtest::NumberedLines;

TEST(UpperCaseBytes, FoldsOnlyTheLettersAToZ) {
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  UpperCaseBytes(bytes.data(), 256);
  for (int i = 0; i < 256; ++i) {
    const int expected = (i >= 'a' && i <= 'z') ? i - 0x20 : i;
    EXPECT_EQ(bytes[i], expected) << "byte " << i;
  }
}

struct RegionCase {
  const char* name;
  uint16_t ignoreCase;
  uint16_t forward;
  std::string region;
  const char* text;  // as the search stores it: upper-cased when ignoring case
  int32_t expected;
};

// What a failing case is called.
void PrintTo(const RegionCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchRegionTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(SearchRegionTest, FindsTheOccurrenceFindBytesChooses) {
  const RegionCase& c = GetParam();
  SearchState search;
  search.ignoreCase = c.ignoreCase;
  search.searchForward = c.forward;
  const std::string before = c.region;
  const auto* region = reinterpret_cast<const uint8_t*>(c.region.data());
  EXPECT_EQ(SearchRegion(search, region, c.text, static_cast<uint16_t>(c.region.size())),
            c.expected);
  EXPECT_EQ(c.region, before) << "the searched bytes were changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRegionTest,
    ::testing::Values(RegionCase{"FoldedUpper", 1, 1, "xxABCxx", "ABC", 2},
                      RegionCase{"FoldedMixed", 1, 1, "xxaBcxx", "ABC", 2},
                      RegionCase{"ExactMissesUpper", 0, 1, "xxABCxx", "abc", -1},
                      RegionCase{"ExactFindsLower", 0, 1, "ABCabc", "abc", 3},
                      RegionCase{"AccentedNotFolded", 1, 1, "x\xE9t\xE9", "X\xC9T\xC9", -1},
                      RegionCase{"AccentedExact", 1, 1, "x\xC9t\xC9", "X\xC9T\xC9", 0},
                      RegionCase{"ForwardTakesFirst", 1, 1, "ABC-ABC", "ABC", 0},
                      RegionCase{"BackwardTakesLast", 1, 0, "ABC-ABC-x", "ABC", 4},
                      RegionCase{"NulIsOrdinary", 1, 1, std::string("a\0b\0ABC", 7), "ABC", 4},
                      RegionCase{"ShorterThanText", 1, 1, "AB", "ABC", -1},
                      RegionCase{"EmptyRegion", 1, 1, "", "ABC", -1},
                      RegionCase{"EmptyText", 1, 1, "ABC", "", -1}),
    [](const ::testing::TestParamInfo<RegionCase>& p) { return p.param.name; });

// A region longer than the working copy: occurrences across its 32 KB mark are still found.
TEST(SearchRegionLong, FindsAcrossTheWorkingCopysLength) {
  std::string region(40000, 'x');
  region.replace(32765, 6, "needle");
  region.replace(100, 6, "NEEDLE");
  for (uint16_t forward : {1, 0}) {
    SearchState search;
    search.ignoreCase = 1;
    search.searchForward = forward;
    const auto* bytes = reinterpret_cast<const uint8_t*>(region.data());
    EXPECT_EQ(SearchRegion(search, bytes, "NEEDLE", 40000), forward ? 100 : 32765);
    EXPECT_EQ(SearchRegion(search, bytes + 200, "NEEDLE", 39800), 32765 - 200);
  }
}

class FindTest : public qvtest::ViewerTest {
 protected:
  // Find (F8) with the dialog answered: the text typed, then the direction and case boxes
  // set as asked.
  std::string Find(const std::string& text, bool forward = true, bool ignoreCase = true) {
    Queue("settext 401 \"" + text + "\"");
    Queue(std::string("click ") + (forward ? "135" : "136"));
    if ((viewer.search.ignoreCase == 1) != ignoreCase) Queue("click 134");
    Queue("click 1");
    return Run("key F8");
  }
  std::string FindNext() { return Run("key F9"); }
  int64_t found() const { return viewer.view.foundLine.get(); }
  int64_t top() const { return viewer.view.topLine.get(); }
};

constexpr const char* kNotFound =
    "messagebox caption=\"Quilvane\" icon=exclamation buttons=ok text=\"Text not Found\"";

TEST_F(FindTest, IgnoringCaseFindsEveryCaseAndShowsTheTextUpperCased) {
  Open("first\nsome ABC here\nthen aBc\nand abc\n");
  Find("abc");
  EXPECT_EQ(found(), 1);
  EXPECT_STREQ(viewer.search.searchText, "ABC");
  FindNext();
  EXPECT_EQ(found(), 2);
  FindNext();
  EXPECT_EQ(found(), 3);
  // The dialog opens with the stored, upper-cased text.
  Queue("dump");
  Queue("click 2");
  const std::string report = Run("key F8");
  EXPECT_NE(report.find("control 401 edit \"ABC\""), std::string::npos) << report;
}

TEST_F(FindTest, ExactCaseFindsOnlyTheSameCase) {
  Open("first\nsome ABC here\nthen aBc\nand abc\n");
  Find("abc", true, false);
  EXPECT_EQ(viewer.search.ignoreCase, 0);
  EXPECT_STREQ(viewer.search.searchText, "abc");
  EXPECT_EQ(found(), 3);
  EXPECT_NE(FindNext().find(kNotFound), std::string::npos);
  EXPECT_EQ(found(), 3);
}

TEST_F(FindTest, AccentedLettersNeverFold) {
  Open("caf\xC9\nno\ncaf\xE9\n");
  Find("caf\\xe9");
  EXPECT_STREQ(viewer.search.searchText, "CAF\xE9");
  EXPECT_NE(FindNext().find(kNotFound), std::string::npos);  // line 2 holds 0xE9: found once
  viewer.view.foundLine = kNoLine;
  FindNext();
  EXPECT_EQ(found(), 2);
}

TEST_F(FindTest, TheDialogKeepsOnly24Characters) {
  Open(NumberedLines(10, {{4, "abcdefghijklmnopqrstuvwxyz"}}));
  Find("abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_STREQ(viewer.search.searchText, "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(found(), 4);
}

// In a UTF-8 document the text is searched for as its bytes, a last sequence the text itself
// leaves incomplete included; only a character the limit cuts is dropped.
TEST_F(FindTest, Utf8TextKeepsItsIncompleteLastSequence) {
  struct Case {
    const char* what;
    std::string typed;  // as settext takes it
    std::string stored;
    int64_t line;
  } const cases[] = {
      {"text ends in a lead byte", "er\\xe2", "ER\xe2", 2},
      {"text is a cut sequence", "\\xe2\\x82", "\xe2\x82", 2},
      {"the limit cuts a character", "abcdefghijklmnopqrstuvw\\xe2\\x82\\xac",
       "ABCDEFGHIJKLMNOPQRSTUVW", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open("h\xc3\xa9re\nher\npr\xc3\xa9 per\xe2\x82\xac\nabcdefghijklmnopqrstuvw\n");
    ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf8);
    Find(c.typed);
    EXPECT_EQ(std::string(viewer.search.searchText), c.stored);
    EXPECT_EQ(found(), c.line);
  }
}

// In any other set the text typed (UTF-8) is looked for as the document's bytes, and a hit
// counts only where it begins a character: not at an odd offset of UTF-16, not on the second
// byte of a Shift_JIS character.
TEST_F(FindTest, TextInTheDocumentsSetFoundOnlyWhereACharacterBegins) {
  struct Case {
    const char* what;
    std::string bytes;
    CharacterSet set;
    std::string typed;
    int64_t line;
  } const cases[] = {
      // U+4142 U+4300: the bytes 41 00 ("A" in UTF-16LE) at offset 1.
      {"UTF-16LE",
       std::string("\x42\x41\x00\x43\n\x00"
                   "A\x00\n\x00",
                   10),
       CharacterSet::utf16le, "a", 1},
      {"UTF-16BE", std::string("\x00\x41\x00\x0a\x00\xe9\x00\x0a", 8), CharacterSet::utf16be,
       "\\xc3\\xa9", 1},
      // 83 41 is one character (U+30A1): its 41 is no "A".
      {"Shift_JIS", "\x83\x41\nA\n", CharacterSet::shiftJis, "a", 1},
      {"Windows-1251", "abc\n\xc4\xee\xec\n", CharacterSet::cp1251,
       "\\xd0\\x94\\xd0\\xbe\\xd0\\xbc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.bytes);
    Run("command " + std::to_string(IDM_CHARSETFIRST + static_cast<int>(c.set)));
    ASSERT_EQ(viewer.document.characterSet, c.set);
    Find(c.typed);
    EXPECT_EQ(found(), c.line);
  }
}

TEST_F(FindTest, CancelEmptiesTheTextAndFindNextOnlyClearsTheHit) {
  Open(NumberedLines(10, {{4, "XYZ"}}));
  Find("xyz");
  ASSERT_EQ(found(), 4);
  Queue("click 2");
  const std::string report = Run("key F8");
  EXPECT_EQ(viewer.search.searchText[0], '\0');
  EXPECT_EQ(report.find("messagebox"), std::string::npos) << report;
  viewer.view.foundLine = LineNumber(4);
  EXPECT_EQ(FindNext().find("messagebox"), std::string::npos);
  EXPECT_EQ(found(), kNoLine);
}

TEST_F(FindTest, ForwardFromTheTopLineFindsTheTopLineAndInvertsIt) {
  Open(NumberedLines(100, {{0, "XYZ"}}));
  Find("xyz");
  EXPECT_EQ(found(), 0);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(viewer.view.highlightFound, 0) << "the paint clears it";
  // The found line's text cells are drawn in the inverse colours (black cells, white text).
  EXPECT_NE(Run("colors 0 0").find(" 0-"), std::string::npos);
  EXPECT_NE(Run("colors 0 0").find("#FFFFFF/#000000"), std::string::npos);
  EXPECT_EQ(Run("colors 1 1").find("#FFFFFF/#000000"), std::string::npos);
}

TEST_F(FindTest, BackwardFromTheTopLineSkipsIt) {
  Open(NumberedLines(200, {{40, "XYZ"}, {50, "XYZ"}}));
  ScrollTo(50);
  ASSERT_EQ(top(), 50);
  Find("xyz", false);
  EXPECT_EQ(found(), 40);
  EXPECT_EQ(top(), 40);
}

struct PageCase {
  const char* name;
  int scrollTo;
  int mark;
  int expectedTop;  // -1: lineCount - pageLines
};

// What a failing case is called.
void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class FindPageTest : public FindTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(FindPageTest, TheHitOnThePageKeepsItAndOneBelowBecomesTheTopLine) {
  const PageCase& c = GetParam();
  Open(NumberedLines(1000, {{c.mark, "XYZ"}}));
  ScrollTo(c.scrollTo);
  ASSERT_EQ(top(), c.scrollTo);
  Find("xyz");
  EXPECT_EQ(found(), c.mark);
  const int64_t expected = c.expectedTop >= 0
                               ? c.expectedTop
                               : (viewer.document.lineCount - viewer.view.pageLines).get();
  EXPECT_EQ(top(), expected);
  EXPECT_GE(viewer.view.bottomLine, c.mark + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindPageTest,
                         ::testing::Values(PageCase{"OnThePage", 100, 110, 100},
                                           PageCase{"OnTheTopLine", 100, 100, 100},
                                           PageCase{"BelowThePage", 100, 500, 500},
                                           PageCase{"NearTheEnd", 100, 995, -1}),
                         [](const ::testing::TestParamInfo<PageCase>& p) { return p.param.name; });

TEST_F(FindTest, TheNextStartLineFollowsTheUsersScrolling) {
  Open(NumberedLines(1000, {{500, "XYZ"}, {510, "XYZ"}, {700, "XYZ"}}));
  Find("xyz");
  ASSERT_EQ(found(), 500);
  // Scrolled up so the hit lies below the page: Find Next starts over at the top line.
  ScrollTo(450);
  FindNext();
  EXPECT_EQ(found(), 500);
  // Scrolled down past the hit: Find Next goes on after it.
  ScrollTo(520);
  FindNext();
  EXPECT_EQ(found(), 510);
  FindNext();
  EXPECT_EQ(found(), 700);
}

// A text whose "NEEDLE" begins 3 bytes before the 16 KB boundary, on line 1489 of "line"
// lines.
std::string AcrossTheBoundary() {
  std::string text = NumberedLines(1489);  // 16379 bytes
  text += "ab";                            // line 1489 starts at 16379
  text += "NEEDLE";                        // 16381 to 16386
  text += "\n";
  text += NumberedLines(3000);
  return text;
}

TEST_F(FindTest, AnOccurrenceAcrossABlockBoundaryIsFoundBothWays) {
  Open(AcrossTheBoundary());
  Find("needle");
  EXPECT_EQ(found(), 1489);
  // Backward from the end of the file: slides down to it block by block.
  ScrollTo(4000);
  ASSERT_GT(top(), 2000);
  viewer.view.foundLine = kNoLine;
  Find("needle", false);
  EXPECT_EQ(found(), 1489);
}

TEST_F(FindTest, ForwardNeverAnswersALineAboveTheStartLineAfterSliding) {
  // Lines 2000 and 2010 share block 1; the search from 2010 slides through blocks 2 to 5.
  Open(NumberedLines(6000, {{2000, "XYZ"}}));
  ScrollTo(2010);
  ASSERT_EQ(top(), 2010);
  const std::string report = Find("xyz");
  EXPECT_NE(report.find(kNotFound), std::string::npos) << report;
  EXPECT_EQ(found(), kNoLine);
  EXPECT_EQ(top(), 2010);
  // The window holds the page again.
  EXPECT_LE(viewer.document.window.firstLine, 2010);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(LineStart(viewer.document, LineNumber(2010))), 10),
      "line 02010");
  EXPECT_NE(Run("screen 0 0").find("line 02010"), std::string::npos);
}

// A page below a line longer than a block slides the window past the line's beginning, so
// the line is the window's firstLine, seen from a later block. The search still starts at its
// real first byte: forward finds a hit there, backward never reports the start line itself.
TEST_F(FindTest, TheStartLineCountsFromItsRealFirstByte) {
  const std::string text = "first\n" + std::string("start NEEDLE ") + std::string(40000, 'x') +
                           "\n" + NumberedLines(100);
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    Open(text);
    ScrollTo(1);
    ASSERT_EQ(top(), 1);
    ASSERT_GE(viewer.document.window.upperBlock, 2u);
    ASSERT_EQ(viewer.document.window.firstLine, 1);
    viewer.view.foundLine = kNoLine;
    const std::string report = Find("needle", forward);
    if (forward) {
      EXPECT_EQ(found(), 1) << report;
    } else {
      EXPECT_NE(report.find(kNotFound), std::string::npos) << report;
      EXPECT_EQ(found(), kNoLine);
    }
  }
}

TEST_F(FindTest, BackwardSlidesAcrossSeveralBlocks) {
  Open(NumberedLines(6000, {{10, "XYZ"}, {5500, "XYZ"}}));
  ScrollTo(5500);
  Find("xyz", false);
  EXPECT_EQ(found(), 10);
  EXPECT_EQ(top(), 10);
  EXPECT_NE(Run("screen 0 0").find("line 00010XYZ"), std::string::npos);
}

TEST_F(FindTest, BackwardFindNextStepsPastItsLastHit) {
  Open(NumberedLines(300, {{90, "XYZ"}, {100, "XYZ XYZ"}}));
  ScrollTo(200);
  Find("xyz", false);
  EXPECT_EQ(found(), 100);
  FindNext();
  EXPECT_EQ(found(), 90);
  EXPECT_NE(FindNext().find(kNotFound), std::string::npos);
  EXPECT_EQ(found(), 90);
}

TEST_F(FindTest, ARowOfABinaryDocumentBecomesTheHexViewsTopRow) {
  std::string bytes(65536, '\0');
  bytes.replace(40000, 6, "needle");
  Open(bytes, "data.exe");
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  Find("NEEDLE");
  EXPECT_EQ(found(), 2500);
  EXPECT_NE(Run("screen 0 0").find("00| 009c40  6e 65 65 64 6c 65 00"), std::string::npos);
}

TEST_F(FindTest, WithNoDocumentTheSearchSaysTextNotFound) {
  const std::string report = Find("abc");
  EXPECT_NE(report.find(kNotFound), std::string::npos) << report;
  EXPECT_EQ(found(), kNoLine);
}

}  // namespace
