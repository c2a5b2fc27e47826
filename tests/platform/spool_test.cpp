// A pipe named as the file: its spool holds what the pipe wrote, grows as more comes while the
// program reads it, says when the pipe ended, and is no file of any folder.
#include "platform/core/spool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/api.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Write(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Polls until ok holds, for up to five seconds.
template <typename Ok>
bool Eventually(Ok ok) {
  for (int i = 0; i < 500; ++i) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ok();
}

TEST(PipeSpool, GrowsAsThePipeWritesAndEndsWithIt) {
  char folder[] = "/tmp/qvspool-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ASSERT_EQ(setenv("TMPDIR", folder, 1), 0);
  // A regular file is no pipe: its own path is opened.
  const std::string plain = std::string(folder) + "/plain.txt";
  std::ofstream(plain) << "plain\n";
  EXPECT_EQ(platform::SpoolIfPipe(plain), plain);
  EXPECT_EQ(GetSpoolState(plain.c_str()), SPOOL_NONE);
  std::filesystem::remove(plain);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Write(fds[1], "first line\n");
  const std::string named = "/dev/fd/" + std::to_string(fds[0]);
  const std::string spool = platform::SpoolIfPipe(named);
  ::close(fds[0]);  // the spool's reader has its own descriptor
  ASSERT_NE(spool, named);
  EXPECT_EQ(GetSpoolState(spool.c_str()), SPOOL_FILLING);
  // It is shown by the name it was given: an inherited descriptor is no standard input.
  EXPECT_EQ(std::string(GetNamedPath(spool.c_str())), named);
  EXPECT_FALSE(IsStandardInput(spool.c_str()));
  struct stat status {};
  ASSERT_EQ(::stat(spool.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(Contents(spool), "first line\n") << "the first page is there at once";
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the spool has no name in the folder";

  // More comes while it is shown; a big piece too.
  const std::string big(300000, 'x');
  std::thread writer([&] {
    Write(fds[1], "second line\n");
    Write(fds[1], big);
    ::close(fds[1]);
  });
  EXPECT_TRUE(Eventually([&] { return GetSpoolState(spool.c_str()) == SPOOL_ENDED; }));
  writer.join();
  EXPECT_EQ(Contents(spool), "first line\nsecond line\n" + big);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

// Standard input is known by the descriptor the program keeps it on (close-on-exec, which no
// inherited one is): a file brought on it is no spool, but is still standard input, and a
// descriptor the program did not make is not.
TEST(PipeSpool, StandardInputIsKnownByTheDescriptorKeptForIt) {
  char folder[] = "/tmp/qvspool-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string plain = std::string(folder) + "/plain.txt";
  std::ofstream(plain) << "plain\n";
  const int inherited = ::open(plain.c_str(), O_RDONLY);
  ASSERT_GE(inherited, 0);
  const int kept = ::fcntl(inherited, F_DUPFD_CLOEXEC, 3);
  ASSERT_GE(kept, 0);
  struct Case {
    std::string path;
    bool standardInput;
  };
  const Case cases[] = {{"/dev/fd/" + std::to_string(kept), true},
                        {"/dev/fd/" + std::to_string(inherited), false},
                        {plain, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::SpoolIfPipe(c.path), c.path);
    EXPECT_EQ(IsStandardInput(c.path.c_str()) != FALSE, c.standardInput);
    EXPECT_EQ(std::string(GetNamedPath(c.path.c_str())), c.path);
  }
  // Only the file the program was started on is standard input.
  EXPECT_FALSE(IsStandardInput(("/dev/fd/" + std::to_string(kept)).c_str()));
  ::close(kept);
  ::close(inherited);
  std::filesystem::remove_all(folder);
}

}  // namespace
