// The main window's cursor messages, a maximized Exit read back by the next start, and the
// clipboard's size limit at its edge.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/filewindow.h"
#include "platform/headless/headless.h"
#include "resources/qvdlg.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Session;

class ShellLimits : public qvtest::ViewerSessionTest {};

TEST_F(ShellLimits, PrivateMessagesShowTheWaitAndTheArrowCursor) {
  Start("");
  HWND window = viewer.shell.mainWindow;
  EXPECT_EQ(SendMessage(window, QVM_WAITCURSOR, 0, 0), 0);
  EXPECT_EQ(session_->Run("cursor"), "cursor wait\n");
  EXPECT_EQ(SendMessage(window, QVM_ARROWCURSOR, 0, 0), 0);
  EXPECT_EQ(session_->Run("cursor"), "cursor arrow\n");
}

TEST_F(ShellLimits, MaximizedExitIsTheNextStartsNormalPlacement) {
  Start("");
  session_->Run("maximize");
  session_->Run("command 102");
  ASSERT_FALSE(IsWindow(viewer.shell.mainWindow));
  session_->Pump();

  NewSession();
  Start("");
  EXPECT_EQ(session_->Run("window"),
            "window x=0 y=0 w=640 h=480 client=616x418 shown normal enabled\n");
}

// Puts a text of our own on the clipboard, as another program would.
void PutOnClipboard(HWND owner, const char* text) {
  const size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

TEST_F(ShellLimits, ClipboardTakesTextsUpToTheLimitAndRefusesOneByteMore) {
  struct Case {
    uint64_t bytes;
    bool copied;
  };
  for (const Case& c : {Case{kMaxClipboardText, true}, Case{kMaxClipboardText + 1, false}}) {
    SCOPED_TRACE(std::to_string(c.bytes));
    CloseViewer();
    NewSession();
    Start(WriteOneLongLine("one.dat", c.bytes));
    ASSERT_EQ(viewer.document.fileLoaded, 1);
    ASSERT_EQ(viewer.document.lineCount, 1);
    PutOnClipboard(viewer.shell.mainWindow, "before");
    viewer.view.mark.markFirst = LineNumber(0);
    viewer.view.mark.markLast = LineNumber(1);
    viewer.view.mark.markValid = 1;
    const std::string report = session_->Run("key F6");
    const bool refused =
        report.find(
            "messagebox caption=\"Quilvane\" icon=exclamation buttons=ok "
            "text=\"The block is too large to copy to the clipboard.\"") != std::string::npos;
    EXPECT_EQ(refused, !c.copied) << report;
    EXPECT_EQ(session_->Run("clipboard"),
              c.copied ? "clipboard " + std::to_string(c.bytes + 1) + " \"x\"\n"
                       : std::string("clipboard 7 \"before\"\n"));
  }
}

// The clipboard's text as the report shows it, read back into bytes.
std::string ClipboardText(Session* session) {
  const std::string report = session->Run("clipboard");
  const size_t open = report.find('"');
  if (open == std::string::npos) return report;
  std::string text;
  for (size_t i = open + 1; i < report.size() && report[i] != '"'; ++i) {
    if (report[i] != '\\') {
      text += report[i];
    } else if (report[i + 1] == 'x') {
      text += static_cast<char>(std::stoi(report.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      text += report[++i];
    }
  }
  return text;
}

// Lines longer than the window: wherever the window stands, a copy starts at the line's first
// byte, also when that byte lies blocks before the window.
TEST_F(ShellLimits, LinesLongerThanTheWindowAreCopiedFromTheirFirstByte) {
  struct Case {
    const char* where;
    int32_t first, last;
  };
  struct Document {
    std::vector<std::string> lines;
    std::vector<Case> cases;
  };
  const Document documents[] = {
      {{"a\n", std::string(40000, 'y') + "\n", "b\n", std::string(70000, 'z') + "\n", "c\n",
        "tail"},
       {{"key Home", 1, 2},
        {"key End", 1, 2},
        {"key End", 0, 6},
        {"key End", 3, 4},
        {"key Home", 3, 5},
        {"key End", 2, 6}}},
      // The first line alone fills more than a block, so the window at the end starts
      // inside it.
      {{std::string(20000, 'w') + "\n", "b\n", std::string(20000, 'v') + "\n", "tail"},
       {{"key End", 0, 1}, {"key End", 0, 4}, {"key Home", 0, 2}, {"key End", 2, 3}}},
  };
  for (const Document& d : documents) {
    std::string text;
    std::vector<size_t> starts;
    for (const std::string& line : d.lines) {
      starts.push_back(text.size());
      text += line;
    }
    starts.push_back(text.size());
    CloseViewer();
    NewSession();
    Start(WriteFile("long.txt", text));
    ASSERT_EQ(viewer.document.lineCount, d.lines.size());
    for (const char* display : {"command 118", "command 117"}) {
      session_->Run(display);
      const bool hex = viewer.view.hexDisplay == 1;
      for (const Case& c : d.cases) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes, " + display + ", " + c.where + ", " +
                     std::to_string(c.first) + ".." + std::to_string(c.last));
        session_->Run(c.where);
        viewer.view.mark.markFirst = LineNumber(c.first);
        viewer.view.mark.markLast = LineNumber(c.last);
        viewer.view.mark.markValid = 1;
        session_->Run("key F6");
        const size_t s = starts[c.first], e = starts[c.last];
        const std::string copied = ClipboardText(session_.get());
        if (!hex) {
          EXPECT_EQ(copied, text.substr(s, e - s));
          continue;
        }
        // Hex rows from the line's first byte, each with its file offset and an LF.
        const size_t rows = (e - s + 15) / 16;
        ASSERT_EQ(copied.size(), rows * 76);
        char offset[8];
        std::snprintf(offset, sizeof offset, "%06zx", s);
        EXPECT_EQ(copied.substr(0, 6), offset);
        std::snprintf(offset, sizeof offset, "%06zx", s + (rows - 1) * 16);
        EXPECT_EQ(copied.substr((rows - 1) * 76, 6), offset);
      }
    }
  }
}

// A command line is one file name; a name longer than a path can be is a failed open with its
// message, never the file its first bytes name. The name that just fits opens.
TEST_F(ShellLimits, ACommandLineLongerThanAPathIsAFailedOpen) {
  const fs::path file = dir_ / "p";
  std::ofstream(file) << "one line\n";
  const std::string path = file.string();
  // Blank path parts make the name as long as the buffer holds; it still names the file.
  const std::string fits = std::string(kPathSize - 1 - path.size(), '/') + path;
  struct Case {
    std::string commandLine;
    bool opens;
  };
  const Case cases[] = {{fits, true}, {fits + ".more", false}, {fits + "x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine.size());
    CloseViewer();
    NewSession();
    ASSERT_NE(StartViewer(viewer, nullptr, nullptr, c.commandLine.c_str(), SW_SHOWNORMAL), nullptr);
    const std::string report = session_->Run("");
    EXPECT_EQ(viewer.document.fileLoaded, c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(report.find("messagebox"), std::string::npos) << report;
      EXPECT_EQ(viewer.document.lineCount, 1);
    } else {
      EXPECT_NE(report.find("messagebox caption=\"Quilvane\" icon=exclamation buttons=ok "
                            "text=\"Cannot open the file\\x0a"),
                std::string::npos)
          << report;
      EXPECT_NE(report.find("File name too long."), std::string::npos) << report;
      EXPECT_EQ(viewer.document.lineCount, 0);
    }
  }
}

}  // namespace
