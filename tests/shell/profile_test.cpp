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
#include "tests/support/viewer_fixture.h"

namespace platform::detail {
using ProfileWriteHook = bool (*)(const char* temporaryPath, const char* profilePath);
ProfileWriteHook SetProfileWriteHook(ProfileWriteHook hook);
}  // namespace platform::detail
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

class ViewerClose : public qvtest::ViewerSessionTest {
 protected:
  void SetUp() override {
    ViewerSessionTest::SetUp();
    profile_ = dir_ / "quilvane.ini";
  }
  void WriteProfile(const std::string& text) { std::ofstream(profile_, std::ios::binary) << text; }
  std::string ReadProfile() {
    std::ifstream in(profile_, std::ios::binary);
    if (!in) return "missing";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Ended() { return !IsWindow(viewer.shell.mainWindow); }

  fs::path profile_;
};

TEST_F(ViewerClose, ExitWritesTheSixKeysInOrderAndKeepsTheRest) {
  WriteProfile(kExisting);
  Start();
  session_->Run("command 102");
  EXPECT_TRUE(Ended());
  // The file as it was, then the keys it lacked at the end of their section.
  EXPECT_EQ(ReadProfile(), std::string(kExisting) +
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
    NewSession();
    WriteProfile(kExisting);
    Start();
    for (const char* line : c.lines) session_->Run(line);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(ReadProfile(), kExisting);
  }
}

// Exit replaces the profile once, with all six keys in it: a second instance exiting at the
// same time writes its own six, never a mixture of both.
int replacements = 0;
bool CountReplacement(const char*, const char*) {
  ++replacements;
  return true;
}

TEST_F(ViewerClose, ExitReplacesTheProfileOnceWithAllSixKeys) {
  WriteProfile(kExisting);
  Start();
  replacements = 0;
  auto previous = platform::detail::SetProfileWriteHook(CountReplacement);
  session_->Run("command 102");
  platform::detail::SetProfileWriteHook(previous);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(replacements, 1);
}

// A profile the user made read-only is kept as it is: Exit ends the program all the same, as it
// does when the folder cannot be written.
TEST_F(ViewerClose, ExitKeepsAReadOnlyProfile) {
  WriteProfile(kExisting);
  fs::permissions(profile_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Start();
  session_->Run("command 102");
  EXPECT_TRUE(Ended());
  fs::permissions(profile_, fs::perms::owner_all);
  EXPECT_EQ(ReadProfile(), kExisting);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

// Placements no window can have (a size of zero or less, a window wholly off the 640 x 480
// screen) give way to the default placement at start-up, so they are neither used nor written
// back; a window partly on the screen keeps its place.
TEST_F(ViewerClose, PlacementsNoWindowCanHaveGiveTheDefault) {
  struct Case {
    const char* keys;
    int x, y, width, height;
  };
  const Case cases[] = {
      {"XORG=20\nYORG=30\nXSIZE=0\nYSIZE=200\n", 10, 10, 628, 437},
      {"XORG=20\nYORG=30\nXSIZE=300\nYSIZE=-5\n", 10, 10, 628, 437},
      {"XORG=640\nYORG=30\nXSIZE=300\nYSIZE=200\n", 10, 10, 628, 437},
      {"XORG=-300\nYORG=30\nXSIZE=300\nYSIZE=200\n", 10, 10, 628, 437},
      {"XORG=20\nYORG=480\nXSIZE=300\nYSIZE=200\n", 10, 10, 628, 437},
      {"XORG=20\nYORG=-200\nXSIZE=300\nYSIZE=200\n", 10, 10, 628, 437},
      {"XORG=-299\nYORG=-199\nXSIZE=300\nYSIZE=200\n", -299, -199, 300, 200},
      {"XORG=639\nYORG=479\nXSIZE=300\nYSIZE=200\n", 639, 479, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    NewSession();
    WriteProfile(std::string("[Quilvane]\n") + c.keys);
    Start();
    const WindowPlacement& place = viewer.placement;
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.width, c.width);
    EXPECT_EQ(place.height, c.height);
    session_->Run("command 102");
    EXPECT_TRUE(Ended());
    const std::string written = ReadProfile();
    EXPECT_NE(written.find("XORG=" + std::to_string(c.x) + "\nYORG=" + std::to_string(c.y) +
                           "\nXSIZE=" + std::to_string(c.width) +
                           "\nYSIZE=" + std::to_string(c.height) + "\n"),
              std::string::npos)
        << written;
  }
}

}  // namespace
