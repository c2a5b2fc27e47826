// Messages that worker threads post: every one arrives, in each thread's own order, on the
// main thread's queue; one for a window that is gone is dropped; the program is not idle while
// posts wait. Run under ThreadSanitizer too (QV_TSAN).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/platform/core_support.h"
#include "tests/platform/core_window_support.h"

namespace core_test {
namespace {

class CoreThreads : public ShownWindowTest {};

TEST_F(CoreThreads, EveryPostOfEveryWorkerArrivesInItsOrder) {
  constexpr int kThreads = 4, kEach = 500;
  BeginBackgroundWork();
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) PostMessage(w, WM_USER, static_cast<WPARAM>(t), i);
    });
  }
  std::vector<int> next(kThreads, 0);
  int got = 0;
  while (got < kThreads * kEach) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) {
      ASSERT_TRUE(platform::BackgroundWorkPending());
      platform::AwaitWorkerPost();
      continue;
    }
    ASSERT_EQ(msg.hwnd, w);
    ASSERT_LT(msg.wParam, static_cast<WPARAM>(kThreads));
    EXPECT_EQ(msg.lParam, next[msg.wParam]++);
    ++got;
  }
  for (std::thread& t : workers) t.join();
  EXPECT_TRUE(platform::BackgroundWorkPending());
  EndBackgroundWork();
  EXPECT_FALSE(platform::BackgroundWorkPending());
  EXPECT_TRUE(platform::IsIdle());
}

TEST_F(CoreThreads, APostWaitingMakesTheProgramBusyAndOneForAGoneWindowIsDropped) {
  HWND other = MakeTestWindow();
  std::thread([other] { PostMessage(other, WM_USER, 1, 0); }).join();
  EXPECT_FALSE(platform::IsIdle());
  DestroyWindow(other);
  std::thread([this] { PostMessage(w, WM_USER, 2, 0); }).join();
  std::vector<WPARAM> seen;
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) seen.push_back(msg.wParam);
  EXPECT_EQ(seen, std::vector<WPARAM>{2});
  EXPECT_TRUE(platform::IsIdle());
}

}  // namespace
}  // namespace core_test
