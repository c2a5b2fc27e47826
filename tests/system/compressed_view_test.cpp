// Compressed files through the whole viewer in automation mode: every view of a gzip, xz or
// zstd file (the text at its start, middle and end, a search, a copy, a print, the hex rows)
// reports exactly what the same views of its decompressed copy report; a damaged or cut file
// says where and shows what came before; Show Compressed Bytes shows the file's own bytes.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/system/system_support.h"

namespace system_test {
namespace {

void Shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Log lines, about 6 MB: long enough for checkpoints inside every seekable form, with a needle
// near the end that Find goes to.
std::string LogText() {
  static const char* const kWords[] = {"kernel:", "usb",  "eth0",    "link", "up",   "down",
                                       "error",   "warn", "systemd", "cron", "user", "audit"};
  std::mt19937 random(11);
  std::string text;
  for (int line = 0; text.size() < 6000000; ++line) {
    if (line == 90000) text += "the needle line\n";
    text += std::to_string(line);
    for (int i = 0, n = 3 + static_cast<int>(random() % 10); i < n; ++i) {
      text += ' ';
      text += kWords[random() % std::size(kWords)];
    }
    text += '\n';
  }
  return text;
}

// The views compared: the middle is reached with the thumb, the end with End.
const char* const kViews =
    "state lineCount fileSize lineBreakText hexDisplay characterSet\n"
    "screen\n"
    "vscroll thumbtrack 64000\n"
    "state topLine\n"
    "screen\n"
    "key PageDown\n"
    "key PageUp\n"
    "key PageUp\n"
    "screen\n"
    "command 126\n"
    "clipboard\n"
    "key End\n"
    "screen\n"
    "key PageUp\n"
    "screen 0 2\n"
    "key Home\n"
    "command 106\n"
    "settext 401 \"the needle\"\n"
    "click 1\n"
    "state foundLine topLine\n"
    "screen 0 1\n"
    "command 110\n"
    "printdlg ok\n"
    "printout\n"
    "command 117\n"
    "screen 0 3\n"
    "vscroll thumbtrack 30000\n"
    "screen 0 3\n"
    "key End\n"
    "screen\n";

struct Packed {
  const char* name;     // the compressed file made
  const char* command;  // makes it from "log"
};

const Packed kForms[] = {
    {"log.gz", "gzip -6 -c log > log.gz"},
    {"log.members.gz",
     "head -c 2500000 log | gzip -1 -c > log.members.gz && tail -c +2500001 log | gzip -c >> "
     "log.members.gz"},
    {"log.xz", "xz -0 -T1 -c log > log.xz"},
    {"log.blocks.xz", "xz -0 -T1 --block-size=1MiB -c log > log.blocks.xz"},
    {"log.zst", "zstd -3 -q -c log > log.zst"},
    {"log.frames.zst", "pzstd -p 2 -q -c log > log.frames.zst"},
};

class CompressedViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = LogText();
    lines_ = std::to_string(std::count(text.begin(), text.end(), '\n'));
    WriteBytes(dir_.Path("log"), text);
    plain_ = RunViewer(kViews, {"log"}, dir_.path(), 120);
    ASSERT_EQ(plain_.exitCode, 0) << plain_.output;
  }
  ScratchDir dir_;
  RunResult plain_;
  std::string lines_;  // the log's line count
};

TEST_F(CompressedViewTest, EveryViewEqualsTheDecompressedCopys) {
  for (const Packed& form : kForms) {
    SCOPED_TRACE(form.name);
    Shell("cd " + dir_.path() + " && " + form.command);
    const RunResult run = RunViewer(kViews, {form.name}, dir_.path(), 120);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, plain_.output);
  }
}

