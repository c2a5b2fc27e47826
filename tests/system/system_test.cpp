// The whole viewer in automation mode against hostile files, files that change while shown,
// and storms of random input: it never crashes or hangs, ends with exit code 0, leaves every
// viewed file as it was, and its screen always equals a full repaint at the same top line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/system/system_support.h"

namespace system_test {
namespace {

// Lines and the "\r" and "\r\n" cases are built on this. Reserving the final size first means the
// appends don't reallocate; times 0 gives an empty string.
std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// The standard fixes the sequence of mt19937, so a seed stands for the same file on every run and
// a failing case can be made again. Each byte is the low eight bits of one draw.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Text of short numbered lines, cut or padded to exactly size bytes.
std::string TextOfSize(size_t size) {
  std::string s;
  // The loop stops at the first whole line that reaches size, so the resize below only has to cut,
  // and the last line may lack its newline. For size 20, two lines of 15 bytes give 30, cut to 20
  // in the middle of the second.
  for (int n = 0; s.size() < size; ++n) s += "line " + std::to_string(n) + "\tof text\n";
  s.resize(size);
  return s;
}

// Two bytes a line, so sizes and counts convert directly: the first 100000 bytes hold exactly
// 50000 lines, which ShrinksWhileCounted relies on.
std::string Lines(size_t count) {
  return Repeat("x\n", count);
}

// ftruncate lengthens the empty file without writing data: the bytes read as zeros, and where the
// file system supports holes a 4 GiB file takes next to no disk space. The ASSERT macros return
// from the function they stand in, so this one has to return void.
void Sparse(const std::string& path, int64_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// Single bits, joined with | in the case table. A case with 0 is a path that cannot be loaded, and
// WorkoutScript then gives it the short script.
enum Flags : unsigned {
  kOpens = 1,     // the file loads (otherwise the open prompt comes first)
  kSearch = 4,    // search it (not the sparse giants: a miss reads all of them)
  kHugeLine = 8,  // one line too long to copy: Copy Page is refused with a notice
};

struct HostileCase {
  // Serves three times: as the file's name in the scratch directory, as the base of the test's
  // name, and as the label in failure messages. Characters that are awkward in a path are
  // therefore part of the test.
  const char* name;
  std::function<void(const std::string& path)> make;
  unsigned flags;
};

// What a failing case is called.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

// Pages, jumps, switches views, marks, copies, searches, prints, resizes.
std::string WorkoutScript(unsigned flags) {
  std::string s;
  if (!(flags & kOpens)) {
    // The answer stands first because the prompt comes up before any other line is carried out.
    // The keys and commands after it then run with no document loaded.
    return "answer cancel\nkey PageDown\nkey End\ncommand 117\nkey F9\nkey F5\nkey Home\n";
  }
  // Follows each of the two "command 126" lines, since the notice has to be closed before the
  // script can go on. It is empty for files whose page can be copied, where no box would be
  // waiting for an answer.
  const std::string refused = (flags & kHugeLine) ? "answer ok\n" : "";
  // Marking and copying run twice, before and after command 117 switches from lines to bytes;
  // command 118 switches back. The drag ends at y = -20, above the window, so the button is
  // released outside it. 65535 is the largest position that fits in 16 bits.
  s += "key End\nkey Home\nkey PageDown\nkey PageDown\nvscroll thumbtrack 40000\n"
       "vscroll thumbposition 65535\nvscroll endscroll\nkey PageUp\nkey Up\nkey Down\n"
       "wheel 3\nwheel -2\nhscroll pagedown\nhscroll thumbtrack 500\nkey Right\nkey Left\n"
       "mouse down left 30 30\nmouse move 30 100\nmouse move 30 -20\nmouse up left 30 -20\n"
       "mouse down right 40 40\nmouse up right 40 40\n"
       "key F2\nkey Down\nkey Down\nkey F3\nkey F6\ncommand 126\n" +
       refused + "command 117\nkey PageDown\nkey End\nkey F2\nkey Down\nkey F3\nkey F6\n" +
       "command 126\n" + refused +
       "command 118\nkey Home\n"
       "command 130\nclick 234\nclick 222\nkey PageDown\n";
  // The text fixtures don't contain this string, so the search runs to the end of the file and the
  // last answer closes the box that follows.
  if (flags & kSearch) s += "command 106\nsettext 401 \"QZXJQZXJ\"\nclick 1\nanswer ok\n";
  s += "command 112\nprintdlg ok\ncommand 110\nkey F7\ncommand 109\n"
       "resize 200 100\nresize 604 375\nminimize\nrestore\nmaximize\nkey End\nrestore\n";
  return s;
}

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, WorkoutEndsCleanlyAndLeavesTheFileAsItWas) {
  const HostileCase& c = GetParam();
  ScratchDir dir;
  std::string path = dir.Path(c.name);
  c.make(path);
  // Taken after make and before the viewer starts, so the comparison at the end covers just what
  // the run did, including a rewrite with equal contents, which would still move the time stamp.
  FileStamp before = Stamp(path);

  RunResult run = RunViewer(WorkoutScript(c.flags), {path}, dir.path(), 240);
  EXPECT_FALSE(run.timedOut) << "hang on " << c.name;
  EXPECT_EQ(run.signal, 0) << "crash on " << c.name;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The exit code alone would not show that a line of the workout was turned down, in which case
  // the file would have been tested less than the script suggests.
  EXPECT_TRUE(LinesStartingWith(run.output, "script error").empty()) << run.output;
  EXPECT_EQ(Stamp(path), before) << c.name << " changed";
}

// Many sizes sit on or beside a power of two: 16384 and 32768 bytes with a neighbour on each side,
// and line counts from 65534 to 65537. 1048560 is 65535 times 16, so at sixteen bytes a row the
// one extra byte of rowsplus.bin starts row 65536. The sparse files begin at 2^32 bytes, one more
// than an unsigned 32-bit number can hold.
const HostileCase kHostileCases[] = {
    {"empty.txt", [](const std::string& p) { WriteBytes(p, ""); }, kOpens | kSearch},
    {"one", [](const std::string& p) { WriteBytes(p, "x"); }, kOpens | kSearch},
    {"lf32k", [](const std::string& p) { WriteBytes(p, std::string(32768, '\n')); },
     kOpens | kSearch},
    {"lf1m", [](const std::string& p) { WriteBytes(p, std::string(1 << 20, '\n')); },
     kOpens | kSearch},
    {"line40000", [](const std::string& p) { WriteBytes(p, std::string(40000, 'a')); },
     kOpens | kSearch},
    {"line3m", [](const std::string& p) { WriteBytes(p, std::string(3 << 20, 'b') + "\n"); },
     kOpens | kSearch},
    {"cronly", [](const std::string& p) { WriteBytes(p, Repeat("abc\r", 5000)); },
     kOpens | kSearch},
    {"crlf.txt", [](const std::string& p) { WriteBytes(p, Repeat("some line\r\n", 5000)); },
     kOpens | kSearch},
    {"nul", [](const std::string& p) { WriteBytes(p, std::string(5000, '\0')); }, kOpens | kSearch},
    {"ff", [](const std::string& p) { WriteBytes(p, std::string(5000, '\xff')); },
     kOpens | kSearch},
    {"program", [](const std::string& p) { WriteBytes(p, "MZ" + RandomBytes(3000, 1)); },
     kOpens | kSearch},
    {"s16383", [](const std::string& p) { WriteBytes(p, TextOfSize(16383)); }, kOpens | kSearch},
    {"s16384", [](const std::string& p) { WriteBytes(p, TextOfSize(16384)); }, kOpens | kSearch},
    {"s16385", [](const std::string& p) { WriteBytes(p, TextOfSize(16385)); }, kOpens | kSearch},
    {"s32767", [](const std::string& p) { WriteBytes(p, TextOfSize(32767)); }, kOpens | kSearch},
    {"s32768", [](const std::string& p) { WriteBytes(p, TextOfSize(32768)); }, kOpens | kSearch},
    {"s32769", [](const std::string& p) { WriteBytes(p, TextOfSize(32769)); }, kOpens | kSearch},
    {"s49152", [](const std::string& p) { WriteBytes(p, TextOfSize(49152)); }, kOpens | kSearch},
    {"l65534", [](const std::string& p) { WriteBytes(p, Lines(65534)); }, kOpens | kSearch},
    {"l65535", [](const std::string& p) { WriteBytes(p, Lines(65535)); }, kOpens | kSearch},
    {"l65536", [](const std::string& p) { WriteBytes(p, Lines(65536)); }, kOpens | kSearch},
    {"l65537", [](const std::string& p) { WriteBytes(p, Lines(65537)); }, kOpens | kSearch},
    {"rows.bin", [](const std::string& p) { WriteBytes(p, RandomBytes(1048560, 2)); },
     kOpens | kSearch},
    {"rowsplus.bin", [](const std::string& p) { WriteBytes(p, RandomBytes(1048561, 3)); },
     kOpens | kSearch},
    {"sparse4g", [](const std::string& p) { Sparse(p, int64_t{4} << 30); }, kOpens | kHugeLine},
    {"sparse4g17", [](const std::string& p) { Sparse(p, (int64_t{4} << 30) + 17); },
     kOpens | kHugeLine},
    {"with blanks.txt", [](const std::string& p) { WriteBytes(p, "blank name\n"); },
     kOpens | kSearch},
    {"-leading.txt", [](const std::string& p) { WriteBytes(p, "dash name\n"); }, kOpens | kSearch},
    {"bad\xff\xfe.txt", [](const std::string& p) { WriteBytes(p, "odd name\n"); },
     kOpens | kSearch},
    // A FIFO is read as a pipe: without a writer, an empty spool.
    {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, kOpens},
    {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }, 0},
    {"loop",
     [](const std::string& p) {
       // Each link names the other, so resolving either one fails with ELOOP. A link may be made
       // before its target exists, which is why the first call succeeds.
       ASSERT_EQ(symlink((p + "2").c_str(), p.c_str()), 0);
       ASSERT_EQ(symlink(p.c_str(), (p + "2").c_str()), 0);
     },
     0},
};

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique.
// Replacing the other characters could make two names equal, so the index is added: "empty.txt"
// becomes "empty_txt_0".
std::string CaseName(const ::testing::TestParamInfo<HostileCase>& param) {
  std::string name;
  for (char ch : std::string(param.param.name)) {
    // isalnum is undefined for negative values, and the bytes \xff and \xfe in one of the names
    // are negative where char is signed.
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name + "_" + std::to_string(param.index);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(kHostileCases), CaseName);

// A file that shrinks, grows, is replaced and is removed while it is shown.
TEST(ChangingFile, ShrinkGrowReplaceRemoveWhileShown) {
  ScratchDir dir;
  std::string path = dir.Path("changing.txt");
  WriteBytes(path, TextOfSize(2 << 20));
  // Step holds a plain function pointer, so these lambdas can't capture anything and work from the
  // path they are given. A failed ASSERT leaves only the lambda: the steps still run, but the test
  // is marked as failed.
  auto shrink = [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 100), 0); };
  auto grow = [](const std::string& p) {
    FILE* f = std::fopen(p.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::string more = TextOfSize(1 << 20);
    std::fwrite(more.data(), 1, more.size(), f);
    std::fclose(f);
  };
  // The new file is written beside the old one and renamed over it, so the path changes over in
  // one step to a different file. A descriptor opened earlier still refers to the old contents,
  // unlike after shrink and grow, which alter the same file in place.
  auto replace = [](const std::string& p) {
    WriteBytes(p + ".new", RandomBytes(70000, 4));
    ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
  };
  auto remove = [](const std::string& p) { ASSERT_EQ(std::remove(p.c_str()), 0); };
  // Each change is followed by lines that move and copy, so the view has to cope with positions
  // taken from the earlier contents. After shrink and grow the file has 100 + 1048576 bytes.
  std::vector<Step> steps = {
      {"key End"},
      {"key PageUp"},
      {"key Home", shrink},
      {"key PageDown"},
      {"key End"},
      {"command 126"},
      {"key End", grow},
      {"key PageUp"},
      {"key F2"},
      {"key Down"},
      {"key F3"},
      {"key F6"},
      {"command 117"},
      {"key End", replace},
      {"vscroll thumbtrack 3000"},
      {"command 126"},
      {"key PageDown", remove},
      {"key Home"},
      {"key End"},
      {"command 118"},
      {"key PageUp"},
      {"command 126"},
  };
  RunResult run = RunViewerStreaming(steps, path, dir.path(), 120);
  // No stamp is compared here because the test itself alters the file; what counts is that the run
  // ends normally.
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A file that shrinks while its lines are counted in the background: the count ends where the
// file now ends, and End goes to the last line there.
TEST(ChangingFile, ShrinksWhileCounted) {
  ScratchDir dir;
  const std::string path = dir.Path("counted.txt");
  WriteBytes(path, Lines(1 << 20));
  auto shrink = [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 100000), 0); };
  // The first state line has to report countDone=0, or the file would be shrunk after the count
  // had finished and the test would show nothing. The hold keeps the count unfinished until then.
  const std::vector<Step> steps = {
      {"hold 3"},
      {"state lineCount countDone"},
      {"key PageDown", shrink},
      {"key End"},
      {"state lineCount countDone documentSize topLine"},
      {"screen 0 0"},
  };
  RunResult run = RunViewerStreaming(steps, path, dir.path(), 120);
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output,
            "lineCount=16385\ncountDone=0\n"
            "lineCount=50000\ncountDone=1\ndocumentSize=100000\ntopLine=49999\n"
            "00| x" +
                std::string(74, ' ') + "|\nexit 0\n");
}

