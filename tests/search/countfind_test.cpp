// A forward Find while the count runs: the count's reads are searched as they come, the match
// is the first one a search of the bytes finds from the start offset (tested against a plain
// search of the file's bytes, across the count's block and read edges), the part counted before
// the Find goes to the workers' search, and the count stops being driven at the match (it has
// not gone on to the end first); a miss counts the document whole.
#include "search/countfind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/loading.h"
#include "search/engine/pattern.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr size_t kFirstWindow = 32768;  // what the load counts
constexpr size_t kRead = 131072;        // one read of the count

// Lines of 62 letters without any upper-case or digit: the count's reads (of 128 KB, after the
// first window's 32 KB) begin inside lines.
std::string Lines(size_t size) {
  std::string s;
  for (size_t i = 0; s.size() < size; ++i) {
    s.push_back(i % 63 == 62 ? '\n' : static_cast<char>('a' + i % 23));
  }
  return s;
}

int64_t LineFeeds(const std::string& bytes, size_t end) {
  return std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n');
}

// The reference: the first occurrence at or after from, a to z folded when asked.
size_t FirstAt(const std::string& bytes, const std::string& text, size_t from, bool fold) {
  if (!fold) return bytes.find(text, from);
  auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  std::string b = bytes, t = text;
  std::transform(b.begin(), b.end(), b.begin(), up);
  std::transform(t.begin(), t.end(), t.begin(), up);
  return b.find(t, from);
}

struct CountFindCase {
  std::string what;
  std::vector<std::pair<size_t, std::string>> put;  // bytes written over the letters
  std::string text;
  bool ignoreCase = false;
  size_t from = 0;          // where the Find starts
  uint64_t countFirst = 0;  // count steps of 16 KB blocks made before the Find
  size_t size = 1 << 20;    // of the file
  bool workers = false;     // the counted part is long enough for the workers' search
};

std::vector<CountFindCase> Cases() {
  std::vector<CountFindCase> cases = {
      {"in the first window", {{1000, "QZ7"}}, "QZ7"},
      {"far into the count", {{900000, "QZ7"}}, "QZ7"},
      {"ignoring case, typed in lower case", {{700000, "qz7"}}, "qz7", true},
      {"ignoring case, in the file in lower case", {{700000, "qz7"}}, "QZ7", true},
      {"exact case passes the other case", {{600000, "qz7"}, {800000, "QZ7"}}, "QZ7"},
      {"nowhere", {}, "QZ7"},
      {"one before the start is passed over",
       {{300000, "QZ7"}, {500000, "QZ7"}},
       "QZ7",
       false,
       400000},
      {"at the start itself", {{400000, "QZ7"}}, "QZ7", false, 400000},
      {"overlapping the start is passed over",
       {{399999, "QZ7"}, {640000, "QZ7"}},
       "QZ7",
       false,
       400000},
      {"in the counted part, found by its search", {{200000, "QZ7"}}, "QZ7", false, 0, 20},
      {"past the counted part", {{600000, "QZ7"}}, "QZ7", false, 0, 20},
      {"across the counted part's end",
       {{kFirstWindow + 20 * 16384 - 1, "QZ7"}},
       "QZ7",
       false,
       0,
       20},
      {"one byte", {{555555, "Q"}}, "Q"},
  };
  // Across the edges of the count's reads and blocks: every split of the text there.
  const size_t edges[] = {kFirstWindow, kFirstWindow + 16384, kFirstWindow + kRead,
                          kFirstWindow + 5 * kRead};
  const std::string text = "QZ7QXJ";
  for (size_t edge : edges) {
    for (size_t before = 0; before <= text.size(); ++before) {
      cases.push_back({"split " + std::to_string(before) + " before " + std::to_string(edge),
                       {{edge - before, text}},
                       text});
    }
  }
  return cases;
}

// One case; a failed assertion ends this case alone.
void Check(const CountFindCase& c) {
  std::string bytes = Lines(c.size);
  for (const auto& [at, put] : c.put) {
    ASSERT_EQ(LineFeeds(bytes, at + put.size()), LineFeeds(bytes, at));  // within a line
    bytes.replace(at, put.size(), put);
  }
  const size_t expected = FirstAt(bytes, c.text, c.from, c.ignoreCase);
  const LineNumber lines(LineFeeds(bytes, bytes.size()) + (bytes.back() == '\n' ? 0 : 1));
  qvtest::ScratchDir dir;
  const std::string path = dir.Write("doc.txt", bytes);
  Document doc;
  DisplayOptions options;
  options.autoDetect = 0;
  options.warningsOn = 0;
  uint16_t hexDisplay = 0;
  ASSERT_EQ(LoadDocument(doc, options, hexDisplay, path.c_str()).status, LoadStatus::loaded);
  ASSERT_EQ(doc.window.countDone, 0);  // the load counts its first window only
  if (c.countFirst > 0) {
    ASSERT_TRUE(CountStep(doc, c.countFirst));
  }
  const uint64_t counted = doc.count.countedBytes;
  SearchState search;
  std::strcpy(search.searchText, c.text.c_str());
  search.ignoreCase = c.ignoreCase ? 1 : 0;
  ASSERT_TRUE(FindsWithTheCount(doc, search));
  const CompiledPattern p = CompilePattern(PatternKind::text, c.text, c.ignoreCase, false);
  ASSERT_TRUE(p.pattern);
  // The counted part's search: the reference on what the count has passed.
  std::vector<std::pair<uint64_t, uint64_t>> asked;
  const CountFindResult result =
      CountAndFind(nullptr, doc, *p.pattern, c.from, [&](uint64_t a, uint64_t b) {
        asked.emplace_back(a, b);
        ScanResult r;
        const size_t at = FirstAt(bytes, c.text, a, c.ignoreCase);
        if (at != std::string::npos && at < b) {
          r.end = ScanEnd::found;
          r.match = Match{at, static_cast<uint32_t>(c.text.size())};
        }
        return r;
      });
  EXPECT_FALSE(result.stopped);
  if (c.workers) {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(uint64_t{c.from}, counted));
  } else {
    EXPECT_TRUE(asked.empty());
  }
  if (expected == std::string::npos) {
    EXPECT_EQ(result.result.end, ScanEnd::none);
    EXPECT_EQ(doc.window.countDone, 1);
    EXPECT_EQ(doc.lineCount, lines);
  } else {
    ASSERT_EQ(result.result.end, ScanEnd::found);
    EXPECT_EQ(result.result.match.offset, expected);
    EXPECT_EQ(result.result.match.length, c.text.size());
    EXPECT_EQ(result.line, LineNumber(LineFeeds(bytes, expected)));
    // Counted past the match's start (past its end when the pass found it), by at most one
    // read: not to the end.
    EXPECT_GE(doc.count.countedBytes, expected < counted ? counted : expected + c.text.size());
    EXPECT_LE(doc.count.countedBytes,
              std::max<uint64_t>(expected + c.text.size(), counted) + kRead);
    EXPECT_EQ(doc.window.countDone, 0);
    CountRest(doc);
    EXPECT_EQ(doc.lineCount, lines);
  }
  FreeFileBuffers(doc);
}

TEST(CountAndFind, FindsWhatASearchOfTheBytesFinds) {
  for (const CountFindCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    Check(c);
  }
}

}  // namespace
