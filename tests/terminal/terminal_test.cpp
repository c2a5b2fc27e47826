// The whole program in a real terminal (tmux): the pane shows what the in-memory display
// shows for the same input; menus, dialogs, the Open dialog, marking with the mouse and the
// clipboard escape; the terminal given back after Ctrl+C and around Ctrl+Z and fg.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/utf8_text.h"
#include "tests/terminal/tmux_support.h"

namespace {

using terminal_test::Capture;
using terminal_test::Tmux;

constexpr int kColumns = 80, kRows = 24;
// The client area of an 80 x 24 terminal: all but the last column and the top and last rows.
constexpr int kClientColumns = kColumns - 1, kClientRows = kRows - 2;

const std::string kProgram = terminal_test::ProgramUnderTest();

class TerminalSystem : public testing::Test {
 protected:
  void SetUp() override {
    if (!terminal_test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/qvterm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream out(dir_ + "/lines.txt", std::ios::binary);
    for (int i = 0; i < 200; ++i) {
      out << "line " << (i < 10 ? "00" : i < 100 ? "0" : "") << i << ": the quick brown fox";
      if (i % 7 == 0) out << " jumps over the lazy dog and keeps running to the far right edge";
      out << "\n";
    }
    std::filesystem::create_directory(dir_ + "/sub");
    std::ofstream(dir_ + "/sub/second.txt") << "SECOND FILE first line\nits second line\n";
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The viewer under a shell that says how it ended (the pane's own end is not waited for).
  std::string Viewer(const std::string& file) const {
    return "sh -c '" + Bare(file) + "; echo exit=$?; sleep 60'";
  }
  std::string Bare(const std::string& file) const {
    return kProgram + " --terminal " + dir_ + "/" + file;
  }

  // Runs script on the in-memory display with the terminal's client area; answers the report.
  std::string Headless(const std::string& script, const std::string& file) const {
    const std::string path = dir_ + "/script.qvs";
    std::ofstream(path) << "resize " << kClientColumns * 8 << " " << kClientRows * 12 << "\n"
                        << script;
    return Capture(kProgram + " --headless --module " + dir_ + "/q.exe --script " + path + " " +
                   dir_ + "/" + file);
  }

  // The rows of a `screen` report, trailing blanks removed.
  static std::vector<std::string> ScreenRows(const std::string& report) {
    std::vector<std::string> rows;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 4 || line[2] != '|' || line.back() != '|') continue;
      std::string row = line.substr(3, line.size() - 4);
      std::string plain;
      for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '\\') ++i;
        plain += row[i];
      }
      while (!plain.empty() && plain.back() == ' ') plain.pop_back();
      rows.push_back(plain);
    }
    return rows;
  }

  // The client area's rows of the pane, without the scroll bar's column.
  static std::vector<std::string> ClientRows(const std::vector<std::string>& pane) {
    std::vector<std::string> rows;
    for (int r = 1; r <= kClientRows && r < static_cast<int>(pane.size()); ++r) {
      std::string row = pane[static_cast<size_t>(r)];
      // The bar's cell is one character of up to three bytes at the row's end.
      std::u32string wide;
      for (size_t i = 0; i < row.size();) {
        const auto b = static_cast<unsigned char>(row[i]);
        const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
        for (size_t k = 1; k < n && i + k < row.size(); ++k)
          c = (c << 6) | (static_cast<unsigned char>(row[i + k]) & 0x3F);
        wide.push_back(c);
        i += n;
      }
      std::string plain;
      for (size_t c = 0; c < wide.size() && c < static_cast<size_t>(kClientColumns); ++c)
        plain.push_back(wide[c] < 0x80 ? static_cast<char>(wide[c]) : '?');
      while (!plain.empty() && plain.back() == ' ') plain.pop_back();
      rows.push_back(plain);
    }
    return rows;
  }

