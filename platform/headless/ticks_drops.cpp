// Script lines for time and for the desktop: `tick N` lets every timer elapse N times, the
// program running until idle after each round; `drop PATH ...` drops files on the main window.
#include <cerrno>
#include <cstdlib>

#include "platform/headless/display.h"

namespace platform::headless {

namespace {
constexpr long kMostTicks = 100000;
}  // namespace

bool Display::DoTick(const ScriptLine& line, Answer*) {
  long rounds = 1;
  if (line.words.size() > 2) return Fail(line, "too many words");
  if (line.words.size() == 2) {
    errno = 0;
    char* end = nullptr;
    rounds = std::strtol(line.words[1].c_str(), &end, 10);
    if (line.words[1].empty() || *end != '\0' || errno != 0 || rounds < 1 || rounds > kMostTicks) {
      return Fail(line, "tick needs a count from 1 to " + std::to_string(kMostTicks));
    }
  }
  if (Main(line) == nullptr) return false;
  ticksLeft_ = static_cast<int>(rounds);
  NextTick();
  return true;
}

bool Display::NextTick() {
  if (ticksLeft_ <= 0) return false;
  --ticksLeft_;
  InputTimers();
  return true;
}

bool Display::DoDrop(const ScriptLine& line, Answer*) {
  if (line.words.size() < 2) return Fail(line, "drop needs a path");
  HWND main = Main(line);
  if (main == nullptr) return false;
  const std::vector<std::string> paths(line.words.begin() + 1, line.words.end());
  if (!InputDropFiles(main, paths)) Emit("drop refused");
  return true;
}

}  // namespace platform::headless
