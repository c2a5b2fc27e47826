// Scroll bars: the two bars of a window and the bar of a scroll-bar control, each a range and
// a position kept inside it.
#include <algorithm>

#include "platform/core/core.h"

namespace platform::core {

// Null stands for a dead window or an unknown bar, and each caller turns it into a zero or a
// no-op.
static platform::ScrollInfo* BarOf(HWND w, int bar) {
  if (!Alive(w)) return nullptr;
  if (bar == SB_CTL) return w->isControl && w->kind == ControlKind::ScrollBar ? &w->hbar : nullptr;
  if (bar == SB_VERT) return &w->vbar;
  if (bar == SB_HORZ) return &w->hbar;
  return nullptr;
}

// std::clamp needs its low bound not above its high one, so an inverted range collapses to its
// minimum: 15 in 0..10 gives 10, anything in 5..0 gives 5.
static int Clamp(const platform::ScrollInfo& s, int position) {
  if (s.minimum <= s.maximum) return std::clamp(position, s.minimum, s.maximum);
  return s.minimum;
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;

int SetScrollPos(HWND w, int bar, int position, BOOL redraw) {
  (void)redraw;
  platform::ScrollInfo* s = BarOf(w, bar);
  if (s == nullptr) return 0;
  const int old = s->position;
  s->position = Clamp(*s, position);
  Notify(w, Change::ScrollBars);
  return old;
}

int GetScrollPos(HWND w, int bar) {
  platform::ScrollInfo* s = BarOf(w, bar);
  return s != nullptr ? s->position : 0;
}

void SetScrollRange(HWND w, int bar, int minimum, int maximum, BOOL redraw) {
  (void)redraw;
  platform::ScrollInfo* s = BarOf(w, bar);
  if (s == nullptr) return;
  s->minimum = minimum;
  s->maximum = maximum;
  // A narrower range pulls the position along: 80 in 0..100 becomes 50 once the range is 0..50.
  s->position = Clamp(*s, s->position);
  Notify(w, Change::ScrollBars);
}

BOOL ShowScrollBar(HWND w, int bar, BOOL show) {
  if (!Alive(w) || w->isControl || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  const DWORD flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  const DWORD style = show ? (w->style | flag) : (w->style & ~flag);
  if (style == w->style) return TRUE;
  w->style = style;
  if (w->state == platform::WindowState::Minimized) {
    Notify(w, Change::ScrollBars);
    return TRUE;
  }
  SetOuter(w, w->outer, true,
           w->state == platform::WindowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
  if (Alive(w)) Notify(w, Change::ScrollBars);
  return TRUE;
}

void GetScrollRange(HWND w, int bar, int* minimum, int* maximum) {
  platform::ScrollInfo* s = BarOf(w, bar);
  // Either pointer may be null; without a bar the ones given receive 0.
  if (minimum != nullptr) *minimum = s != nullptr ? s->minimum : 0;
  if (maximum != nullptr) *maximum = s != nullptr ? s->maximum : 0;
}

int GetScrollTrackPos(HWND w, int bar) {
  platform::ScrollInfo* s = BarOf(w, bar);
  return s != nullptr ? s->trackPosition : 0;
}

namespace platform::core {

// Unlike SetScrollPos, this neither clamps the value to the range nor notifies anyone.
void SetScrollTrackPos(HWND w, int bar, int position) {
  if (platform::ScrollInfo* s = BarOf(w, bar)) s->trackPosition = position;
}

}  // namespace platform::core
