// Line starts by offset while the count has not reached them: looking back and forward from an
// offset through the document's reads agrees with the bytes, and a line's number is told only
// once the count has passed its start.
#include "fileaccess/linefind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/loading.h"
#include "tests/fileaccess/fixture_support.h"

namespace {

using fixture::FileAccessTest;

// The line starts the bytes hold, by a plain walk.
std::vector<int64_t> Starts(const std::string& bytes) {
  std::vector<int64_t> starts;
  if (!bytes.empty()) starts.push_back(0);
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\n') starts.push_back(static_cast<int64_t>(i + 1));
  }
  return starts;
}

struct FindCase {
  const char* what;
  std::string bytes;
};

class LineFindTest : public FileAccessTest {};

TEST_F(LineFindTest, BackAndForwardAgreeWithTheBytesMidCount) {
  const std::string longLine(40000, 'w');  // longer than a piece read back or forward
  const FindCase cases[] = {
      {"lines of 1024 bytes", fixture::Pattern(1 << 20, 1023)},
      {"no final LF", fixture::Pattern(300000, 99) + "tail"},
      {"a line longer than a piece at the end", fixture::Pattern(200000, 50) + longLine},
      {"a long line, then short ones",
       fixture::Pattern(70000, 10) + longLine + "\n" + fixture::Pattern(70000, 7)},
      {"LF at both sides of a block boundary",
       std::string(16383, 'a') + "\n\n" + fixture::Pattern(100000, 30)},
      {"one line", std::string(100, 'x')},
      {"only LF bytes", std::string(70000, '\n')},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.bytes, RowScheme::lines);
    const std::vector<int64_t> starts = Starts(c.bytes);
    // Held where a load leaves it: the first window counted.
    StartCount(doc);
    CountStep(doc, 2);
    EXPECT_EQ(LastLineStart(doc), starts.back());
    const auto size = static_cast<int64_t>(c.bytes.size());
    for (const int64_t offset : {int64_t{0}, int64_t{1}, size / 3, size / 2, size - 2, size - 1}) {
      if (offset < 0 || offset >= size) continue;
      const auto at = std::upper_bound(starts.begin(), starts.end(), offset) - 1;
      EXPECT_EQ(LineStartAt(doc, offset), *at) << offset;
      const int64_t next = at + 1 == starts.end() ? -1 : *(at + 1);
      EXPECT_EQ(NextLineStart(doc, offset), next) << offset;
    }
    // A line's number: not while the count is short of it, exact once it has passed.
    const size_t middle = starts.size() / 2;
    LineNumber line(-7);
    if (static_cast<uint64_t>(starts[middle]) > doc.count.countedBytes) {
      EXPECT_FALSE(LineOfStart(doc, starts[middle], &line));
      EXPECT_EQ(line, LineNumber(-7));
    }
    CountRest(doc);
    for (const size_t k : {size_t{0}, middle, starts.size() - 1}) {
      ASSERT_TRUE(LineOfStart(doc, starts[k], &line)) << k;
      EXPECT_EQ(line, LineNumber(static_cast<int64_t>(k)));
    }
  }
}

TEST_F(LineFindTest, AnEmptyDocumentHasItsOnlyStartAtZero) {
  Load("", RowScheme::lines);
  EXPECT_EQ(LastLineStart(doc), 0);
  EXPECT_EQ(LineStartAt(doc, 5), 0);
  EXPECT_EQ(NextLineStart(doc, 0), -1);
}

}  // namespace

namespace {

class LineFindUtf16Test : public fixture::FileAccessTest {};

// UTF-16: a line ends at an LF unit, at an even offset; a 0x0A byte that is half of another
// unit ends nothing.
TEST_F(LineFindUtf16Test, LinesEndAtLfUnitsOnly) {
  std::string bytes = "\xFF\xFE";  // the byte order mark
  std::vector<int64_t> starts = {0};
  for (int i = 0; bytes.size() < 100000; ++i) {
    for (const char c : std::string("line ") + std::to_string(i)) {
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    bytes += std::string("\x0A\x01", 2);  // U+010A: no line end
    bytes += std::string("\x0A\x00", 2);
    starts.push_back(static_cast<int64_t>(bytes.size()));
  }
  starts.pop_back();  // the last LF ends the last line
  Load(bytes, RowScheme::lines);
  ASSERT_EQ(doc.characterSet, CharacterSet::utf16le);
  StartCount(doc);
  CountStep(doc, 2);
  EXPECT_EQ(LastLineStart(doc), starts.back());
  const int64_t middle = starts[starts.size() / 2];
  EXPECT_EQ(LineStartAt(doc, middle + 3), middle);
  EXPECT_EQ(NextLineStart(doc, middle), starts[starts.size() / 2 + 1]);
  CountRest(doc);
  LineNumber line;
  ASSERT_TRUE(LineOfStart(doc, middle, &line));
  EXPECT_EQ(line, LineNumber(static_cast<int64_t>(starts.size() / 2)));
}

}  // namespace
