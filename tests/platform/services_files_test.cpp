// OpenFile and the file calls: only regular files open, never for writing and never blocking;
// the prompt names the path and the reason; reads gather short reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/api.h"
#include "tests/platform/services_support.h"

namespace {

using services_test::InstalledBackend;
using services_test::ScratchDir;
using services_test::WriteBytes;

// A call that would block on a FIFO must not: the alarm ends the test program instead.
class NoHang {
 public:
  // The default action of SIGALRM ends the process, so a call stuck for 20 seconds stops the run.
  // A process has a single alarm: the destructor must cancel it, or it would fire during a later
  // test.
  NoHang() { ::alarm(20); }
  ~NoHang() { ::alarm(0); }
};

TEST(ServicesFiles, OpensARegularFileReadOnlyAndBlocking) {
  ScratchDir dir;
  const std::string path = dir.Path("doc.txt");
  WriteBytes(path, "abc\n");
  ::chmod(path.c_str(), 0444);  // no write permission is needed
  OFSTRUCT info;
  const HFILE file = OpenFile(path.c_str(), &info, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, 0);
  EXPECT_STREQ(info.szPathName, path.c_str());
  // F_GETFL reports the access mode and status flags, while close-on-exec is a descriptor flag and
  // has to be asked for with F_GETFD below.
  const int flags = ::fcntl(file, F_GETFL);
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  // Even if an open uses O_NONBLOCK to avoid waiting on a FIFO, the handle given to the caller
  // must have it cleared.
  EXPECT_EQ(flags & O_NONBLOCK, 0) << "reads must wait for their bytes";
  EXPECT_NE(::fcntl(file, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(_filelengthi64(file), 4);
  EXPECT_EQ(_lclose(file), 0);
}

// A file that says it holds nothing may be a pseudo-file that waits for data (/proc/kmsg):
// it is read without waiting, and a read that would wait answers what came before it.
TEST(ServicesFiles, AFileThatSaysItIsEmptyIsReadWithoutWaiting) {
  NoHang guard;
  ScratchDir dir;
  const std::string empty = dir.Path("empty.txt");
  WriteBytes(empty, "");
  for (const std::string& path : {empty, std::string("/proc/self/status")}) {
    SCOPED_TRACE(path);
    const HFILE file = OpenFile(path.c_str(), nullptr, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_filelengthi64(file), 0);
    EXPECT_NE(::fcntl(file, F_GETFL) & O_NONBLOCK, 0);
    char buffer[64];
    if (path == empty) {
      EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0u);
    } else {
      EXPECT_EQ(_lread(file, buffer, 5), 5u) << "what there is reads as usual";
      EXPECT_EQ(std::string(buffer, 5), "Name:");
    }
    _lclose(file);
  }
  // A read that would wait ends with the bytes that were there; the writer stays open.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  ASSERT_EQ(::write(ends[1], "kmsg!", 5), 5);
  char buffer[64] = {};
  EXPECT_EQ(_lread(ends[0], buffer, sizeof buffer), 5u);
  EXPECT_EQ(_lread(ends[0], buffer, sizeof buffer), 0u);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(ServicesFiles, RelativePathIsRecordedInFull) {
  ScratchDir dir;
  WriteBytes(dir.Path("rel.txt"), "x");
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The working folder belongs to the whole process. It is restored right after the open, before
  // an ASSERT can return and leave later tests inside the scratch folder.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  OFSTRUCT info;
  const HFILE file = OpenFile("rel.txt", &info, OF_READ);
  EXPECT_EQ(::chdir(old), 0);
  ASSERT_NE(file, HFILE_ERROR);
  char real[4096];
  // The scratch path may lead through a symbolic link, whereas the recorded path is expected in
  // resolved form, so the comparison starts from realpath.
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  EXPECT_EQ(std::string(info.szPathName), std::string(real) + "/rel.txt");
  _lclose(file);
}

// Whatever is not a regular file is refused at once, with the reason the prompt shows.
TEST(ServicesFiles, RefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = dir.Path("sock");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // At most size - 1 bytes are copied into a zeroed array, which keeps the path terminated.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  // Binding creates the socket's entry in the folder. Nothing has to listen, because only the file
  // type matters here.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string path;
    const char* reason;  // in the prompt's text
  };
  const Case cases[] = {
      {dir.path(), "Is a directory"},
      {fifo, "named pipe"},
      {socketPath, "socket"},
      {"/dev/null", "device"},
      {dir.Path("missing.txt"), std::strerror(ENOENT)},
      {"", std::strerror(ENOENT)},
  };
  InstalledBackend installed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Made anew in each round, so every case gets its own 20 seconds for both opens.
    NoHang guard;
    OFSTRUCT info;
    EXPECT_EQ(OpenFile(c.path.c_str(), &info, OF_READ), HFILE_ERROR);
    EXPECT_NE(info.nErrCode, 0);
    EXPECT_TRUE(installed.backend.boxes.empty()) << "no prompt was asked for";

    installed.backend.boxes.clear();
    // One scripted answer for the one box expected; Cancel ends the call with the failure value.
    installed.backend.answers = {IDCANCEL};
    EXPECT_EQ(OpenFile(c.path.c_str(), &info, OF_READ | OF_PROMPT | OF_CANCEL), HFILE_ERROR);
    // This must be an ASSERT, since the next line takes the first box.
    ASSERT_EQ(installed.backend.boxes.size(), 1u);
    const services_test::ShownBox& box = installed.backend.boxes[0];
    EXPECT_EQ(box.caption, "Quilvane");
    EXPECT_EQ(box.icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDRETRY, IDCANCEL}));
    // For the empty path this holds in any text, because find answers 0; the reason on the next
    // line carries that case.
    EXPECT_NE(box.text.find(c.path), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
    installed.backend.boxes.clear();
  }
  ::close(sock);
}