  // The text of a `clipboard` report, unescaped.
  static std::string Clipboard(const std::string& report) {
    const size_t at = report.find("clipboard ");
    if (at == std::string::npos) return "";
    const size_t quote = report.find('"', at);
    std::string text;
    for (size_t i = quote + 1; i < report.size() && report[i] != '"'; ++i) {
      if (report[i] == '\\' && report[i + 1] == 'x') {
        text += static_cast<char>(std::stoi(report.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else if (report[i] == '\\') {
        text += report[++i];
      } else {
        text += report[i];
      }
    }
    return text;
  }

  // The 256-colour numbers of text and cell colour in effect where text begins on a row of
  // the pane captured with its escapes; -1 for a colour never set.
  static std::pair<int, int> ColoursAt(const std::string& styled, const std::string& text) {
    int fg = -1, bg = -1;
    const size_t end = styled.find(text);
    for (size_t i = 0; i < end && end != std::string::npos; ++i) {
      if (styled.compare(i, 2, "\x1b[") != 0) continue;
      const size_t m = styled.find('m', i);
      std::istringstream in(styled.substr(i + 2, m - i - 2));
      std::vector<int> codes;
      for (std::string code; std::getline(in, code, ';');)
        codes.push_back(code.empty() ? 0 : std::stoi(code));
      for (size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] == 0) fg = bg = -1;
        if ((codes[k] == 38 || codes[k] == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
          (codes[k] == 38 ? fg : bg) = codes[k + 2];
          k += 2;
        }
      }
      i = m;
    }
    return {fg, bg};
  }

  static bool HasMenuBar(const std::vector<std::string>& lines) {
    return !lines.empty() && lines[0].find("File  Options  Mark") != std::string::npos;
  }

  // The viewer on lines.txt is given the mouse reports, then Copy Block (F6); what reaches the
  // terminal's clipboard escape is expected.
  void ExpectCopiedByMouse(const std::vector<std::string>& reports, const std::string& expected) {
    Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    for (const std::string& report : reports) tmux.Bytes(report);
    tmux.Keys({"F6"});
    std::string buffer;
    for (int i = 0; i < 200 && buffer != expected; ++i) {
      buffer = tmux.Buffer();
      if (buffer != expected) usleep(20000);
    }
    EXPECT_EQ(buffer, expected);
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }

  std::string dir_;
};

// An Esc within half a second after a count, a search or a print ended is taken as meant to
// stop it: the Esc that ends the program comes later.
void EscapeAfterWork(Tmux& tmux) {
  usleep(600000);
  tmux.Keys({"Escape"});
}

TEST_F(TerminalSystem, PaneShowsWhatTheInMemoryDisplayShows) {
  struct Case {
    std::vector<std::string> keys;
    std::string script;
  };
  const Case cases[] = {
      {{}, ""},
      {{"PageDown", "Down"}, "key PageDown\nkey Down\n"},
      {{"End", "Up", "Right"}, "key End\nkey Up\nkey Right\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<std::string> expected =
        ScreenRows(Headless(c.script + "screen\n", "lines.txt"));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kClientRows));
    Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    if (!c.keys.empty()) tmux.Keys(c.keys);
    const bool same = tmux.WaitFor(
        [&](const std::vector<std::string>& pane) { return ClientRows(pane) == expected; });
    EXPECT_TRUE(same) << tmux.Screen();
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

TEST_F(TerminalSystem, MenusOpenByF10AndAltMoveAndChoose) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"F10"});
  ASSERT_TRUE(tmux.WaitForText("Open...")) << tmux.Screen();
  tmux.Keys({"Right"});
  ASSERT_TRUE(tmux.WaitForText("Text Display")) << tmux.Screen();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return l.size() > 2 && l[1].find(" line 000") == 0 && l[2].find(" line 001") == 0;
  })) << tmux.Screen();
  // Alt with the mnemonic, then an item's mnemonic: Help, About.
  tmux.Keys({"M-h"});
  ASSERT_TRUE(tmux.WaitForText("About Quilvane...")) << tmux.Screen();
  tmux.Keys({"a"});
  ASSERT_TRUE(tmux.WaitForText("Quilvane, ver5.0")) << tmux.Screen();
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    for (const std::string& s : l)
      if (s.find("ver5.0") != std::string::npos) return false;
    return true;
  })) << tmux.Screen();
  // A grayed item is not chosen: Mark's UnMark before anything is marked.
  tmux.Keys({"M-m"});
  ASSERT_TRUE(tmux.WaitForText("UnMark Block")) << tmux.Screen();
  tmux.Keys({"u"});
  EXPECT_TRUE(tmux.WaitForText("UnMark Block")) << "the popup stays open\n" << tmux.Screen();
  // Under the highlight a grayed item still looks grayed: gray (244) on the selection (18).
  tmux.Keys({"Escape", "M-m", "Down", "Down"});
  std::pair<int, int> colours;
  for (int i = 0; i < 100 && colours.second != 18; ++i) {
    for (const std::string& row : tmux.StyledLines())
      if (row.find("UnMark Block") != std::string::npos) colours = ColoursAt(row, "UnMark");
    if (colours.second != 18) usleep(20000);
  }
  EXPECT_EQ(colours, std::make_pair(244, 18)) << tmux.Screen();
  tmux.Keys({"Escape", "Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// Options' Character Set is a submenu: its item opens it in the popup's place, Left goes back,
// and a set chosen shows the document in it.
TEST_F(TerminalSystem, CharacterSetSubmenuShowsTheDocumentInTheSetChosen) {
  std::ofstream(dir_ + "/latin1.txt", std::ios::binary) << "caf\xE9 cr\xE8me\n";
  Tmux tmux(kColumns, kRows, Viewer("latin1.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-o", "s"});
  ASSERT_TRUE(tmux.WaitForText("Windows-1252")) << tmux.Screen();
  tmux.Keys({"Left"});
  ASSERT_TRUE(tmux.WaitForText("Hex Display")) << tmux.Screen();
  tmux.Keys({"Right"});
  ASSERT_TRUE(tmux.WaitForText("KOI8-R")) << tmux.Screen();
  tmux.Keys({"t"});  // Latin-1
  EXPECT_TRUE(tmux.WaitForText("caf\u00e9 cr\u00e8me")) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// Follow End runs on the program's timer: lines added to the file come into view by
// themselves, with no key pressed.
TEST_F(TerminalSystem, FollowEndShowsLinesAddedToTheFile) {
  std::ofstream(dir_ + "/grow.txt") << "first line\nsecond line\n";
  Tmux tmux(kColumns, kRows, Viewer("grow.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-o"});
  ASSERT_TRUE(tmux.WaitForText("Follow End")) << tmux.Screen();
  tmux.Keys({"f"});
  ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    for (const std::string& s : l)
      if (s.find("Follow End") != std::string::npos) return false;
    return true;
  })) << tmux.Screen();
  std::ofstream(dir_ + "/grow.txt", std::ios::app) << "third line, added later\n";
  EXPECT_TRUE(tmux.WaitForText("third line, added later")) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// While a long file's lines are counted the terminal shows its first page and takes keys: the
// title follows the count and Esc stops it.
TEST_F(TerminalSystem, CountingShowsThePageAndEscStopsIt) {
  // Sparse: its 64 GiB of NUL bytes take seconds to count and no room on the disk.
  std::filesystem::resize_file(
      (std::ofstream(dir_ + "/sparse.txt"), std::filesystem::path(dir_ + "/sparse.txt")),
      std::uintmax_t{64} << 30);
  Tmux tmux(kColumns, kRows, Viewer("sparse.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar, 3000)) << "no page while counting\n" << tmux.Screen();
  const auto title = [&] { return tmux.Format("#{pane_title}"); };
  EXPECT_NE(title().find("counting lines"), std::string::npos) << title();
  tmux.Keys({"Escape"});
  bool stopped = false;
  for (int i = 0; i < 150 && !stopped; ++i) {
    stopped = title().find("count stopped") != std::string::npos;
    if (!stopped) usleep(20000);
  }
  EXPECT_TRUE(stopped) << title();
  EscapeAfterWork(tmux);
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, WheelAndScrollBarClicksScroll) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  const auto topIs = [&](const std::string& line) {
    return tmux.WaitFor([&](const std::vector<std::string>& l) {
      return l.size() > 1 && l[1].find(" " + line) == 0;
    });
  };
  tmux.Bytes("\x1b[<65;10;10M");  // a notch toward the end: three lines
  EXPECT_TRUE(topIs("line 003")) << tmux.Screen();
  tmux.Bytes("\x1b[<0;80;23M\x1b[<0;80;23m");  // the down arrow: one line
  EXPECT_TRUE(topIs("line 004")) << tmux.Screen();
  tmux.Bytes("\x1b[<0;80;2M\x1b[<0;80;2m");  // the up arrow
  EXPECT_TRUE(topIs("line 003")) << tmux.Screen();
  tmux.Bytes("\x1b[<64;10;10M");
  EXPECT_TRUE(topIs("line 000")) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// Cells are wider than the desktop's dialog font: a one-row label whose text its cells cannot
// hold still shows all of it (the Display Mode dialog's title), and the colour dialog's labels
// sit on their bars' rows.
TEST_F(TerminalSystem, DialogLabelsShowWholeAndBesideTheirControls) {
  {
    Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Keys({"M-o", "d"});
    ASSERT_TRUE(tmux.WaitForText("FileType")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitForText("Quilvane Options", 300)) << tmux.Screen();
  }
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-o", "c"});
  ASSERT_TRUE(tmux.WaitForText("Display Color Settings")) << tmux.Screen();
  for (const char* label : {"Red", "Green", "Blue"}) {
    bool beside = false;
    for (const std::string& row : tmux.Lines())
      if (row.find(std::string(label) + " ") != std::string::npos &&
          row.find("\u25c4") != std::string::npos)
        beside = true;
    EXPECT_TRUE(beside) << label << "\n" << tmux.Screen();
  }
}

TEST_F(TerminalSystem, FindDialogTakesTextTabsAndMnemonics) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"F8"});
  ASSERT_TRUE(tmux.WaitForText("Enter Text to find:")) << tmux.Screen();
  // The edit field has the focus and shows the cursor; Tab moves on, Shift+Tab comes back.
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  tmux.Keys({"Tab"});
  EXPECT_TRUE(tmux.WaitFor(
      [&](const std::vector<std::string>&) { return tmux.Format("#{cursor_flag}") == "0"; }));
  tmux.Keys({"BTab"});
  EXPECT_TRUE(tmux.WaitFor(
      [&](const std::vector<std::string>&) { return tmux.Format("#{cursor_flag}") == "1"; }));
  tmux.Type("line 150");
  ASSERT_TRUE(tmux.WaitForText("line 150")) << tmux.Screen();
  // Alt with a mnemonic clicks the check box (and focuses it, as the dialog manager does).
  const bool checked = tmux.WaitForText("[x] Ignore Case", 300);
  tmux.Keys({"M-i"});
  EXPECT_TRUE(tmux.WaitForText(checked ? "[ ] Ignore Case" : "[x] Ignore Case")) << tmux.Screen();
  tmux.Keys({"Enter"});
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    for (size_t r = 1; r < l.size(); ++r)
      if (l[r].find(" line 150:") == 0) return true;
    return false;
  })) << tmux.Screen();
  EscapeAfterWork(tmux);
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, OpenDialogEntersFoldersAndOpensTheFile) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-f", "o"});
  ASSERT_TRUE(tmux.WaitForText("Folder: " + dir_)) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("sub/")) << tmux.Screen();
  tmux.Type("sub");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Folder: " + dir_ + "/sub")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("second.txt")) << tmux.Screen();
  tmux.Keys({"Tab", "Down", "Enter"});
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return l.size() > 1 && l[1].find(" SECOND FILE first line") == 0;
  })) << tmux.Screen();
  // The window's title goes to the terminal's title.
  EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>&) {
    return tmux.Format("#{pane_title}").find("second.txt") != std::string::npos;
  })) << tmux.Format("#{pane_title}");
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, MouseMarksABlockAndCopyReachesTheClipboardEscape) {
  // Press on the third text row, drag to the fifth, release; Copy Block (F6).
  const auto pixel = [](int column, int row, char* out) {
    std::snprintf(out, 32, "%d %d", column * 8 + 4, (row - 1) * 12 + 6);
  };
  char from[32], to[32];
  pixel(4, 3, from);
  pixel(10, 5, to);
  const std::string report = Headless(std::string("mouse down left ") + from + "\nmouse move " +
                                          to + "\nmouse up left " + to + "\nkey F6\nclipboard\n",
                                      "lines.txt");
  const std::string expected = Clipboard(report);
  ASSERT_NE(expected.find("line 002"), std::string::npos) << report;

  ExpectCopiedByMouse({"\x1b[<0;5;4M",    // column 4, row 3 (one-based in the report)
                       "\x1b[<32;11;6M",  // dragged to column 10, row 5
                       "\x1b[<0;11;6m"},
                      expected);
}

