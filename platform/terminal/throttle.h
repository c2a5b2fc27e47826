// How often the screen is written while the program is busy (a count, a long search): the
// polls between steps of such work would otherwise compose and write the whole screen each
// time, at the program's pace rather than the terminal's. What the user asked for (a key, a
// click, a resize) is drawn at the next poll; the work's own progress at most every kBusyPeriod.
#pragma once

#include <chrono>

namespace platform::terminal {

class RenderThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kBusyPeriod{250};

  // Whether a poll at now writes the screen.
  bool Due(Clock::time_point now) const {
    return asked_ || !drawn_ || now - lastDrawn_ >= kBusyPeriod;
  }
  // Input was taken: its effect is drawn at once.
  void Asked() { asked_ = true; }
  void Drawn(Clock::time_point now) {
    drawn_ = true;
    asked_ = false;
    lastDrawn_ = now;
  }

 private:
  bool drawn_ = false;
  bool asked_ = false;
  Clock::time_point lastDrawn_{};
};

}  // namespace platform::terminal