// Random keys, mouse actions (outside the window too), scroll codes with any position, wheel
// notches and resizes; afterwards the screen must equal a full repaint at the same top line,
// which a minimize and restore forces.
struct StormCase {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// What a failing case is called.
void PrintTo(const StormCase& c, std::ostream* os) {
  *os << c.name;
}

// A scroll-bar action; only the thumb codes carry a position.
std::string ScrollLine(const char* bar, const std::string& code, int position) {
  std::string s = std::string(bar) + " " + code;
  // rfind with position 0 can match only at the start, so this asks whether the code begins with
  // "thumb". "thumbtrack" with 500 gives "vscroll thumbtrack 500", while "pageup" drops the
  // number.
  if (code.rfind("thumb", 0) == 0) s += " " + std::to_string(position);
  return s + "\n";
}

std::string StormScript(unsigned seed) {
  static const char* kKeys[] = {"PageUp", "PageDown", "Home", "End", "Up", "Down",
                                "Left",   "Right",    "F2",   "F3",  "F5", "F6"};
  static const char* kCodes[] = {"lineup",        "linedown", "pageup", "pagedown", "thumbtrack",
                                 "thumbposition", "top",      "bottom", "endscroll"};
  std::mt19937 rng(seed);
  // Both ends are included: pick(-6, 6) takes the draw modulo 13, giving 0 to 12, and adds -6. The
  // upper bounds used with the tables are their last indexes, so a table that grows or shrinks
  // needs its bound changed too.
  auto pick = [&rng](int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
  };
  std::string s;
  for (int i = 0; i < 80; ++i) {
    switch (pick(0, 7)) {
      case 0:
      case 1:
        s += std::string("key ") + kKeys[pick(0, 11)] + "\n";
        break;
      case 2:
        s += ScrollLine("vscroll", kCodes[pick(0, 8)], pick(0, 65535));
        break;
      case 3:
        s += ScrollLine("hscroll", kCodes[pick(0, 8)], pick(0, 3000));
        break;
      case 4:
        s += "wheel " + std::to_string(pick(-6, 6)) + "\n";
        break;
      // Presses and releases are drawn independently, so a button may stay down through later
      // keys, scrolls and resizes, or be released without a press.
      case 5: {
        static const char* kActions[] = {"down left",  "up left",      "dblclk left",
                                         "down right", "dblclk right", "up right"};
        s += std::string("mouse ") + kActions[pick(0, 5)] + " " + std::to_string(pick(-50, 700)) +
             " " + std::to_string(pick(-80, 500)) + "\n";
        s += "mouse move " + std::to_string(pick(-50, 700)) + " " + std::to_string(pick(-80, 500)) +
             "\n";
        break;
      }
      case 6:
        s += "resize " + std::to_string(pick(40, 800)) + " " + std::to_string(pick(30, 600)) + "\n";
        break;
      default:
        // Minimize is paired with restore so that the following actions don't go to a minimized
        // window; maximize is left in force.
        s += pick(0, 1) ? "minimize\nrestore\n" : "maximize\n";
        break;
    }
  }
  // Releases a left button the storm may have left down and undoes a maximize before the first
  // screen is taken. Nothing but the minimize and restore may stand between the two screens, or
  // they could differ for another reason.
  s += "mouse up left 0 0\nrestore\nscreen\nminimize\nrestore\nscreen\nstate topLine lineCount\n";
  return s;
}

class InputStorm : public ::testing::TestWithParam<StormCase> {};

TEST_P(InputStorm, ScreenEqualsAFullRepaintAfterEveryStorm) {
  ScratchDir dir;
  std::string path = dir.Path(GetParam().name);
  GetParam().make(path);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunResult run = RunViewer(StormScript(seed), {path}, dir.path(), 120);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Every line starts with the empty prefix, so this simply splits the output into lines.
    std::vector<std::string> rows = LinesStartingWith(run.output, "");
    std::vector<std::string> screen;
    for (const auto& r : rows) {
      // Screen rows look like "00| text", with the bar at index 2; the state lines have a letter
      // there.
      if (r.size() > 3 && r[2] == '|') screen.push_back(r);
    }
    ASSERT_EQ(screen.size() % 2, 0u) << run.output;
    // Both screens are taken at one window size and so have equally many rows: the first half is
    // what the storm left, the second the full repaint.
    size_t half = screen.size() / 2;
    for (size_t i = 0; i < half; ++i) {
      EXPECT_EQ(screen[i], screen[half + i]) << "row " << i << "\n" << run.output;
    }
    std::vector<std::string> top = LinesStartingWith(run.output, "topLine=");
    std::vector<std::string> count = LinesStartingWith(run.output, "lineCount=");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(count.size(), 1u);
    long topLine = std::stol(top[0].substr(8));
    long lineCount = std::stol(count[0].substr(10));
    // Lines count from 0, so the top line has to stay below the count; 0 is also accepted when the
    // count is 0.
    EXPECT_TRUE(topLine == 0 || topLine < lineCount) << top[0] << " " << count[0];
  }
}

