/*
 * Each test's bytes go to a scratch file, are loaded through LoadDocument and stay in bytes_, so
 * the window in memory can be compared with what was written. The state under test is global, so
 * it is cleared both before and after a test. Load has to run before ExpectWindowMatchesFile,
 * which reads bytes_. The free functions work out line bounds and sample text from plain bytes,
 * without touching the window.
 */
#include "tests/fileaccess/fixture_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fileaccess/loading.h"
#include "state/viewer.h"
#include "tests/line_support.h"

namespace fixture {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvfa-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch directory";
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as an exception leaving a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream closes on return, so the bytes are in the file before the caller opens it.
  return file;
}

void FileAccessTest::SetUp() {
  FreeFileBuffers();
  viewer = ViewerState{};
  fileWindow.rowScheme = RowScheme::lines;
}

void FileAccessTest::TearDown() {
  FreeFileBuffers();
  viewer = ViewerState{};
}

void FileAccessTest::Load(const std::string& bytes, RowScheme scheme, const std::string& name) {
  bytes_ = bytes;
  path_ = dir_.Write(name, bytes);
  viewer.options.autoDetect = 0;
  viewer.options.warningsOn = 0;
  viewer.options.textFileType = scheme == RowScheme::lines ? 1 : 0;
  viewer.options.hexFileType = scheme == RowScheme::lines ? 0 : 1;
  // A failed ASSERT leaves only Load; the calling test carries on.
  ASSERT_EQ(LoadDocument(path_.c_str()), 1);
  CountRest();  // no main window counts in the background here
  // Forcing text on a file found not to be text sets lineBreakText as text does.
  ASSERT_EQ(fileWindow.rowScheme, scheme);
}

uint64_t FileAccessTest::OffsetOf(const uint8_t* address) const {
  return fileWindow.bufferFileOffset + static_cast<uint64_t>(address - fileWindow.buffer);
}

void FileAccessTest::ExpectWindowMatchesFile() const {
  const FileWindow& w = fileWindow;
  const auto length = static_cast<size_t>(w.dataEnd - w.buffer);
  // Checked first because substr throws when the offset lies past the end.
  ASSERT_LE(w.bufferFileOffset + length, bytes_.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.buffer), length),
            bytes_.substr(w.bufferFileOffset, length));
  // The window starts one block before upperBlock: 2 gives kBlockSize and 1 gives 0. Block 0 is
  // handled apart, since it has no block before it.
  EXPECT_EQ(w.bufferFileOffset, w.upperBlock >= 1 ? (w.upperBlock - 1) * uint64_t{kBlockSize} : 0);
}

Lines TextLines(const std::string& bytes) {
  Lines lines;
  uint64_t start = 0;
  for (uint64_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    lines.start.push_back(start);
    lines.end.push_back(i);
    start = i + 1;
  }
  // Bytes after the last LF form a line of their own: "a\nb" gives 0-1 and 2-3, while "a\n" gives
  // just 0-1.
  if (start < bytes.size()) {
    lines.start.push_back(start);
    lines.end.push_back(bytes.size());
  }
  return lines;
}

Lines Rows(const std::string& bytes) {
  Lines rows;
  for (uint64_t at = 0; at < bytes.size(); at += 16) {
    rows.start.push_back(at);
    rows.end.push_back(std::min<uint64_t>(at + 16, bytes.size()));
  }
  return rows;
}

std::string Pattern(size_t n, size_t lineLength) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; s.size() < n; ++i) {
    // The index counts LFs too, so lineLength 3 gives "abc\nefg\n", with d skipped. A lineLength
    // of 0 gives no LF at all.
    s.push_back(lineLength > 0 && i % (lineLength + 1) == lineLength
                    ? '\n'
                    : static_cast<char>('a' + i % 26));
  }
  return s;
}

}  // namespace fixture
