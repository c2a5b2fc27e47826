// The screen's writes while the program is busy: input is drawn at the next poll, the work's
// own progress at most once a period.
#include "platform/terminal/throttle.h"

#include <gtest/gtest.h>

namespace {

using platform::terminal::RenderThrottle;
using Clock = RenderThrottle::Clock;
using std::chrono::milliseconds;

TEST(RenderThrottle, ProgressWaitsForThePeriodAndInputDoesNot) {
  RenderThrottle throttle;
  const Clock::time_point t0 = Clock::now();
  EXPECT_TRUE(throttle.Due(t0));  // nothing drawn yet
  throttle.Drawn(t0);
  // Polls between steps of the work: nothing asked, so nothing is written until the period ends.
  EXPECT_FALSE(throttle.Due(t0 + milliseconds(1)));
  EXPECT_FALSE(throttle.Due(t0 + RenderThrottle::kBusyPeriod - milliseconds(1)));
  EXPECT_TRUE(throttle.Due(t0 + RenderThrottle::kBusyPeriod));
  // A key taken meanwhile is drawn at the next poll, and only once.
  throttle.Drawn(t0 + milliseconds(300));
  throttle.Asked();
  EXPECT_TRUE(throttle.Due(t0 + milliseconds(301)));
  throttle.Drawn(t0 + milliseconds(301));
  EXPECT_FALSE(throttle.Due(t0 + milliseconds(302)));
}

}  // namespace