// Small compressed files, decoded whole by the first look at them, whether or not the text list
// claims their name, in LF bytes or UTF-16: every view as for the plain copy.
TEST(SmallCompressedTest, ViewsEqualThePlainCopys) {
  std::string lines, utf16 = "\xFF\xFE";
  for (int line = 0; line < 300; ++line) {
    const std::string text = "line " + std::to_string(line) + " caf\xE9\n";
    lines += text;
    for (char c : text) {
      utf16 += c;
      utf16 += '\0';
    }
  }
  struct Case {
    const char* name;
    const std::string* bytes;
  };
  const Case cases[] = {
      {"plain.txt", &lines}, {"plain.dat", &lines}, {"wide.txt", &utf16}, {"wide.dat", &utf16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteBytes(dir.Path(c.name), *c.bytes);
    Shell("cd " + dir.path() + " && gzip -c " + c.name + " > " + c.name + ".gz");
    const char* views = "state lineCount fileSize characterSet\nscreen 0 2\nkey End\nscreen 0 0\n";
    const RunResult plain = RunViewer(views, {c.name}, dir.path(), 60);
    const RunResult packed = RunViewer(views, {std::string(c.name) + ".gz"}, dir.path(), 60);
    EXPECT_NE(plain.output.find("fileSize=" + std::to_string(c.bytes->size())), std::string::npos)
        << plain.output;
    EXPECT_EQ(packed.output, plain.output);
  }
}

TEST_F(CompressedViewTest, TheTitleGivesTheFormatAndTheSize) {
  Shell("cd " + dir_.path() + " && xz -0 -c log > log.xz && gzip -c log > log.gz");
  const std::string size = std::to_string(ReadBytes(dir_.Path("log")).size());
  struct Case {
    const char* name;
    const char* format;
  };
  for (const Case& c : {Case{"log.gz", "gzip"}, Case{"log.xz", "xz"}}) {
    SCOPED_TRACE(c.name);
    // After Open the title names the file; the command line's is the plain caption.
    const RunResult run = RunViewer(std::string("command 101\nopen \"") + c.name + "\"\ntitle\n",
                                    {}, dir_.path(), 60);
    EXPECT_NE(run.output.find(std::string(c.name) + "    " + lines_ + "  Lines  (" + c.format +
                              " compressed, " + size + " bytes)\""),
              std::string::npos)
        << run.output;
  }
}

TEST_F(CompressedViewTest, DamagedOrCutDataSaysWhereAndShowsWhatCameBefore) {
  Shell("cd " + dir_.path() + " && gzip -c log > log.gz && zstd -q -c log > log.zst");
  const std::string gz = ReadBytes(dir_.Path("log.gz"));
  const std::string zst = ReadBytes(dir_.Path("log.zst"));
  std::string damaged = zst;
  for (size_t i = 0; i < 32; ++i) damaged[zst.size() / 2 + i] ^= 0x41;
  WriteBytes(dir_.Path("damaged.zst"), damaged);
  WriteBytes(dir_.Path("cut.gz"), gz.substr(0, gz.size() / 2));
  struct Case {
    const char* name;
    const char* text;  // the start of the message
  };
  const Case cases[] = {
      {"damaged.zst", "The compressed data is damaged at byte "},
      {"cut.gz", "The compressed data ends early, at byte "},
  };
  const std::string firstScreen = LinesStartingWith(plain_.output, "00|").front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again (Reload), the same file fails at the same place: it is not said twice.
    const RunResult run = RunViewer("answer ok\nscreen 0 0\nstate lineCount\nkey Ctrl+R\n",
                                    {c.name}, dir_.path(), 60);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> boxes = LinesStartingWith(run.output, "messagebox ");
    ASSERT_EQ(boxes.size(), 1u) << run.output;
    EXPECT_NE(boxes[0].find(std::string("text=\"") + c.text), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("What comes before it is shown."), std::string::npos);
    // The start is shown as ever, and the document stops short of the whole log.
    EXPECT_NE(run.output.find(firstScreen), std::string::npos);
    const std::vector<std::string> count = LinesStartingWith(run.output, "lineCount=");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_GT(std::stoll(count[0].substr(10)), 1000);
    EXPECT_LT(std::stoll(count[0].substr(10)), std::stoll(lines_));
  }
}

