// Update regions and painting: invalidation with its erase request, validation, synchronous
// UpdateWindow, BeginPaint/EndPaint, and ScrollWindow moving pixels and the pending region.
#include <algorithm>

#include "platform/core/core.h"

namespace platform::core {

// Tracks what each window still has to repaint as a list of client rectangles plus one erase
// request. InvalidateRect adds to the list, ValidateRect cuts from it, and BeginPaint hands it to
// a device context and empties it, which EndPaint later drops. ScrollWindow shifts the pending
// part along with the pixels and invalidates what they uncover. Right and bottom edges lie outside
// a rectangle.
bool Empty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Disjoint input would leave inverted edges, such as left 20 and right 10, so it is turned into
  // the zero rectangle.
  if (Empty(r)) return RECT{};
  return r;
}

static bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Cutting (2,3,6,7) from (0,0,10,10) leaves (0,0,10,3), (0,7,10,10), (0,3,2,7) and (6,3,10,7),
// which do not overlap. Empty rectangles are dropped, so a region cut away whole has no entries
// left, which ValidateRect relies on.
void Subtract(Region& region, const RECT& cut) {
  Region out;
  for (const RECT& r : region) {
    const RECT i = Intersect(r, cut);
    if (Empty(i)) {
      if (!Empty(r)) out.push_back(r);
      continue;
    }
    // Up to four pieces around the cut: above, below, left, right.
    const RECT pieces[] = {{r.left, r.top, r.right, i.top},
                           {r.left, i.bottom, r.right, r.bottom},
                           {r.left, i.top, i.left, i.bottom},
                           {i.right, i.top, r.right, i.bottom}};
    for (const RECT& p : pieces) {
      if (!Empty(p)) out.push_back(p);
    }
  }
  region = std::move(out);
}

RECT Bounds(const Region& region) {
  RECT b{};
  bool any = false;
  for (const RECT& r : region) {
    if (Empty(r)) continue;
    // The first real rectangle seeds the result; starting from the zero one would stretch the
    // bounds to the origin.
    if (!any) {
      b = r;
      any = true;
    } else {
      b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
               std::max(b.bottom, r.bottom)};
    }
  }
  return b;
}

bool RegionEmpty(const Region& region) {
  return std::all_of(region.begin(), region.end(), [](const RECT& r) { return Empty(r); });
}

// Only full containment is merged, so rectangles that partly overlap stay side by side in the
// list.
static void AddRect(HWND w, const RECT& r) {
  for (const RECT& have : w->update) {
    if (Contains(have, r)) return;
  }
  std::erase_if(w->update, [&r](const RECT& have) { return Contains(r, have); });
  w->update.push_back(r);
}

static RECT Shift(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;
using platform::Region;

void InvalidateRect(HWND w, const RECT* rect, BOOL erase) {
  if (!Alive(w) || w->isControl || w->state == platform::WindowState::Minimized) return;
  const RECT client = ClientRectOf(w);
  const RECT r = rect != nullptr ? Intersect(*rect, client) : client;
  if (Empty(r)) return;
  AddRect(w, r);
  // Passing FALSE does not withdraw an erase asked for earlier; that lasts until BeginPaint or
  // until nothing is pending.
  if (erase) w->eraseNeeded = true;
}

void ValidateRect(HWND w, const RECT* rect) {
  if (!Alive(w)) return;
  if (rect == nullptr) {
    w->update.clear();
  } else {
    Subtract(w->update, *rect);
  }
  if (w->update.empty()) w->eraseNeeded = false;
}

void UpdateWindow(HWND w) {
  if (!Alive(w) || !w->shown || RegionEmpty(w->update)) return;
  SendMessage(w, WM_PAINT, 0, 0);
}

HDC BeginPaint(HWND w, PAINTSTRUCT* paint) {
  if (!Alive(w)) return nullptr;
  Region region = w->update;
  const RECT client = ClientRectOf(w);
  // Clipped again because the client area may have shrunk since the rectangles were added.
  for (RECT& r : region) r = Intersect(r, client);
  std::erase_if(region, [](const RECT& r) { return Empty(r); });
  const bool erase = w->eraseNeeded;
  // Cleared before the window draws, so anything invalidated during painting counts as new and is
  // kept for the next paint.
  w->update.clear();
  w->eraseNeeded = false;
  HDC dc = MakeDC(w, region);
  dc->paint = true;
  bool erased = false;
  if (erase && !region.empty()) {
    HBRUSH brush = BackgroundOf(w);
    if (ObjectAlive(brush) && w->surface) {
      w->surface->Fill(Bounds(region), brush->color, region);
      Notify(w, Change::Surface);
      erased = true;
    }
  }
  if (paint != nullptr) {
    paint->hdc = dc;
    paint->fErase = erase && !erased ? TRUE : FALSE;  // TRUE: the window must erase itself
    paint->rcPaint = Bounds(region);
  }
  return dc;
}

void EndPaint(HWND w, const PAINTSTRUCT* paint) {
  (void)w;
  if (paint == nullptr) return;
  HDC dc = paint->hdc;
  if (dc != nullptr && G().dcs.count(dc) != 0) ForgetDc(dc);
}

void ScrollWindow(HWND w, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  if (!Alive(w) || (dx == 0 && dy == 0)) return;
  const RECT client = ClientRectOf(w);
  RECT area = scrollRect != nullptr ? Intersect(*scrollRect, client) : client;
  if (clipRect != nullptr) area = Intersect(area, *clipRect);
  if (Empty(area)) return;
  if (w->surface) {
    w->surface->Scroll(dx, dy, area);
    Notify(w, Change::Surface);
  }
  // What was pending inside the area moves with its pixels.
  Region moved;
  for (const RECT& r : w->update) {
    Region outside{r};
    Subtract(outside, area);
    moved.insert(moved.end(), outside.begin(), outside.end());
    const RECT inside = Intersect(Intersect(r, area), area);
    if (Empty(inside)) continue;
    // Pending parts pushed out of the area are dropped, as their pixels are gone too.
    const RECT shifted = Intersect(Shift(inside, dx, dy), area);
    if (!Empty(shifted)) moved.push_back(shifted);
  }
  // Must come before the strip is invalidated, since this assignment replaces the whole list and
  // would lose it.
  w->update = std::move(moved);
  // The strip the pixels left behind.
  Region uncovered{area};
  // For an area of (0,0,100,100) and dy of -10, kept is (0,0,100,90) and the strip (0,90,100,100).
  // A shift as large as the area keeps nothing, so all of it is invalidated.
  const RECT kept = Intersect(Shift(area, dx, dy), area);
  if (!Empty(kept)) Subtract(uncovered, kept);
  for (const RECT& r : uncovered) InvalidateRect(w, &r, TRUE);
}
