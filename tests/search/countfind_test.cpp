// A forward Find while the count runs: the count's reads are searched as they come, the hit's
// line is the one the bytes say, and the count stops being driven there (it has not gone on
// to the end first); a miss counts the document whole; a hit across two reads is found.
#include "search/countfind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fileaccess/document.h"
#include "fileaccess/loading.h"
#include "tests/support/scratch_dir.h"

namespace {

struct CountFindCase {
  const char* what;
  size_t at;  // where the text is put (std::string::npos: nowhere)
  const char* text;
  uint16_t ignoreCase;
};

// 4 MB of lines of 62 letters without any upper-case or digit: the count's reads (of 128 KB,
// after the first window's 32 KB) begin inside lines.
std::string Lines() {
  std::string s;
  for (size_t i = 0; s.size() < (size_t{4} << 20); ++i) {
    s.push_back(i % 63 == 62 ? '\n' : static_cast<char>('a' + i % 23));
  }
  return s;
}

int64_t LineFeeds(const std::string& bytes, size_t end) {
  return std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n');
}

TEST(CountAndFind, FindsInTheCountsReadsAndStopsThere) {
  const CountFindCase cases[] = {
      {"in the first window", 1000, "QZ7", 0},
      {"far into the count", 3000000, "QZ7", 0},
      {"across two of the count's reads", 32768 + 131072 * 9 - 2, "QZ7Q", 0},
      {"across the counted part's end", 32768 - 1, "QZ7", 0},
      {"ignoring case", 2000000, "QZ7", 1},
      {"nowhere", std::string::npos, "QZ7", 0},
  };
  for (const CountFindCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Lines();
    std::string put = c.text;
    if (c.ignoreCase == 1) put = "qz7";  // the file's letters in lower case
    if (c.at != std::string::npos) {
      ASSERT_EQ(LineFeeds(bytes, c.at + put.size()), LineFeeds(bytes, c.at));  // within a line
      bytes.replace(c.at, put.size(), put);
    }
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
    SearchState search;
    std::strcpy(search.searchText, c.text);
    search.ignoreCase = c.ignoreCase;
    ASSERT_TRUE(FindsWithTheCount(doc, search));
    const CountFindResult result = CountAndFind(nullptr, doc, search, c.text, LineNumber(0));
    EXPECT_FALSE(result.stopped);
    if (c.at == std::string::npos) {
      EXPECT_EQ(result.found, kNoLine);
      EXPECT_EQ(doc.window.countDone, 1);
      EXPECT_EQ(doc.lineCount, lines);
    } else {
      EXPECT_EQ(result.found, LineNumber(LineFeeds(bytes, c.at)));
      // Counted past the hit, by at most one read: not to the end.
      EXPECT_GE(doc.count.countedBytes, c.at + put.size());
      EXPECT_LE(doc.count.countedBytes, std::max<size_t>(c.at + put.size(), 32768) + 131072);
      EXPECT_EQ(doc.window.countDone, 0);
      CountRest(doc);
      EXPECT_EQ(doc.lineCount, lines);
    }
    FreeFileBuffers(doc);
  }
}

}  // namespace