const StormCase kStormCases[] = {
    {"storm.txt",
     [](const std::string& p) {
       std::string s;
       for (int n = 0; n < 40000; ++n) {
         s += "line " + std::to_string(n) + (n % 7 == 0 ? "\twith a tab" : "") +
              std::string(static_cast<size_t>(n % 90), 'w') + "\n";
       }
       WriteBytes(p, s);
     }},
    {"storm.bin", [](const std::string& p) { WriteBytes(p, RandomBytes(1000000, 5)); }},
};

// Goes by position in kStormCases, so the text case has to stay first, and a third case would need
// a name of its own.
std::string StormName(const ::testing::TestParamInfo<StormCase>& param) {
  return param.index == 0 ? "Text" : "Binary";
}

INSTANTIATE_TEST_SUITE_P(Documents, InputStorm, ::testing::ValuesIn(kStormCases), StormName);

}  // namespace
// A FIFO named as the file whose writer comes later: its lines show as they come, under its
// own name; the spool leaves nothing in TMPDIR and never enters the recent files of the profile.
TEST(PipeAsFile, AFifoIsReadAsItsWriterWrites) {
  ScratchDir dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.Path("tmp"));
  const char* oldTmp = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv; afterwards oldTmp is only
  // compared with null.
  const std::string keptTmp = oldTmp != nullptr ? oldTmp : "";
  // Set before the viewer starts, so that the child inherits it, and before the writer thread
  // exists, since changing the environment isn't safe while other threads may read it.
  setenv("TMPDIR", dir.Path("tmp").c_str(), 1);
  std::thread writer([&] {
    usleep(100000);
    // Not waiting for ever: a reader that has gone leaves the test to fail, not to hang.
    int fd = -1;
    for (int i = 0; i < 500 && fd < 0; ++i) {
      // Without a reader, a non-blocking open of a FIFO for writing fails at once instead of
      // waiting. 500 tries 10 ms apart give the viewer about five seconds to open its end.
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) usleep(10000);
    }
    if (fd < 0) return;
    const std::string text = "alpha\nbeta\n";
    if (::write(fd, text.data(), text.size()) < 0) {
    }
    ::close(fd);
  });
  const RunResult run =
      RunViewer("state lineCount\nscreen 0 1\nstate documentSize\ntitle\ncommand 102\n", {fifo},
                dir.path(), 60);
  // Joined before the first ASSERT below: returning with a joinable thread would terminate the
  // whole test program.
  writer.join();
  if (oldTmp != nullptr) {
    setenv("TMPDIR", keptTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "lineCount=2\n00| alpha" + std::string(70, ' ') + "|\n01| beta" +
                            std::string(71, ' ') + "|\ndocumentSize=11\ntitle \" Quilvane     " +
                            fifo + "    2  Lines \"\nexit 0\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("tmp")));
  EXPECT_EQ(ReadBytes(dir.Path("quilvane.ini")).find("/dev/fd"), std::string::npos)
      << ReadBytes(dir.Path("quilvane.ini"));
}

// Standard input read as the file ("-") is called so wherever the file is named: the title
// in text and in hex, the box of a read that failed; it is no recent file.
TEST(PipeAsFile, StandardInputIsCalledSo) {
  ScratchDir dir;
  // The failure after 6 bytes leaves exactly "alpha\n", hence one line in text. The input's full
  // length is 6 + 5 + 6 = 17 bytes, hex 11, which is what the hex title gives beside the 6 bytes
  // shown.
  const RunResult run = RunViewer(
      "fail read 6\nanswer ok\ntitle\ncommand 117\ntitle\ncommand 118\ntitle\ncommand 102\n", {"-"},
      dir.path(), 60, "alpha\nbeta\ngamma\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(
      run.output,
      "messagebox caption=\"Quilvane\" icon=exclamation buttons=ok text=\"Cannot read the "
      "file\\x0astandard input\\x0a\\x0aInput/output error.\\x0a\\x0aIt is shown as far as "
      "it could be read: 6 bytes.\"\n"
      "title \" Quilvane     standard input    1  Lines  (read error: 6 bytes shown)\"\n"
      "title \" Quilvane     standard input    17 Bytes  [000011 H] (read error: 6 bytes shown)\"\n"
      "title \" Quilvane     standard input    1  Lines  (read error: 6 bytes shown)\"\n"
      "exit 0\n");
  EXPECT_EQ(ReadBytes(dir.Path("quilvane.ini")).find("File1"), std::string::npos)
      << ReadBytes(dir.Path("quilvane.ini"));
}

}  // namespace system_test
