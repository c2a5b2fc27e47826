// GetModuleFileName: the backend's module path, cut to the caller's buffer; WinHelp: the help
// text it finds from the help file's path.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/api.h"
#include "tests/platform/services_support.h"

namespace {

TEST(ServicesModule, AnswersTheModulePathCutToSize) {
  services_test::InstalledBackend installed;
  installed.backend.modulePath = "/opt/tools/VIEW.EXE";
  struct Case {
    int size;
    const char* expected;
  };
  // The path has 19 characters, so 20 is the smallest size that holds it with its terminator. Size
  // 19 leaves 18 characters, and size 1 only the terminator.
  const Case cases[] = {{60, "/opt/tools/VIEW.EXE"},
                        {20, "/opt/tools/VIEW.EXE"},
                        {19, "/opt/tools/VIEW.EX"},
                        {5, "/opt"},
                        {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[64];
    // With no zero byte left in the buffer, the terminator found below must come from the call.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, c.size),
              static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(buffer, c.expected);
  }
  // Size 0 has no room even for a terminator, so nothing may be written.
  char untouched[4] = "abc";
  EXPECT_EQ(GetModuleFileName(nullptr, untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST(ServicesModule, WithoutAModulePathAnswersTheExecutable) {
  services_test::InstalledBackend installed;
  char buffer[4096];
  const int n = GetModuleFileName(nullptr, buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ(buffer[0], '/');
  // Only the program's name is looked for, as its folder depends on the build.
  EXPECT_NE(std::string(buffer).find("platform_tests"), std::string::npos) << buffer;
}

}  // namespace

namespace {

// WinHelp shows the help file named when it exists, else the program's help text as built beside
// the program or as installed under the prefix's share folder, else says the path asked for.
TEST(ServicesHelp, FindsTheHelpTextBuiltOrInstalled) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // made under the scratch folder
    const char* shown;               // relative to it
  };
  const Case cases[] = {
      {"nothing", {}, "prefix/bin/quilvane.hlp"},
      {"the file named", {"prefix/bin/quilvane.hlp"}, "prefix/bin/quilvane.hlp"},
      {"built beside", {"prefix/bin/quilvane-help.txt"}, "prefix/bin/quilvane-help.txt"},
      {"installed", {"prefix/share/quilvane/help.txt"}, "prefix/bin/../share/quilvane/help.txt"},
      {"built beside before installed",
       {"prefix/bin/quilvane-help.txt", "prefix/share/quilvane/help.txt"},
       "prefix/bin/quilvane-help.txt"},
      {"a folder is no help text", {"prefix/bin/quilvane-help.txt/"}, "prefix/bin/quilvane.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_test::ScratchDir dir;
    std::filesystem::create_directories(dir.Path("prefix/bin"));
    for (const std::string file : c.files) {
      if (file.back() == '/') {
        std::filesystem::create_directories(dir.Path(file));
        continue;
      }
      std::filesystem::create_directories(std::filesystem::path(dir.Path(file)).parent_path());
      services_test::WriteBytes(dir.Path(file), "help\n");
    }
    services_test::InstalledBackend installed;
    EXPECT_TRUE(WinHelp(nullptr, dir.Path("prefix/bin/quilvane.hlp").c_str(), HELP_INDEX, 0));
    ASSERT_EQ(installed.backend.helpShown.size(), 1u);
    EXPECT_EQ(installed.backend.helpShown[0], dir.Path(c.shown));
  }
}

}  // namespace