TEST_F(TerminalSystem, PrintDialogWritesAPdfFile) {
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-p", "f"});
  ASSERT_TRUE(tmux.WaitForText("PDF file: " + dir_ + "/quilvane.pdf")) << tmux.Screen();
  // The path field: a name of its own.
  tmux.Keys({"Tab"});
  for (int i = 0; i < 12; ++i) tmux.Keys({"BSpace"});
  tmux.Type("out.pdf");
  ASSERT_TRUE(tmux.WaitForText("PDF file: " + dir_ + "/out.pdf")) << tmux.Screen();
  tmux.Keys({"Enter"});
  const std::string pdf = dir_ + "/out.pdf";
  std::string text;
  for (int i = 0; i < 250 && text.find("line 199") == std::string::npos; ++i) {
    usleep(20000);
    text = Capture("pdftotext " + pdf + " - 2>/dev/null");
  }
  EXPECT_NE(text.find("line 000: the quick brown fox"), std::string::npos) << text;
  EXPECT_NE(text.find("line 199: the quick brown fox"), std::string::npos) << text;
  EscapeAfterWork(tmux);
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, ResizingTheTerminalResizesTheWindow) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Resize(50, 12);
  // The bars follow: the down arrow in the last column of the eleventh row, the right arrow at
  // the end of the last row.
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return l.size() == 12 && l[10].size() >= 3 && l[10].substr(l[10].size() - 3) == "▼" &&
           l[11].rfind("◄", 0) == 0 && l[11].substr(l[11].size() - 3) == "►" &&
           l[10].find(" line 009") == 0;
  })) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, AsciiStandsInOutsideAUtf8Locale) {
  Tmux tmux(kColumns, kRows, "env LANG=C LC_ALL=C " + Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return l.size() == kRows && l[1].back() == '^' && l[kRows - 2].back() == 'v' &&
           l[kRows - 1].rfind("<#::", 0) == 0;
  })) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, Utf8DocumentShowsWideCharactersAndMarks) {
  // A byte order mark makes the document UTF-8. The second line takes as many columns as the
  // first: two per wide character, none for the mark.
  const std::string first = "wide \u754C\u4E2D then e\u0301 marked",
                    second = "wide XXXX then e marked";
  // A mark on a control byte goes onto the byte's OEM glyph.
  std::ofstream(dir_ + "/utf8.txt", std::ios::binary) << "\xEF\xBB\xBF" << first << "\n"
                                                      << second << "\n"
                                                      << "\x01\u0301 smile\n"
                                                      << "c1 \xC2\x9B"
                                                         "31m red\n";
  struct Case {
    std::string environment, shown;  // shown: the first line as the pane has it
    std::string third, fourth;
  };
  // Outside UTF-8 a wide character is '?' and a blank and a character shows without marks. A C1
  // control (U+009B, the CSI) is shown, never obeyed.
  const Case cases[] = {
      {"", first, "\u263A\u0301 smile", "c1 \uFFFD31m red"},
      {"env LANG=C LC_ALL=C ", "wide ? ?  then e marked", " smile", "c1 ?31m red"}};
  const auto blanksAfter = [](const std::string& row, size_t from) {
    size_t n = 0;
    while (from + n < row.size() && row[from + n] == ' ') ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    Tmux tmux(kColumns, kRows, c.environment + Viewer("utf8.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
      if (l.size() < 3) return false;
      const size_t at = l[1].find(c.shown);
      return at != std::string::npos && l[2].find(second) == at &&
             blanksAfter(l[1], at + c.shown.size()) == blanksAfter(l[2], at + second.size()) &&
             l.size() > 4 && l[3].find(c.third) != std::string::npos &&
             l[4].find(c.fourth) != std::string::npos;
    })) << tmux.Screen();
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

// In a UTF-8 document the Find field holds UTF-8, as the desktop's does: what is typed beyond
// ASCII (a character the OEM font has, one it lacks) shows in the field and is found.
TEST_F(TerminalSystem, FindInAUtf8DocumentTakesTypedCharacters) {
  std::ofstream(dir_ + "/utf8.txt", std::ios::binary)
      << "\xEF\xBB\xBF"
      << "first line\nsecond na\u00EFve line\nthird \u4E2D\u6587 line\n";
  struct Case {
    std::string typed, found;  // found: the line the search should reach
  };
  for (const Case& c : {Case{"na\u00EFve", "second"}, Case{"\u4E2D\u6587", "third"}}) {
    SCOPED_TRACE(c.typed);
    Tmux tmux(kColumns, kRows, Viewer("utf8.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Keys({"F8"});
    ASSERT_TRUE(tmux.WaitForText("Enter Text to find:")) << tmux.Screen();
    tmux.Type(c.typed);
    EXPECT_TRUE(tmux.WaitForText("\u2502 " + c.typed + " ")) << tmux.Screen();
    tmux.Keys({"Enter"});
    // The found line is shown in the selection's colours (white on black).
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
      for (const std::string& row : tmux.StyledLines())
        if (row.find(c.found) != std::string::npos &&
            ColoursAt(row, c.found) == std::make_pair(231, 16))
          found = true;
      if (!found) usleep(20000);
    }
    EXPECT_TRUE(found) << tmux.Screen();
  }
}

// A wide character in the client area's last column has no room for its right half: it shows
// as a stand-in, and the scroll bar beside it stays as it is.
TEST_F(TerminalSystem, WideCharacterAtTheRightEdgeLeavesTheScrollBar) {
  std::ofstream(dir_ + "/edge.txt", std::ios::binary)
      << "\xEF\xBB\xBF" << std::string(kClientColumns - 2, 'x') << "\u754C\u4E2D\n"
      << std::string(kClientColumns - 3, 'y') << "\u754C\u4E2D\n";
  Tmux tmux(kColumns, kRows, Viewer("edge.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  const std::string x(kClientColumns - 2, 'x'), y(kClientColumns - 3, 'y');
  EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
    return l.size() > 3 && l[1] == " " + x + "?\u25B2" && l[2] == " " + y + "\u754C\u2588";
  })) << tmux.Screen();
}

TEST_F(TerminalSystem, WithoutADisplayATerminalIsChosen) {
  Tmux tmux(kColumns, kRows,
            "sh -c 'env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + kProgram + " " + dir_ +
                "/lines.txt; echo exit=$?; sleep 60'",
            dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

TEST_F(TerminalSystem, WithNeitherADisplayNorATerminalTheProgramSaysSo) {
  std::string out = Capture("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + kProgram +
                            " " + dir_ + "/lines.txt </dev/null 2>&1 >/dev/null; echo exit=$?");
  EXPECT_NE(out.find("--terminal"), std::string::npos) << out;
  EXPECT_NE(out.find("--headless"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
  // --terminal without a terminal says why.
  out = Capture(kProgram + " --terminal x </dev/null 2>&1 >/dev/null; echo exit=$?");
  EXPECT_NE(out.find("--terminal needs a terminal"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
}

TEST_F(TerminalSystem, DoubleClicksMarkAsOnTheInMemoryDisplay) {
  // A left double-click on the third text row, a right one on the eighth, Copy Block.
  const std::string expected =
      Clipboard(Headless("mouse down left 36 30\nmouse up left 36 30\nmouse dblclk left 36 30\n"
                         "mouse up left 36 30\nmouse down right 36 90\nmouse up right 36 90\n"
                         "mouse dblclk right 36 90\nmouse up right 36 90\nkey F6\nclipboard\n",
                         "lines.txt"));
  ASSERT_NE(expected.find("line 002"), std::string::npos) << expected;
  ExpectCopiedByMouse({"\x1b[<0;5;4M\x1b[<0;5;4m\x1b[<0;5;4M\x1b[<0;5;4m",
                       "\x1b[<2;5;9M\x1b[<2;5;9m\x1b[<2;5;9M\x1b[<2;5;9m"},
                      expected);
}

TEST_F(TerminalSystem, CtrlCGivesTheTerminalBack) {
  Tmux tmux(kColumns, kRows,
            "sh -c 'trap : INT; stty -g > before; echo MARKER; " + Bare("lines.txt") +
                "; echo exit=$?; stty -g > after; echo ENDED; sleep 60'",
            dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"C-c"});
  ASSERT_TRUE(tmux.WaitForText("exit=130")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("MARKER")) << "the screen from before is back\n" << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("ENDED")) << tmux.Screen();
  std::ifstream before(dir_ + "/before"), after(dir_ + "/after");
  std::string a, b;
  std::getline(before, a);
  std::getline(after, b);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b) << "the terminal's modes as they were";
  EXPECT_EQ(tmux.Format("#{cursor_flag} #{alternate_on} #{mouse_any_flag}"), "1 0 0");
}

TEST_F(TerminalSystem, ACrashGivesTheTerminalBack) {
  Tmux tmux(kColumns, kRows,
            "sh -c 'echo MARKER; " + Bare("lines.txt") + "; echo exit=$?; sleep 60'", dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  const std::string shell = tmux.Format("#{pane_pid}");
  FILE* pipe = popen(("pgrep -P " + shell).c_str(), "r");
  int viewer = 0;
  ASSERT_EQ(std::fscanf(pipe, "%d", &viewer), 1);
  pclose(pipe);
  ASSERT_EQ(kill(viewer, SIGSEGV), 0);
  ASSERT_TRUE(tmux.WaitForText("exit=139")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("MARKER")) << tmux.Screen();
  EXPECT_EQ(tmux.Format("#{cursor_flag} #{alternate_on} #{mouse_any_flag}"), "1 0 0");
}

TEST_F(TerminalSystem, CtrlZAndFgGiveBackAndTakeAgain) {
  Tmux tmux(kColumns, kRows, "bash --norc --noprofile -i", dir_);
  ASSERT_TRUE(tmux.WaitForText("$")) << tmux.Screen();
  tmux.Type("stty -g > before; " + Bare("lines.txt"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"PageDown"});
  std::string top;
  ASSERT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
    if (l.size() < 2 || l[1].find("line 0") == std::string::npos ||
        l[1].find("line 000") != std::string::npos)
      return false;
    top = l[1];
    return true;
  })) << tmux.Screen();
  tmux.Keys({"C-z"});
  ASSERT_TRUE(tmux.WaitForText("Stopped")) << tmux.Screen();
  EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_any_flag}"), "0 0");
  // The marker is computed, so the typed command line itself never shows it.
  tmux.Type("stty -g > stopped; echo STTY-$((6*7))");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("STTY-42")) << tmux.Screen();
  tmux.Type("fg");
  tmux.Keys({"Enter"});
  // The whole screen again, as it was.
  ASSERT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
    return HasMenuBar(l) && l.size() > 1 && l[1] == top;
  })) << tmux.Screen();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("$ ")) << tmux.Screen();
  tmux.Type("stty -g > after; echo AFTER-$((6*7))");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("AFTER-42")) << tmux.Screen();
  std::string a, s, b;
  std::getline(std::ifstream(dir_ + "/before") >> std::ws, a);
  std::getline(std::ifstream(dir_ + "/stopped") >> std::ws, s);
  std::getline(std::ifstream(dir_ + "/after") >> std::ws, b);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, s);
  EXPECT_EQ(a, b);
}