TEST_F(CompressedViewTest, ShowCompressedBytesShowsTheFilesOwnBytes) {
  Shell("cd " + dir_.path() + " && gzip -c log > log.gz");
  const RunResult run = RunViewer(
      "command 144\nmenu 1\nstate hexDisplay fileSize\nscreen 0 0\ncommand 144\nstate hexDisplay "
      "lineCount\nscreen 0 0\n",
      {"log.gz"}, dir_.path(), 60);
  EXPECT_EQ(run.exitCode, 0);
  const std::string size = std::to_string(ReadBytes(dir_.Path("log.gz")).size());
  EXPECT_NE(run.output.find("item 144 \"Show Compressed &Bytes\" enabled checked"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("hexDisplay=1\nfileSize=" + size + "\n00| 000000  1f 8b 08"),
            std::string::npos)
      << run.output;
  // Chosen again, the decompressed text is back, shown as text.
  EXPECT_NE(run.output.find("hexDisplay=0\nlineCount=" + lines_ + "\n" +
                            LinesStartingWith(plain_.output, "00|").front()),
            std::string::npos)
      << run.output;
}

// A file of one xz block is read forward from its start to a place far into it: the title
// shows how far, and Esc there leaves the view where it was; let be, the jump shows the line.
TEST_F(CompressedViewTest, AJumpFarIntoOneBlockStopsOnEsc) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += LogText();
  const std::string lines = std::to_string(std::count(text.begin(), text.end(), '\n'));
  const int64_t middle = std::stoll(lines) / 2;
  WriteBytes(dir_.Path("big"), text);
  Shell("cd " + dir_.path() + " && xz -0 -T1 -c big > big.xz");
  const std::string jump = "vscroll thumbtrack " + std::to_string(middle) + "\n";
  // A held Esc is typed while the jump decompresses (it looks for one every 4 MiB).
  const RunResult run =
      RunViewer("state lineCount\nhold 2\n" + jump + "key Esc\nhold 0\nstate topLine\ncursor\n" +
                    jump + "state topLine\nscreen 0 0\n",
                {"big.xz"}, dir_.path(), 120);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  size_t start = 0;  // of line `middle`
  for (int64_t n = 0; n < middle; ++n) start = text.find('\n', start) + 1;
  const std::string line = text.substr(start, text.find('\n', start) - start);
  EXPECT_NE(run.output.find("topLine=0\ncursor arrow\ntopLine=" + std::to_string(middle) +
                            "\n00| " + line.substr(0, 20)),
            std::string::npos)
      << run.output;
}

// A .gz still being written: its cut tail is the end of what is known, not damage, while
// Follow End watches it; grown whole, it is read again to its end.
std::string* growingRest = nullptr;
void AppendTheRest(const std::string& path) {
  WriteBytes(path, ReadBytes(path) + *growingRest);
}

TEST_F(CompressedViewTest, FollowEndReadsAGrowingGzipOn) {
  Shell("cd " + dir_.path() + " && gzip -c log > whole.gz");
  const std::string gz = ReadBytes(dir_.Path("whole.gz"));
  std::string rest = gz.substr(gz.size() / 2);
  growingRest = &rest;
  const std::string path = dir_.Path("growing.gz");
  WriteBytes(path, gz.substr(0, gz.size() / 2));
  WriteBytes(dir_.Path("quilvane.ini"), "[Quilvane]\nFollowEnd=1\n");
  const std::vector<Step> steps = {
      {"state lineCount"},
      {"tick", AppendTheRest},
      {"state lineCount fileSize"},
      {"screen 0 0"},
  };
  const RunResult run = RunViewerStreaming(steps, path, dir_.path(), 60);
  growingRest = nullptr;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(LinesStartingWith(run.output, "messagebox").size(), 0u) << run.output;
  const std::vector<std::string> counts = LinesStartingWith(run.output, "lineCount=");
  ASSERT_EQ(counts.size(), 2u) << run.output;
  EXPECT_LT(std::stoll(counts[0].substr(10)), std::stoll(lines_));
  EXPECT_EQ(counts[1], "lineCount=" + lines_);
  EXPECT_NE(run.output.find("fileSize=" + std::to_string(ReadBytes(dir_.Path("log")).size())),
            std::string::npos);
}

}  // namespace
}  // namespace system_test
