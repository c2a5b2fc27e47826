// GetModuleFileName: the backend's module path, cut to the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
