/*
 * Writes given bytes to a file, loads it, and checks the document's window against the copy kept
 * in bytes_. Load also runs the line count to its end, so tests start from a counted document.
 */
#include "tests/fileaccess/fixture_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fileaccess/document.h"
#include "fileaccess/loading.h"
#include "tests/line_support.h"

namespace fixture {

void FileAccessTest::SetUp() {
  doc.window.rowScheme = RowScheme::lines;
}

void FileAccessTest::TearDown() {
  FreeFileBuffers(doc);
}

void FileAccessTest::Load(const std::string& bytes, RowScheme scheme, const std::string& name) {
  bytes_ = bytes;
  path_ = dir_.Write(name, bytes);
  options.autoDetect = 0;
  options.warningsOn = 0;
  options.textFileType = scheme == RowScheme::lines ? 1 : 0;
  options.hexFileType = scheme == RowScheme::lines ? 0 : 1;
  // A failed ASSERT returns from this helper only; the calling test runs on.
  ASSERT_EQ(LoadDocument(doc, options, view.hexDisplay, path_.c_str()).status, LoadStatus::loaded);
  CountRest(doc);  // no main window counts in the background here
  // Forcing text on a file found not to be text sets lineBreakText as text does.
  ASSERT_EQ(doc.window.rowScheme, scheme);
}

uint64_t FileAccessTest::OffsetOf(const uint8_t* address) const {
  return doc.window.bufferFileOffset + static_cast<uint64_t>(address - doc.window.buffer);
}

void FileAccessTest::ExpectWindowMatchesFile() const {
  const FileWindow& w = doc.window;
  const auto length = static_cast<size_t>(w.dataEnd - w.buffer);
  // Keeps substr below from throwing, as it does for a start past the end of bytes_.
  ASSERT_LE(w.bufferFileOffset + length, bytes_.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.buffer), length),
            bytes_.substr(w.bufferFileOffset, length));
  // An upperBlock of 0 or 1 means offset 0; 3 means two blocks in.
  EXPECT_EQ(w.bufferFileOffset, w.upperBlock >= 1 ? (w.upperBlock - 1) * uint64_t{kBlockSize} : 0);
}

std::string Pattern(size_t n, size_t lineLength) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; s.size() < n; ++i) {
    // With lineLength 3 this gives abc, LF, efg, LF: the LF uses up the index of d. A lineLength
    // of 0 gives no LF.
    s.push_back(lineLength > 0 && i % (lineLength + 1) == lineLength
                    ? '\n'
                    : static_cast<char>('a' + i % 26));
  }
  return s;
}

}  // namespace fixture
