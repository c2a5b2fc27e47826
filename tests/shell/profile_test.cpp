// Closing the viewer: Exit writes placement and extension lists (and nothing else), keeping the
// rest of the profile; a minimized Exit, Esc and Close write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fileaccess/filewindow.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/line_support.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Session;

constexpr const char* kExisting =
    "; kept as it is\n"
    "[Other]\n"
    "XORG=99\n"
    "[Quilvane]\n"
    "TextColor=255\n"
    "TEXEXT=TXT,LOG\n"
    "Extra=kept\n";

class ViewerClose : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer = ViewerState{};
    fileWindow = FileWindow{};
    dir_ = fs::path(::testing::TempDir()) /
           ("qv_close_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    profile_ = dir_ / "quilvane.ini";
    NewSession();
  }
  // A fresh display, where the window class is not yet registered.
  void NewSession() {
    session_.reset();
    session_ = std::make_unique<Session>(&kProgramResources, ReportStateField);
    session_->SetModulePath((dir_ / "quilvane").string());
  }
  void TearDown() override {
    if (viewer.shell.mainWindow != nullptr && IsWindow(viewer.shell.mainWindow)) {
      DestroyWindow(viewer.shell.mainWindow);
      session_->Pump();
    }
    session_.reset();
    fs::remove_all(dir_);
    viewer = ViewerState{};
    fileWindow = FileWindow{};
  }
  void WriteProfile(const std::string& text) { std::ofstream(profile_, std::ios::binary) << text; }
  std::string ReadProfile() {
    std::ifstream in(profile_, std::ios::binary);
    if (!in) return "missing";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Start() {
    ASSERT_NE(StartViewer(nullptr, nullptr, "", SW_SHOWNORMAL), nullptr);
    session_->Pump();
  }
  bool Ended() { return !IsWindow(viewer.shell.mainWindow); }

  fs::path dir_, profile_;
  std::unique_ptr<Session> session_;
};

TEST_F(ViewerClose, ExitWritesTheSixKeysInOrderAndKeepsTheRest) {
  WriteProfile(kExisting);
  Start();
  session_->Run("command 102");
  EXPECT_TRUE(Ended());
  EXPECT_EQ(ReadProfile(),
            "; kept as it is\n"
            "[Other]\n"
            "XORG=99\n"
            "[Quilvane]\n"
            "TextColor=255\n"
            "TEXEXT=TXT,LOG\n"
            "Extra=kept\n"
            "XORG=10\n"
            "YORG=10\n"
            "XSIZE=628\n"
            "YSIZE=437\n"
            "HEXEXT=EXE,OBJ,COM,ZIP,OVL,RES\n");
}

TEST_F(ViewerClose, ExitWhileMaximizedStoresTheMaximizedRectangle) {
  Start();
  session_->Run("maximize");
  session_->Run("command 102");
  EXPECT_TRUE(Ended());
  EXPECT_EQ(ReadProfile(),
            "[Quilvane]\n"
            "XORG=0\n"
            "YORG=0\n"
            "XSIZE=640\n"
            "YSIZE=480\n"
            "TEXEXT=DOC,TXT,ASM,C,BAS,DLG,DEF,H\n"
            "HEXEXT=EXE,OBJ,COM,ZIP,OVL,RES\n");
}

TEST_F(ViewerClose, OtherWaysOfClosingWriteNothing) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"Exit while minimized", {"minimize", "command 102"}},
      {"Esc", {"key Esc"}},
      {"Close", {"close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer = ViewerState{};
    fileWindow = FileWindow{};
    NewSession();
    WriteProfile(kExisting);
    Start();
    for (const char* line : c.lines) session_->Run(line);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(ReadProfile(), kExisting);
  }
}

}  // namespace