// Retry tries again: a file that appears while the prompt is up is opened.
TEST(ServicesFiles, PromptRetryThenCancel) {
  ScratchDir dir;
  const std::string path = dir.Path("late.txt");
  InstalledBackend installed;
  // Two answers are used: the first two attempts fail and each shows a box, the file appears
  // during box 2, and the third attempt opens it. The third answer stays spare.
  installed.backend.answers = {IDRETRY, IDRETRY, IDRETRY};
  // The box is already recorded when the callback runs, so a size of 2 means the second box is up.
  installed.backend.onBox = [&](const services_test::ShownBox&) {
    if (installed.backend.boxes.size() == 2) WriteBytes(path, "now here");
  };
  OFSTRUCT info;
  const HFILE file = OpenFile(path.c_str(), &info, OF_READ | OF_PROMPT | OF_CANCEL);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(installed.backend.boxes.size(), 2u);
  EXPECT_EQ(info.nErrCode, 0);
  EXPECT_EQ(_filelengthi64(file), 8);
  _lclose(file);

  // Cancel on the second box gives up.
  installed.backend.boxes.clear();
  // The boxes were cleared, so their count would reach 2 again and the old callback would write
  // late.txt once more.
  installed.backend.onBox = nullptr;
  installed.backend.answers = {IDRETRY, IDCANCEL};
  EXPECT_EQ(OpenFile(dir.Path("never.txt").c_str(), &info, OF_READ | OF_PROMPT), HFILE_ERROR);
  EXPECT_EQ(installed.backend.boxes.size(), 2u);
  EXPECT_EQ(info.nErrCode, ENOENT);
}

