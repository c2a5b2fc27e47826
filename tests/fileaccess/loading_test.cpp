// Loading documents on the in-memory display: the file-type choices, the forced text that the
// caller must ask about, the failures (told to the caller, never shown: no box, no cursor),
// read errors and the 65535-line limit.
#include "fileaccess/loading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "platform/headless/headless.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

const std::string kBinary = "\x01\xFF\xE0 not text\n";
const std::string kText = "one\ntwo\nthree";

class LoadingTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeFileBuffers(doc); }
  // Everything the display reported since the last call.
  // 1 when path loaded, as the status says.
  int Load(const std::string& path) {
    return LoadDocument(doc, options, view.hexDisplay, path.c_str()).status == LoadStatus::loaded
               ? 1
               : 0;
  }
  std::string Events() {
    std::string out = session_.Run("cursor");
    return out.substr(0, out.rfind("cursor "));
  }

  platform::headless::Session session_;
  fixture::ScratchDir dir_;
  Document doc;
  DisplayOptions options;
  View view;
};

TEST_F(LoadingTest, FileTypeChoices) {
  struct Case {
    const char* what;
    uint16_t autoDetect, textFileType, hexFileType;
    std::string bytes;
    // Expected afterwards.
    uint16_t lineBreakText, hexDisplay, textDisplayLocked, textAfter, hexAfter;
    RowScheme scheme;
    uint16_t lineCount;
  };
  const Case cases[] = {
      {"auto, text", 1, 0, 1, kText, 1, 0, 0, 1, 0, RowScheme::lines, 3},
      {"auto, binary", 1, 1, 0, kBinary, 0, 1, 1, 0, 1, RowScheme::hexRows, 1},
      {"auto, empty", 1, 1, 0, "", 0, 1, 1, 0, 1, RowScheme::hexRows, 0},
      {"hex chosen, text file", 0, 0, 1, kText, 1, 1, 1, 0, 1, RowScheme::hexRows, 1},
      {"text chosen, text file", 0, 1, 0, kText, 1, 0, 0, 1, 0, RowScheme::lines, 3},
      {"hex chosen, binary file", 0, 0, 1, kBinary, 0, 1, 1, 0, 1, RowScheme::hexRows, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options = DisplayOptions{};
    view = View{};
    options.autoDetect = c.autoDetect;
    options.textFileType = c.textFileType;
    options.hexFileType = c.hexFileType;
    const std::string path = dir_.Write("file.dat", c.bytes);
    ASSERT_EQ(Load(path), 1);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(doc.fileLoaded, 1);
    EXPECT_EQ(doc.fileSize, static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(doc.lineBreakText, c.lineBreakText);
    EXPECT_EQ(view.hexDisplay, c.hexDisplay);
    EXPECT_EQ(options.textDisplayLocked, c.textDisplayLocked);
    EXPECT_EQ(options.textFileType, c.textAfter);
    EXPECT_EQ(options.hexFileType, c.hexAfter);
    EXPECT_EQ(options.forcedText, 0);
    EXPECT_EQ(doc.window.rowScheme, c.scheme);
    EXPECT_EQ(doc.lineCount, c.lineCount);
    EXPECT_EQ(c.scheme == RowScheme::lines ? doc.textLineCount : doc.hexRowCount, c.lineCount);
    EXPECT_EQ(doc.window.firstLine, 0);
    EXPECT_EQ(doc.window.bufferFileOffset, 0u);
    EXPECT_EQ(doc.window.scrollDirection, 1);
    EXPECT_EQ(doc.window.dataEnd - doc.window.buffer, static_cast<ptrdiff_t>(c.bytes.size()));
  }
}

TEST_F(LoadingTest, ForcedTextOnAFileThatIsNotTextIsLeftToTheCaller) {
  options.autoDetect = 0;
  options.textFileType = 1;
  options.hexFileType = 0;
  const std::string path = dir_.Write("prog.bin", kBinary + "second\n");

  EXPECT_EQ(LoadDocument(doc, options, view.hexDisplay, path.c_str()).status, LoadStatus::notText);
  EXPECT_EQ(Events(), "");  // asking is the caller's
  EXPECT_EQ(doc.fileLoaded, 0);
  EXPECT_EQ(options.forcedText, 0);

  EXPECT_EQ(LoadAsText(doc, options, view.hexDisplay).status, LoadStatus::loaded);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(options.forcedText, 1);
  EXPECT_EQ(doc.lineBreakText, 1);
  EXPECT_EQ(view.hexDisplay, 0);
  EXPECT_EQ(doc.window.rowScheme, RowScheme::lines);
  EXPECT_EQ(doc.lineCount, 2);

  options.warningsOn = 0;
  EXPECT_EQ(Load(path), 1);
  EXPECT_EQ(Events(), "");  // forced without asking
  EXPECT_EQ(options.forcedText, 1);
}

TEST_F(LoadingTest, FailuresLeaveNoDocument) {
  const std::string path = dir_.Write("notes.txt", kText);
  // An empty path: no message, nothing opened.
  EXPECT_EQ(Load(""), 0);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(doc.fileHandle, HFILE_ERROR);

  // The first buffer cannot be allocated: the file is not opened, and the caller is told.
  FreeFileBuffers(doc);
  session_.Run("fail globalalloc");
  EXPECT_EQ(LoadDocument(doc, options, view.hexDisplay, path.c_str()).status,
            LoadStatus::noBuffers);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(doc.fileHandle, HFILE_ERROR);
  EXPECT_EQ(Load(path),
            1);  // the next attempt allocates what is missing

  // A file with more blocks than the table holds, and no memory to grow it.
  const std::string big = dir_.Write("big.txt", fixture::Pattern(4 << 20, 79));
  session_.Run("fail globalalloc");
  EXPECT_EQ(LoadDocument(doc, options, view.hexDisplay, big.c_str()).status, LoadStatus::noMemory);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(doc.fileLoaded, 0);
  EXPECT_EQ(Load(big), 1);
  CountRest(doc);
  EXPECT_EQ(doc.lineCount, (4 << 20) / 80 + 1);  // and a last line without LF

  // A missing file: not opened, and nobody asked (the caller's OpenFile may ask).
  EXPECT_EQ(
      LoadDocument(doc, options, view.hexDisplay, (dir_.path() + "/missing.txt").c_str()).status,
      LoadStatus::notOpened);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(doc.fileHandle, HFILE_ERROR);
  EXPECT_EQ(doc.fileLoaded, 0);
  EXPECT_EQ(doc.lineCount, 0);
}

TEST_F(LoadingTest, DocumentsPast65535LinesLoadWholeWithoutANotice) {
  struct Case {
    const char* what;
    std::string bytes;
    int64_t lines;
  };
  const Case cases[] = {
      {"65535 lines", std::string(65535, '\n'), 65535},
      {"65536 lines", std::string(65535, '\n') + "x", 65536},
      {"300000 lines", std::string(300000, '\n'), 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.Write("many.txt", c.bytes);
    ASSERT_EQ(Load(path), 1);
    EXPECT_EQ(Events(), "");
    // The load counts the first window only: its 32768 LFs and the line in progress after
    // them; the rest is left to the background.
    EXPECT_EQ(doc.window.countDone, 0);
    EXPECT_EQ(doc.lineCount, 32769);
    EXPECT_EQ(doc.window.upperBlock, 1u);
    CountRest(doc);
    EXPECT_EQ(doc.window.countDone, 1);
    EXPECT_EQ(doc.lineCount, c.lines);
    EXPECT_EQ(doc.textLineCount, c.lines);
  }
}

TEST_F(LoadingTest, HugeSparseFileHasAllItsRows) {
  // 5 GiB of holes, shown as rows: the size does not wrap, every row is there.
  const std::string path = dir_.Write("huge.bin", "");
  const int64_t size = (int64_t{5} << 30) + 5;
  if (truncate(path.c_str(), size) != 0) GTEST_SKIP() << "no sparse files here";
  options.autoDetect = 0;
  options.textFileType = 0;
  options.hexFileType = 1;
  ASSERT_EQ(Load(path), 1);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(doc.fileSize, size);
  const int64_t rows = (size + 15) / 16;
  EXPECT_EQ(doc.hexRowCount, rows);
  EXPECT_EQ(doc.lineCount, rows);
  int32_t length = -1;
  const LineNumber last(rows - 1);
  PositionWindow(doc, last);
  const uint8_t* start = FetchLine(doc, last, &length, 1, view.pageLines);
  EXPECT_EQ(doc.window.bufferFileOffset + (start - doc.window.buffer),
            static_cast<uint64_t>(size - 5));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(SlideForward(doc), -1);
  EXPECT_EQ(LineFileOffset(doc, last), FileOffset(size - 5));
}

// Files whose size the system does not know (0 under /proc, 4096 under /sys) are read once at
// load and shown as that copy, with their true length; a plain file is read as it goes.
TEST_F(LoadingTest, FilesOfUnknownSizeAreShownAsASnapshot) {
  for (const char* path : {"/proc/version", "/sys/devices/system/cpu/online"}) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;  // not on this system
    ASSERT_EQ(Load(path), 1);
    CountRest(doc);
    EXPECT_NE(doc.window.snapshot, nullptr);
    EXPECT_EQ(doc.fileSize, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(doc.window.documentSize, bytes.size());
    std::string shown(bytes.size() + 8, '?');
    const size_t got = ReadDocumentBytes(doc, FileOffset(0),
                                         reinterpret_cast<uint8_t*>(shown.data()), shown.size());
    EXPECT_EQ(shown.substr(0, got), bytes);
    const auto lines = std::count(bytes.begin(), bytes.end(), '\n') + (bytes.back() != '\n');
    EXPECT_EQ(doc.lineCount, lines);
  }
  const std::string plain = dir_.Write("plain.txt", kText);
  ASSERT_EQ(Load(plain), 1);
  EXPECT_EQ(doc.window.snapshot, nullptr);
}

// A pseudo-file that waits for its data (/proc/kmsg) is read without waiting: a read that would
// wait ends the snapshot with what came before it, as no failure, even before its first byte;
// a read that fails is still a read error.
TEST_F(LoadingTest, AReadThatWouldWaitEndsTheSnapshotWithoutAFailure) {
  const char* path = "/proc/version";
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 16 || bytes.find('\n') < 16) GTEST_SKIP() << "no /proc/version here";
  struct Case {
    const char* failure;
    uint64_t shown;
    bool waited;
    int error;
  };
  const Case cases[] = {{"fail read 12 wait", 12, true, 0},
                        {"fail read 0 wait", 0, true, 0},
                        {"fail read 12", 12, false, EIO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    session_.Run(c.failure);
    ASSERT_EQ(Load(path), 1);
    CountRest(doc);
    EXPECT_NE(doc.window.snapshot, nullptr);
    EXPECT_EQ(doc.window.snapshotSize, c.shown);
    EXPECT_EQ(doc.snapshotWaited, c.waited);
    EXPECT_EQ(doc.readError, c.error);
    EXPECT_EQ(doc.lineCount, c.shown > 0 ? 1 : 0);
  }
  session_.Run("fail read 1000000000");
  ASSERT_EQ(Load(path), 1);
  EXPECT_FALSE(doc.snapshotWaited);
  EXPECT_EQ(doc.window.snapshotSize, bytes.size());
}

// A file that says it holds nothing and gives each byte once, waiting for more (/proc/kmsg; a
// pipe's end stands in for it): every byte it gave is in the snapshot, none taken by a look
// before it, and the snapshot ends at the read that would wait.
TEST_F(LoadingTest, AFileThatGivesEachByteOnceIsShownWhole) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  const std::string bytes = "<6>[    0.000000] first record\n<6>[    0.000001] second\n";
  ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(InitFileBuffers(doc), 1);
  TakeNextCharacterSet(doc);
  CloseDocumentFile(doc);
  ASSERT_EQ(LoadOpenedFile(doc, fds[0], options, view.hexDisplay, "kmsg").status,
            LoadStatus::loaded);
  CountRest(doc);
  EXPECT_TRUE(doc.snapshotWaited);
  EXPECT_EQ(doc.readError, 0);
  ASSERT_EQ(doc.window.snapshotSize, bytes.size());
  std::string shown(bytes.size(), '?');
  ReadDocumentBytes(doc, FileOffset(0), reinterpret_cast<uint8_t*>(shown.data()), shown.size());
  EXPECT_EQ(shown, bytes);
  EXPECT_EQ(doc.lineCount, 2);
  CloseDocumentFile(doc);  // closes the reading end
  ::close(fds[1]);
}

// A process's page map reports 0 bytes, holds far more than the snapshot takes, and answers
// only reads of whole 8-byte entries: it is read up to the snapshot's limit.
TEST_F(LoadingTest, PageMapIsReadAsASnapshotToItsLimit) {
  const char* path = "/proc/self/pagemap";
  const int probe = ::open(path, O_RDONLY);
  if (probe < 0) GTEST_SKIP() << "no page map on this system";
  uint8_t entry[8];
  const bool readable = ::read(probe, entry, sizeof entry) == sizeof entry;
  ::close(probe);
  if (!readable) GTEST_SKIP() << "the page map cannot be read here";
  ASSERT_EQ(Load(path), 1);
  EXPECT_NE(doc.window.snapshot, nullptr);
  EXPECT_EQ(doc.fileSize, int64_t{64} << 20);
}

// 5000 lines of 18 bytes: 90000 bytes, of which reads fail from 65536 on.
std::string FiveThousandLines() {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%07d text line\n", i);
    bytes += line;
  }
  return bytes;
}

// A read that fails is told, never taken for a shorter file: the document is what was read,
// and the caller learns the errno and where.
TEST_F(LoadingTest, AReadErrorEndsTheDocumentWhereItHappenedAndIsTold) {
  const std::string bytes = FiveThousandLines();
  const std::string path = dir_.Write("lines.txt", bytes);
  session_.Run("fail read 65536");
  ASSERT_EQ(Load(path), 1);  // the first window reads
  EXPECT_EQ(doc.readError, 0);
  CountRest(doc);
  EXPECT_EQ(doc.readError, EIO);
  EXPECT_EQ(doc.readErrorAt, 65536u);
  EXPECT_EQ(doc.window.documentSize, 65536u);
  EXPECT_EQ(doc.lineCount, 65536 / 18 + 1);  // the last one as far as it was read
  EXPECT_EQ(Events(), "");

  // Rows need no count: a window read that fails ends them there.
  options.autoDetect = 0;
  options.textFileType = 0;
  options.hexFileType = 1;
  ASSERT_EQ(Load(path), 1);
  EXPECT_EQ(doc.readError, 0);
  EXPECT_EQ(doc.lineCount, 90000 / 16);
  PositionWindow(doc, LineNumber(5000));
  EXPECT_EQ(doc.readError, EIO);
  EXPECT_EQ(doc.readErrorAt, 65536u);
  EXPECT_EQ(doc.window.documentSize, 65536u);
  EXPECT_EQ(doc.lineCount, 65536 / 16);
  EXPECT_EQ(doc.hexRowCount, 65536 / 16);
  EXPECT_EQ(Events(), "");
}

// A file whose first read fails cannot be viewed at all: the load fails with the errno.
TEST_F(LoadingTest, AFileThatCannotBeReadAtAllFailsToLoad) {
  const std::string path = dir_.Write("lines.txt", FiveThousandLines());
  session_.Run("fail read 0");
  const LoadResult result = LoadDocument(doc, options, view.hexDisplay, path.c_str());
  EXPECT_EQ(result.status, LoadStatus::unreadable);
  EXPECT_EQ(result.error, EIO);
  EXPECT_EQ(doc.fileLoaded, 0);
  EXPECT_EQ(Events(), "");
}

// A process's memory reports 0 bytes and fails its first read (its first page is never
// mapped): it is not an empty document.
TEST_F(LoadingTest, ProcessMemoryIsNotAnEmptyDocument) {
  const int probe = ::open("/proc/self/mem", O_RDONLY);
  if (probe < 0) GTEST_SKIP() << "no /proc/self/mem here";
  ::close(probe);
  const LoadResult result = LoadDocument(doc, options, view.hexDisplay, "/proc/self/mem");
  EXPECT_EQ(result.status, LoadStatus::unreadable);
  EXPECT_NE(result.error, 0);
  EXPECT_EQ(doc.fileLoaded, 0);
}

// Two documents at once: each has its own file, window, index and count, so loading, counting
// and moving one leaves the other as it was.
TEST_F(LoadingTest, TwoDocumentsShareNothing) {
  const std::string first = FiveThousandLines();
  std::string second;
  for (int i = 0; i < 3000; ++i) second += "second document line " + std::to_string(i) + "\n";
  ASSERT_EQ(Load(dir_.Write("first.txt", first)), 1);
  Document other;
  DisplayOptions otherOptions;
  uint16_t otherHex = 0;
  ASSERT_EQ(
      LoadDocument(other, otherOptions, otherHex, dir_.Write("second.txt", second).c_str()).status,
      LoadStatus::loaded);
  // Both counts run a step at a time, in turns.
  for (bool more = true; more;) {
    const bool firstGoesOn = CountStep(doc, 1);
    const bool secondGoesOn = CountStep(other, 1);
    more = firstGoesOn || secondGoesOn;
  }
  EXPECT_EQ(doc.lineCount, 5000);
  EXPECT_EQ(other.lineCount, 3000);
  for (int line : {4999, 0, 2500, 1234}) {
    SCOPED_TRACE(line);
    int32_t length = 0;
    const uint8_t* a = FetchLine(doc, LineNumber(line), &length, 1, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), static_cast<size_t>(length)),
              first.substr(static_cast<size_t>(line) * 18, 17));
    const uint8_t* b = FetchLine(other, LineNumber(line % 3000), &length, 1, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(length)),
              "second document line " + std::to_string(line % 3000));
  }
  FreeFileBuffers(other);
}

}  // namespace