// The viewer's process under the pane's shell.
int ViewerPid(Tmux& tmux) {
  const std::string shell = tmux.Format("#{pane_pid}");
  FILE* pipe = popen(("pgrep -P " + shell).c_str(), "r");
  int viewer = 0;
  if (std::fscanf(pipe, "%d", &viewer) != 1) viewer = 0;
  pclose(pipe);
  return viewer;
}

// A pipe whose reader went away is no end; every signal that ends the program gives the
// terminal back first.
TEST_F(TerminalSystem, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
  struct Case {
    int sig;
    std::string exit;
  };
  for (const Case& c : {Case{SIGUSR1, "exit=138"}, Case{SIGALRM, "exit=142"},
                        Case{SIGUSR2, "exit=140"}, Case{SIGRTMIN + 2, "exit="}}) {
    SCOPED_TRACE(c.sig);
    Tmux tmux(kColumns, kRows,
              "sh -c 'echo MARKER; " + Bare("lines.txt") + "; echo exit=$?; sleep 60'", dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    const int viewer = ViewerPid(tmux);
    ASSERT_GT(viewer, 0);
    ASSERT_EQ(kill(viewer, SIGPIPE), 0);
    usleep(200000);
    tmux.Keys({"PageDown"});
    EXPECT_TRUE(tmux.WaitForText("line 021")) << "SIGPIPE is no end\n" << tmux.Screen();
    ASSERT_EQ(kill(viewer, c.sig), 0);
    ASSERT_TRUE(tmux.WaitForText(c.exit)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitForText("MARKER")) << tmux.Screen();
    EXPECT_EQ(tmux.Format("#{cursor_flag} #{alternate_on} #{mouse_any_flag}"), "1 0 0");
  }
}

// A file of long lines, so that one page is a large copy.
void WriteLongLines(const std::string& path, int lines, int length) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < lines; ++i)
    out << "long " << i << " " << std::string(static_cast<size_t>(length), 'a' + i % 26) << "\n";
}

