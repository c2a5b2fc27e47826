// FindLine against a search of the whole file read into memory: random documents with
// occurrences near block boundaries, random start lines, both directions, folded and exact.
// The answer is the line of the first occurrence from the start line's first byte on
// (backward: the last one ending before it), and the window stays a true view of the file.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/line_support.h"
#include "tests/support/reference_lines.h"
#include "tests/support/viewer_fixture.h"

namespace {

uint8_t Folded(uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b;
}

class FindLineDifferential : public qvtest::ViewerTest {
 protected:
  // Lines of "ab" noise, with the needle in mixed case dropped near block boundaries and at
  // random places; now and then a line longer than a block.
  // dense: lines of at most 3 bytes and about 300 KB, past line 65535.
  static std::string Document(std::mt19937& random, const std::string& needle, bool dense = false) {
    std::string bytes;
    const size_t size = dense ? 250000 + random() % 100000 : 1000 + random() % 90000;
    while (bytes.size() < size) {
      const size_t length = dense ? random() % 4 : random() % 10 == 0 ? 17000 : random() % 80;
      for (size_t i = 0; i < length; ++i) bytes.push_back("abAB "[random() % 5]);
      bytes.push_back('\n');
    }
    // Across each block boundary, or somewhere in the block.
    for (size_t block = 1; block * 16384 < bytes.size(); ++block) {
      if (random() % 3 == 0) continue;
      const size_t at = random() % 2 == 0 ? block * 16384 - 1 - random() % (needle.size() - 1)
                                          : (block - 1) * 16384 + random() % 16384;
      if (at + needle.size() > bytes.size()) continue;
      for (size_t i = 0; i < needle.size(); ++i) {
        const char c = needle[i];
        bytes[at + i] = random() % 2 == 0 ? c : static_cast<char>(std::tolower(c));
      }
    }
    return bytes;
  }

  static int64_t Expected(const std::string& bytes, const std::string& needle, bool fold,
                          bool forward, uint64_t start, const std::vector<uint64_t>& starts) {
    const size_t n = needle.size();
    long found = -1;
    for (size_t s = 0; s + n <= bytes.size(); ++s) {
      if (forward ? s < start : s + n > start) continue;
      bool same = true;
      for (size_t i = 0; i < n && same; ++i) {
        const auto b = static_cast<uint8_t>(bytes[s + i]);
        same = (fold ? Folded(b) : b) == static_cast<uint8_t>(needle[i]);
      }
      if (same) {
        found = static_cast<long>(s);
        if (forward) break;
      }
    }
    if (found < 0) return -1;
    return static_cast<int64_t>(std::upper_bound(starts.begin(), starts.end(), found) -
                                starts.begin() - 1);
  }
};

TEST_F(FindLineDifferential, AgreesWithASearchOfTheWholeFile) {
  std::mt19937 random(5);
  // The last four documents have more than 65535 lines.
  for (int document = 0; document < 20; ++document) {
    const std::string needle = document % 3 == 0 ? "AB\nBA" : "ZQXJZQXJQ";
    const bool dense = document >= 16;
    const std::string bytes = Document(random, needle, dense);
    Open(bytes);
    const std::vector<uint64_t> starts = qvtest::TextLines(bytes).start;
    ASSERT_EQ(viewer.document.lineCount, starts.size());
    if (dense) {
      ASSERT_GT(viewer.document.lineCount, 65535);
    }
    for (int query = 0; query < (dense ? 16 : 48); ++query) {
      const bool forward = query % 2 == 0;
      const bool fold = query % 4 < 2;
      // Exact searches look for the text as typed, which may be in either case.
      std::string text = needle;
      if (!fold && query % 8 >= 4) {
        for (char& c : text) c = static_cast<char>(std::tolower(c));
      }
      // A start line moved to first, so the window is anywhere when the search begins.
      const auto line = static_cast<size_t>(random() % starts.size());
      PositionWindow(viewer.document, LineNumber(static_cast<int64_t>(random() % starts.size())));
      viewer.search.searchForward = forward ? 1 : 0;
      viewer.search.ignoreCase = fold ? 1 : 0;
      SCOPED_TRACE(testing::Message() << "document " << document << " line " << line << " forward "
                                      << forward << " fold " << fold);
      EXPECT_EQ(FindLine(viewer.shell.mainWindow, viewer.document, viewer.search, text.c_str(),
                         LineNumber(line)),
                Expected(bytes, text, fold, forward, starts[line], starts));
      const uint64_t offset = viewer.document.window.bufferFileOffset;
      const auto length =
          static_cast<size_t>(viewer.document.window.dataEnd - viewer.document.window.buffer);
      ASSERT_LE(offset + length, bytes.size());
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(viewer.document.window.buffer), length),
                bytes.substr(offset, length));
      ASSERT_EQ(viewer.document.window.firstLine,
                std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
    }
  }
}

}  // namespace
