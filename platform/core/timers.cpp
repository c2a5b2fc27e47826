// Timers: SetTimer and KillTimer keep one record per window and id; a timer that elapses
// becomes due, and GetMessage makes its WM_TIMER only when the window has nothing else to do.
// The core keeps no clock: the backend says when a timer has elapsed, and what time it is.
#include <algorithm>
#include <chrono>

#include "platform/core/core.h"

namespace platform::core {
namespace {

// Works on one shared list, G().timers, where each record carries a due flag. InputTimer and
// InputTimers raise the flag, TakeDueTimer turns it into a message, and setting the timer again
// lowers it. Adding, restarting or removing a timer is passed on to the backend, if there is one,
// while raising or lowering the flag alone is not.
void TimersChanged() {
  if (Backend* backend = B(); backend != nullptr) backend->TimersChanged();
}

}  // namespace

// The first due record in list order wins. With remove false the flag stays up, so the next call
// finds the same timer again.
bool TakeDueTimer(HWND filter, bool remove, MSG* msg) {
  for (TimerRec& timer : G().timers) {
    if (!timer.due || !Alive(timer.window)) continue;
    if (filter != nullptr && !Within(timer.window, filter)) continue;
    *msg = MSG{};
    msg->hwnd = timer.window;
    msg->message = WM_TIMER;
    msg->wParam = timer.id;
    msg->time = G().serial;
    if (remove) timer.due = false;
    return true;
  }
  return false;
}

bool AnyTimerDue() {
  const std::vector<TimerRec>& timers = G().timers;
  return std::any_of(timers.begin(), timers.end(),
                     [](const TimerRec& t) { return t.due && Alive(t.window); });
}

void ForgetWindowTimers(HWND window) {
  const size_t removed =
      std::erase_if(G().timers, [window](const TimerRec& t) { return t.window == window; });
  if (removed != 0) TimersChanged();
}

}  // namespace platform::core

using namespace platform::core;

UINT SetTimer(HWND window, UINT id, UINT elapse) {
  if (!Alive(window) || window->destroying || id == 0) return 0;
  std::vector<TimerRec>& timers = G().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [window, id](const TimerRec& t) {
    return t.window == window && t.id == id;
  });
  if (it == timers.end()) {
    timers.push_back(TimerRec{window, id, elapse, false});
  } else {
    // A known id restarts in place: the record keeps its position in the list, and an elapse not
    // yet delivered is dropped.
    it->elapse = elapse;
    it->due = false;
  }
  TimersChanged();
  return id;
}

BOOL KillTimer(HWND window, UINT id) {
  const size_t removed = std::erase_if(
      G().timers, [window, id](const TimerRec& t) { return t.window == window && t.id == id; });
  if (removed == 0) return FALSE;
  TimersChanged();
  return TRUE;
}

namespace platform {

void InputTimer(HWND window, UINT id) {
  // The flag does not count: a timer that elapses three times before it is taken gives one
  // WM_TIMER.
  for (TimerRec& timer : G().timers) {
    if (timer.window == window && timer.id == id && Alive(window)) timer.due = true;
  }
}

void InputTimers() {
  for (TimerRec& timer : G().timers) {
    if (Alive(timer.window)) timer.due = true;
  }
}

std::vector<TimerInfo> GetTimers() {
  std::vector<TimerInfo> out;
  for (const TimerRec& timer : G().timers) {
    if (Alive(timer.window)) out.push_back(TimerInfo{timer.window, timer.id, timer.elapse});
  }
  return out;
}

}  // namespace platform

uint32_t platform::Backend::Milliseconds() {
  // Time runs from the first call, not from the program's start. The 32-bit count wraps to 0 after
  // about 49.7 days.
  static const auto start = std::chrono::steady_clock::now();
  const auto since = std::chrono::steady_clock::now() - start;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DWORD GetTickCount() {
  platform::Backend* backend = platform::CurrentBackend();
  return backend != nullptr ? backend->Milliseconds() : 0;
}
