// The message queue: sent messages call the procedure at once; posted ones wait in one queue
// for the whole program. GetMessage hands out posted messages first, then the quit message,
// then a WM_PAINT for a shown window with something to paint, then input the backend has
// ready, then the messages of background work (PostIdleMessage), and only when there is
// nothing at all does it wait for the backend's input.
#include <algorithm>

#include "platform/core/core.h"

namespace platform::core {

// A message for a queue, stamped with the next serial number.
static QueuedMessage Stamped(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QueuedMessage q;
  q.msg.hwnd = window;
  q.msg.message = message;
  q.msg.wParam = wParam;
  q.msg.lParam = lParam;
  q.msg.time = ++G().serial;
  return q;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool charQueued) {
  QueuedMessage q = Stamped(window, message, wParam, lParam);
  q.charQueued = charQueued;
  G().queue.push_back(q);
}

void PostTyped(UINT message, WPARAM wParam, LPARAM lParam, bool charQueued, bool charOfKey,
               UINT modifiers) {
  Post(nullptr, message, wParam, lParam, charQueued);
  QueuedMessage& q = G().queue.back();
  q.routed = true;
  q.charOfKey = charOfKey;
  q.modifiers = modifiers;
}

// Gives typed input at it its window, with the character of a key; answers false when no
// window takes it now, and then both are gone from the queue.
static bool Route(std::deque<QueuedMessage>::iterator* it) {
  Core& g = G();
  auto& at = *it;
  const auto next = std::next(at);
  const bool withChar = (at->msg.message == WM_KEYDOWN || at->msg.message == WM_SYSKEYDOWN) &&
                        next != g.queue.end() && next->routed && next->charOfKey;
  HWND target = KeyTarget();
  if (!AcceptsInput(target) || !AcceptsInput(TopLevelOf(target))) {
    at = g.queue.erase(at, withChar ? std::next(next) : next);
    return false;
  }
  at->msg.hwnd = target;
  at->routed = false;
  if (withChar) {
    next->msg.hwnd = target;
    next->routed = false;
  }
  return true;
}

static bool Shown(HWND w) {
  for (HWND at = w; at != nullptr; at = at->isControl ? at->parent : nullptr) {
    if (!Alive(at) || !at->shown) return false;
  }
  return true;
}

bool Within(HWND w, HWND filter) {
  for (HWND at = w; at != nullptr; at = Alive(at) && at->isControl ? at->parent : nullptr) {
    if (at == filter) return true;
    if (!Alive(at)) break;
  }
  return false;
}

static HWND PendingPaintFor(HWND filter) {
  for (HWND w : G().windows) {
    if (filter != nullptr && !Within(w, filter)) continue;
    if (w->state != WindowState::Minimized && Shown(w) && !RegionEmpty(w->update)) return w;
  }
  return nullptr;
}

HWND PendingPaint() {
  return PendingPaintFor(nullptr);
}

static bool InRange(UINT message, UINT low, UINT high) {
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

static bool Take(MSG* msg, HWND window, UINT low, UINT high, bool remove) {
  Core& g = G();
  for (auto it = g.queue.begin(); it != g.queue.end(); ++it) {
    while (it != g.queue.end() && it->routed && !Route(&it)) {
    }
    if (it == g.queue.end()) break;
    if (window != nullptr && !Within(it->msg.hwnd, window)) continue;
    if (!InRange(it->msg.message, low, high)) continue;
    *msg = it->msg;
    if (msg->message == WM_KEYDOWN) {
      g.lastKeySerial = msg->time;
      g.lastKeyHadChar = it->charQueued;
    }
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_CHAR ||
        msg->message == WM_SYSCHAR) {
      g.keyModifiers = it->modifiers;
    }
    if (remove) g.queue.erase(it);
    return true;
  }
  if (g.quitPosted) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(g.quitCode);
    if (remove) g.quitPosted = false;
    return true;
  }
  if (InRange(WM_PAINT, low, high)) {
    if (HWND w = PendingPaintFor(window)) {
      // The paint stays pending until the window validates its region.
      *msg = MSG{};
      msg->hwnd = w;
      msg->message = WM_PAINT;
      msg->time = g.serial;
      return true;
    }
  }
  // Timers come after everything else the windows have to do, before background work.
  if (InRange(WM_TIMER, low, high) && TakeDueTimer(window, remove, msg)) return true;
  // Nothing is ready: input that has arrived may make some, and comes before background work.
  if (B() != nullptr && B()->PollInput()) return Take(msg, window, low, high, remove);
  for (auto it = g.idleQueue.begin(); it != g.idleQueue.end(); ++it) {
    if (window != nullptr && !Within(it->msg.hwnd, window)) continue;
    if (!InRange(it->msg.message, low, high)) continue;
    *msg = it->msg;
    if (remove) g.idleQueue.erase(it);
    return true;
  }
  return false;
}

}  // namespace platform::core

using namespace platform::core;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProc(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !Alive(window)) return FALSE;
  Post(window, message, wParam, lParam);
  return TRUE;
}

BOOL PostIdleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !Alive(window)) return FALSE;
  G().idleQueue.push_back(Stamped(window, message, wParam, lParam));
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  for (;;) {
    if (Take(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
    if (B() == nullptr || !B()->WaitForInput()) {
      // No input will ever come: end the loop as a quit would.
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(G().quitCode);
      return 0;
    }
  }
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (msg == nullptr) return FALSE;
  return Take(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// The input entry points queue the WM_CHAR of a key together with its WM_KEYDOWN, so a key
// from them is never translated again; only a WM_KEYDOWN that someone posted by hand gets its
// character here.
BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  Core& g = G();
  if (msg->time == g.lastKeySerial && g.lastKeyHadChar) return TRUE;
  const WPARAM vk = msg->wParam;
  int ch = -1;
  if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_BACK || vk == VK_SPACE) {
    ch = vk;
  } else if (vk >= 'A' && vk <= 'Z') {
    ch = vk - 'A' + 'a';
  } else if (vk >= '0' && vk <= '9') {
    ch = vk;
  }
  if (ch < 0) return FALSE;
  Post(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  G().quitPosted = true;
  G().quitCode = exitCode;
}