TEST(ServicesFiles, ExistOnlyChecks) {
  ScratchDir dir;
  const std::string path = dir.Path("here.txt");
  WriteBytes(path, "x");
  OFSTRUCT info;
  // Success answers a value other than HFILE_ERROR, but it is no open handle: callers must neither
  // read from it nor close it.
  const HFILE checked = OpenFile(path.c_str(), &info, OF_EXIST);
  ASSERT_NE(checked, HFILE_ERROR);
  EXPECT_EQ(::fcntl(checked, F_GETFD), -1) << "the check leaves no file open";
  EXPECT_EQ(OpenFile(dir.Path("gone.txt").c_str(), &info, OF_EXIST), HFILE_ERROR);
  // The folder exists, yet the check follows the same rule as an open and accepts regular files
  // only.
  EXPECT_EQ(OpenFile(dir.path().c_str(), &info, OF_EXIST), HFILE_ERROR);
}

// A reader that gets its bytes in pieces still receives the whole count, or all up to the end.
TEST(ServicesFiles, ReadGathersShortReads) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (const char* piece : {"abc", "defg", "h", "ijklmnop"}) {
      // The pauses make it likely that a single read finds just one piece in the pipe.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(::write(ends[1], piece, std::strlen(piece)),
                static_cast<ssize_t>(std::strlen(piece)));
    }
    ::close(ends[1]);
  });
  char buffer[64] = {};
  // The pieces hold 3 + 4 + 1 + 8 = 16 bytes. Ten takes the first three pieces and two bytes of
  // the last, leaving six.
  EXPECT_EQ(_lread(ends[0], buffer, 10), 10u);
  EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
  // Fewer than 64 bytes remain, so this call returns only once the writer has closed its end.
  EXPECT_EQ(_lread(ends[0], buffer, 64), 6u);  // the rest, then the end
  EXPECT_EQ(std::string(buffer, 6), "klmnop");
  EXPECT_EQ(_lread(ends[0], buffer, 64), 0u);
  writer.join();
  ::close(ends[0]);
}

TEST(ServicesFiles, FailedCallsAnswerTheirFailureValue) {
  char buffer[8];
  // A failed read answers 0, the same value as the end of the file, so the count alone cannot tell
  // them apart.
  EXPECT_EQ(_lread(-1, buffer, sizeof buffer), 0u);
  EXPECT_EQ(_llseek(-1, 0, SEEK_SET_), -1);
  EXPECT_EQ(_filelengthi64(-1), -1);
  EXPECT_EQ(_lclose(-1), HFILE_ERROR);

  ScratchDir dir;
  WriteBytes(dir.Path("f"), "12345");
  // The OFSTRUCT is optional; null is accepted.
  const HFILE file = OpenFile(dir.Path("f").c_str(), nullptr, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 0, 7), -1) << "no such origin";
  EXPECT_EQ(_llseek(file, -1, SEEK_SET_), -1);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
}

// Sizes and offsets beyond 32 bits: a sparse file of 5 GiB.
TEST(ServicesFiles, SeekAndLengthBeyondFourGigabytes) {
  ScratchDir dir;
  const std::string path = dir.Path("sparse.bin");
  // 5 << 30 is 5368709120, above the 4294967296 that 32 bits can count. The operand is widened
  // first because the shift would overflow an int.
  const int64_t size = int64_t{5} << 30;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    if (::ftruncate(fd, size) != 0) {
      ::close(fd);
      GTEST_SKIP() << "no sparse files here";
    }
    // Writing the last byte in place leaves the length unchanged and gives the far seek something
    // to find.
    ASSERT_EQ(::pwrite(fd, "Z", 1, size - 1), 1);
    ::close(fd);
  }
  const HFILE file = OpenFile(path.c_str(), nullptr, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_filelengthi64(file), size);
  EXPECT_EQ(_llseek(file, size - 1, SEEK_SET_), size - 1);
  char last = 0;
  EXPECT_EQ(_lread(file, &last, 1), 1u);
  EXPECT_EQ(last, 'Z');
  // Two before the end is size - 2, and one step on from there is size - 1; both answers must
  // survive as 64-bit values.
  EXPECT_EQ(_llseek(file, -2, SEEK_END_), size - 2);
  EXPECT_EQ(_llseek(file, 1, SEEK_CUR_), size - 1);
  _lclose(file);
}

}  // namespace