// A desktop clipboard tool that ends without reading: the write to it fails, and the copy still
// reaches the terminal's clipboard escape (a page of about 80 KB).
TEST_F(TerminalSystem, AClipboardToolThatEndsAtOnceLeavesTheCopyToTheEscape) {
  WriteLongLines(dir_ + "/long.txt", 40, 3500);
  std::filesystem::create_directory(dir_ + "/bin");
  std::ofstream(dir_ + "/bin/xclip") << "#!/bin/sh\nexit 1\n";
  std::filesystem::permissions(dir_ + "/bin/xclip", std::filesystem::perms::owner_all);
  Tmux tmux(kColumns, kRows,
            "sh -c 'PATH=" + dir_ + "/bin:$PATH DISPLAY=:99 " + Bare("long.txt") +
                "; echo exit=$?; sleep 60'",
            dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-c", "p"});
  std::string buffer;
  for (int i = 0; i < 200 && buffer.size() < 78000; ++i) {
    buffer = tmux.Buffer();
    if (buffer.size() < 78000) usleep(20000);
  }
  EXPECT_EQ(buffer.substr(0, 7), "long 0 ");
  EXPECT_NE(buffer.find("long 20 "), std::string::npos);
  EXPECT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// A copy too large for a clipboard escape is not sent; the user is told why.
TEST_F(TerminalSystem, ACopyTooLargeForTheTerminalsClipboardIsSaidSo) {
  WriteLongLines(dir_ + "/long.txt", 40, 6000);
  Tmux tmux(
      kColumns, kRows,
      "sh -c 'env -u DISPLAY -u WAYLAND_DISPLAY " + Bare("long.txt") + "; echo exit=$?; sleep 60'",
      dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-c", "p"});
  EXPECT_TRUE(tmux.WaitForText("too large for the terminal's clipboard")) << tmux.Screen();
  EXPECT_EQ(tmux.Buffer(), "");
  tmux.Keys({"Enter"});
  EscapeAfterWork(tmux);
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// An escape sequence whose bytes arrive apart (a slow link) is still one key; an Esc alone
// ends the program once the wait for a sequence is over.
TEST_F(TerminalSystem, AnEscapeSequenceArrivingInPiecesIsOneKey) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Bytes("\x1b");
  usleep(120000);
  tmux.Bytes("[6~");  // Page Down
  EXPECT_TRUE(tmux.WaitForText("line 021")) << tmux.Screen();
  EXPECT_FALSE(tmux.WaitForText("exit=", 500)) << tmux.Screen();
  tmux.Bytes("\x1b");
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// Terminals that pad their sequences, that have no alternate screen, that cannot place the
// cursor.
TEST_F(TerminalSystem, PaddedTerminalsDrawWithoutThePadding) {
  const std::vector<std::string> expected = ScreenRows(Headless("screen\n", "lines.txt"));
  for (const std::string term : {"vt100", "vt102", "vt220", "wsvt25"}) {
    SCOPED_TRACE(term);
    Tmux tmux(kColumns, kRows, "env TERM=" + term + " " + Viewer("lines.txt"), dir_);
    EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& pane) {
      return HasMenuBar(pane) && ClientRows(pane) == expected;
    })) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("$<"), std::string::npos) << tmux.Screen();
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

TEST_F(TerminalSystem, WithoutAnAlternateScreenTheLastFrameIsCleared) {
  for (const std::string term : {"linux", "vt100", "ansi"}) {
    SCOPED_TRACE(term);
    Tmux tmux(kColumns, kRows, "env TERM=" + term + " " + Viewer("lines.txt"), dir_);
    ASSERT_TRUE(tmux.WaitForText("line 005")) << tmux.Screen();
    tmux.Keys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("line 005"), std::string::npos) << tmux.Screen();
    EXPECT_EQ(tmux.Lines()[0], "exit=0") << tmux.Screen();
  }
}

TEST_F(TerminalSystem, ATerminalThatCannotPlaceTheCursorIsRefused) {
  const std::string out = Capture("timeout 10 script -qec 'env TERM=dumb timeout 5 " +
                                  Bare("lines.txt") + "; echo exit=$?' /dev/null </dev/null 2>&1");
  EXPECT_NE(out.find("cannot place the cursor"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b["), std::string::npos) << "nothing full-screen is written";
}

// Emoji sequences whose width terminals judge differently: after a Page Down the pane shows
// the in-memory display's cells, nothing left over from the page before.
TEST_F(TerminalSystem, EmojiSequencesLeaveNoStaleCells) {
  {
    std::ofstream out(dir_ + "/emoji.txt", std::ios::binary);
    out << "\xEF\xBB\xBF";
    for (int i = 0; i < kClientRows; ++i) out << std::string(kClientColumns - 1, 'x') << "\n";
    const char* const clusters[] = {"\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                    "\U0001F44D\U0001F3FD", "\u2764\uFE0F", "\U0001F1E9\U0001F1EA",
                                    "e\u0301"};
    for (int i = 0; i < 60; ++i) out << clusters[i % 5] << " item " << i << " end\n";
  }
  // The report's row as the terminal is given it: cells' characters, a wide one's right half
  // nothing, joiners left out.
  const auto asWritten = [](const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
      if (row.compare(i, 2, "\\+") == 0) {
        ++i;
      } else if (row.compare(i, 3, "\\u{") == 0) {
        const size_t end = row.find('}', i);
        std::istringstream in(row.substr(i + 3, end - i - 3));
        for (std::string code; std::getline(in, code, '+');) {
          const auto c = static_cast<char32_t>(std::stoul(code, nullptr, 16));
          if (c != 0x200D) platform::AppendUtf8(&out, c);
        }
        i = end;
      } else {
        out += row[i];
      }
    }
    return out;
  };
  std::vector<std::string> expected;
  for (const std::string& row : ScreenRows(Headless("key PageDown\nscreen\n", "emoji.txt")))
    expected.push_back(asWritten(row));
  ASSERT_NE(expected[1].find("item 0 end"), std::string::npos) << expected[1];
  // The pane's client rows: the scroll bar's character (the last) taken off.
  const auto client = [](const std::vector<std::string>& pane) {
    std::vector<std::string> rows;
    for (int r = 1; r <= kClientRows && r < static_cast<int>(pane.size()); ++r) {
      std::string row = pane[static_cast<size_t>(r)];
      size_t last = row.size();
      while (last > 0 && (static_cast<unsigned char>(row[last - 1]) & 0xC0) == 0x80) --last;
      if (last > 0) --last;
      row.resize(last);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
    }
    return rows;
  };
  for (const std::string term : {"screen-256color", "xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    Tmux tmux(kColumns, kRows, "env TERM=" + term + " " + Viewer("emoji.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Keys({"PageDown"});
    EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& pane) {
      return client(pane) == expected;
    })) << tmux.Screen();
    const std::vector<std::string> pane = tmux.Lines();
    for (int r = 1; r <= kClientRows; ++r) {
      const std::string& row = pane[static_cast<size_t>(r)];
      EXPECT_TRUE(row.size() > 3 && (row.substr(row.size() - 3) == "\u2591" ||
                                     row.substr(row.size() - 3) == "\u2588" ||
                                     row.substr(row.size() - 3) == "\u25B2" ||
                                     row.substr(row.size() - 3) == "\u25BC"))
          << "the bar alone in the last column: " << row;
    }
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

// A display that is named but cannot be reached: the terminal instead, with a note at exit;
// without a terminal, a message and no abort.
TEST_F(TerminalSystem, AnUnreachableDisplayFallsBackToTheTerminal) {
  const std::string unset = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  for (const std::string display :
       {"DISPLAY=:987", "WAYLAND_DISPLAY=wayland-987", "DISPLAY=localhost:987"}) {
    SCOPED_TRACE(display);
    Tmux tmux(kColumns, kRows,
              "sh -c '" + unset + display + " " + kProgram + " " + dir_ +
                  "/lines.txt; echo exit=$?; sleep 60'",
              dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitForText("could not be reached; ran in the terminal")) << tmux.Screen();
    const std::string out = Capture(unset + display + " " + kProgram + " " + dir_ +
                                    "/lines.txt </dev/null 2>&1 >/dev/null; echo exit=$?");
    EXPECT_NE(out.find("cannot be reached"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
  }
}

// Standard input that is a pipe, and a pipe named as the file, are shown as they come, with
// the keys from the terminal.
TEST_F(TerminalSystem, PipesAreShownAsTheyCome) {
  struct Case {
    std::string command, shown;
  };
  const std::string unset = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  const Case cases[] = {
      {"printf \"alpha\\nbeta\\n\" | " + unset + kProgram, "beta"},
      {"printf \"alpha\\nbeta\\n\" | " + kProgram + " --terminal -", "beta"},
      {kProgram + " --terminal <(seq 1000000)", " 22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Tmux tmux(kColumns, kRows, "bash -c '" + c.command + "; echo exit=$?; sleep 60'", dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitForText(c.shown)) << tmux.Screen();
    EscapeAfterWork(tmux);
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
  // A slow writer: its first lines at once, the keys meanwhile, the rest as it comes (Follow
  // End is on while the pipe is open); the whole of a big pipe is counted.
  Tmux tmux(kColumns, kRows,
            "bash -c '(echo first; sleep 3; echo second) | " + kProgram + " --terminal" +
                "; echo exit=$?; sleep 60'",
            dir_);
  ASSERT_TRUE(tmux.WaitForText("first", 2000)) << tmux.Screen();
  tmux.Keys({"M-o"});
  EXPECT_TRUE(tmux.WaitForText("\u221A Follow End", 1000)) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("second")) << tmux.Screen();
  // The pipe has ended: so has Follow End.
  bool followed = true;
  for (int i = 0; i < 30 && followed; ++i) {
    usleep(100000);
    tmux.Keys({"M-o"});
    ASSERT_TRUE(tmux.WaitForText("Follow End", 1000)) << tmux.Screen();
    followed = tmux.Screen().find("\u221A Follow End") != std::string::npos;
    tmux.Keys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
      for (const std::string& row : l)
        if (row.find("Follow End") != std::string::npos) return false;
      return true;
    })) << tmux.Screen();
  }
  EXPECT_FALSE(followed) << tmux.Screen();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();

  Tmux big(kColumns, kRows,
           "bash -c '" + kProgram + " --terminal <(seq 1000000); echo exit=$?; sleep 60'", dir_);
  ASSERT_TRUE(big.WaitFor(HasMenuBar)) << big.Screen();
  big.Keys({"End"});
  EXPECT_TRUE(big.WaitForText(" 1000000 ", 15000)) << big.Screen();
}

// Standard input is called so in the title, in text and in hex, whether it brings a pipe or a
// file; a pipe named as the file keeps the name it was given. Neither is a recent file.
TEST_F(TerminalSystem, StandardInputIsCalledSoAndIsNoRecentFile) {
  struct Case {
    std::string command, name;
  };
  const Case cases[] = {
      {"printf \"alpha\\nbeta\\n\" | " + kProgram + " --terminal -", "standard input"},
      {kProgram + " --terminal < " + dir_ + "/lines.txt", "standard input"},
      {kProgram + " --terminal <(seq 5)", "/dev/fd/"},
  };
  const std::string profile =
      std::filesystem::path(kProgram).parent_path().string() + "/quilvane.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Tmux tmux(kColumns, kRows, "bash -c '" + c.command + "; echo exit=$?; sleep 60'", dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    const auto titled = [&](const char* mode) {
      return tmux.WaitFor([&](const std::vector<std::string>&) {
        const std::string title = tmux.Format("#{pane_title}");
        return title.find(" " + c.name) != std::string::npos &&
               title.find(mode) != std::string::npos &&
               (c.name == "standard input" || title.find("standard input") == std::string::npos);
      });
    };
    EXPECT_TRUE(titled("Lines")) << tmux.Format("#{pane_title}");
    tmux.Keys({"M-o", "h"});
    EXPECT_TRUE(titled("Bytes")) << tmux.Format("#{pane_title}");
    tmux.Keys({"M-o", "t"});
    EXPECT_TRUE(titled("Lines")) << tmux.Format("#{pane_title}");
    tmux.Keys({"M-f"});
    ASSERT_TRUE(tmux.WaitForText("Exit")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("/dev/fd"), std::string::npos) << tmux.Screen();
    tmux.Keys({"Escape"});
    EscapeAfterWork(tmux);
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
    std::ifstream in(profile);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept.find("/dev/fd"), std::string::npos) << kept;
  }
}

// Marking with the mouse: the pane shows the block Copy takes, while dragging down (the press
// line up to the one before the pointer) and at once after the release, either way.
TEST_F(TerminalSystem, TheMarkedBlockShowsAsItIsWhileDraggingAndAfter) {
  // Which of lines 000..009 the pane shows in the selection's colours (white on black).
  const auto highlighted = [](Tmux& tmux) {
    std::string lines;
    for (const std::string& row : tmux.StyledLines()) {
      for (int i = 0; i < 10; ++i) {
        const std::string text = "line 00" + std::to_string(i);
        if (row.find(text) != std::string::npos && ColoursAt(row, text) == std::make_pair(231, 16))
          lines += std::to_string(i);
      }
    }
    return lines;
  };
  const auto waitFor = [&](Tmux& tmux, const std::string& want) {
    std::string got;
    for (int i = 0; i < 150 && got != want; ++i) {
      got = highlighted(tmux);
      if (got != want) usleep(20000);
    }
    return got;
  };
  struct Case {
    std::string press, drag, release, whileDragging, after;
  };
  // Rows one-based in the reports: row 4 is the client's third row, line 002.
  const Case cases[] = {
      {"\x1b[<0;5;4M", "\x1b[<32;5;7M", "\x1b[<0;5;7m", "234", "234"},
      {"\x1b[<0;5;9M", "\x1b[<32;5;6M", "\x1b[<0;5;6m", "", "456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Bytes(c.press);
    tmux.Bytes(c.drag);
    EXPECT_EQ(waitFor(tmux, c.whileDragging), c.whileDragging);
    tmux.Bytes(c.release);
    EXPECT_EQ(waitFor(tmux, c.after), c.after);
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

// The pager's keys in the terminal: j a line, Space a page, $ and Ctrl+Home sideways, q quits.
TEST_F(TerminalSystem, PagerKeysMoveAndQuit) {
  Tmux tmux(kColumns, kRows, Viewer("lines.txt"), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Type("j");
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return l.size() > 1 && l[1].find("line 001") != std::string::npos;
  })) << tmux.Screen();
  tmux.Type(" ");
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return l.size() > 1 && l[1].find("line 022") != std::string::npos;
  })) << tmux.Screen();
  // Line 028 is the page's longest: its end comes to the right edge, beside the bar.
  const auto atTheEdge = [](const std::vector<std::string>& l) {
    for (const std::string& row : l)
      if (row.size() > 3 && row.substr(0, row.size() - 3).ends_with("far right edge")) return true;
    return false;
  };
  tmux.Type("$");
  EXPECT_TRUE(tmux.WaitFor(atTheEdge)) << tmux.Screen();
  tmux.Keys({"C-Home"});
  EXPECT_TRUE(tmux.WaitForText(" line 028: the quick")) << tmux.Screen();
  tmux.Keys({"C-End"});
  EXPECT_TRUE(tmux.WaitFor(atTheEdge)) << tmux.Screen();
  tmux.Type("0q");
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

}  // namespace
