// Window classes and windows: creation and destruction, placement and window states, texts,
// class words and the default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"

namespace platform::core {

// Keeps the window records and takes them through their life. CreateWindow finds the class, has
// MakeWindow enter the record in G().live and G().windows, gives it a client size and a surface,
// and then sends WM_CREATE. Maximize, Restore and MoveWindow change the placement through
// SetOuter, which works out the client area again and sends WM_SIZE. Window procedures run in the
// middle of these steps and may destroy the window, so Alive is asked again after several of them.
// LiveInSet remembers the last handle it found, which has to be forgotten when that record is
// freed.
bool LiveInSet(HWND window) {
  Core& g = G();
  if (g.live.count(window) == 0) return false;
  g.lastLive = window;
  return true;
}

TEXTMETRIC Metric(FontKind font) {
  if (B() != nullptr) return B()->FontMetrics(font);
  return TEXTMETRIC{};
}

int Sys(int index) {
  return B() != nullptr ? B()->SystemMetric(index) : 0;
}

// Width of one edge. The thick kinds are tested first, so a style with both WS_THICKFRAME and
// WS_BORDER gets the thick frame.
static int FrameOf(DWORD style) {
  if ((style & (WS_THICKFRAME | DS_MODALFRAME)) != 0) return Sys(SM_CYFRAME);
  if ((style & (WS_BORDER | WS_DLGFRAME)) != 0) return Sys(SM_CXBORDER);
  return 0;
}

// What the outer size has beyond the client size. With a frame of 4, a caption of 20, a menu of 18
// and a vertical scroll bar of 16, dx is 8 + 16 = 24 and dy is 8 + 20 + 18 = 46, so a 640 by 480
// window has a client area of 616 by 434.
void Decorations(HWND w, int* dx, int* dy) {
  if (w->isControl) {
    *dx = *dy = 0;
    return;
  }
  const int frame = FrameOf(w->style);
  *dx = 2 * frame;
  *dy = 2 * frame;
  // WS_CAPTION covers more than one bit, as in Windows, so the whole mask is compared: a plain
  // border must not count as a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) *dy += Sys(SM_CYCAPTION);
  if (w->menu != nullptr) *dy += Sys(SM_CYMENU);
  if ((w->style & WS_VSCROLL) != 0) *dx += Sys(SM_CXVSCROLL);
  if ((w->style & WS_HSCROLL) != 0) *dy += Sys(SM_CYHSCROLL);
}

void ComputeClient(HWND w) {
  if (w->state == WindowState::Minimized) {
    w->clientWidth = w->clientHeight = 0;
    return;
  }
  int dx = 0, dy = 0;
  Decorations(w, &dx, &dy);
  // An outer rectangle smaller than its decorations gives an empty client area, not a negative
  // one.
  w->clientWidth = std::max(0, w->outer.right - w->outer.left - dx);
  w->clientHeight = std::max(0, w->outer.bottom - w->outer.top - dy);
}

RECT ClientRectOf(HWND w) {
  return RECT{0, 0, w->clientWidth, w->clientHeight};
}

// Climbs only from controls, so a dialog with an owner is its own top level. The climb also stops
// at a control whose parent is gone.
HWND TopLevelOf(HWND w) {
  while (w != nullptr && w->isControl && Alive(w->parent)) w = w->parent;
  return w;
}

// A control needs each window above it enabled, up to and including the first that is not a
// control. The owner of a dialog is not asked, so a dialog works while its owner is disabled.
bool AcceptsInput(HWND w) {
  for (HWND at = w; at != nullptr; at = at->isControl ? at->parent : nullptr) {
    if (!Alive(at) || !at->enabled) return false;
  }
  return true;
}

// A dead window, or one without a procedure, answers 0. An exception does not travel on into the
// core's callers as it is: ReportFault gets it with the name of the window and message.
LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Alive(window) || window->proc == nullptr) return 0;
  WNDPROC proc = window->proc;
  try {
    return proc(window, message, wParam, lParam);
  } catch (const std::exception& e) {
    ReportFault(ProcedureName(window, message), e.what());
  } catch (...) {
    ReportFault(ProcedureName(window, message), "an exception of unknown type");
  }
}

// New size of the client area: the surface follows, and what a screen would repaint becomes
// invalid (all of it when the class redraws on that change, else the uncovered strips).
void SetOuter(HWND w, const RECT& outer, bool sendSize, WPARAM sizeType) {
  // Read before ComputeClient overwrites them; the comparison and the strips below need the old
  // size.
  const int oldW = w->clientWidth, oldH = w->clientHeight;
  w->outer = outer;
  ComputeClient(w);
  const bool changed = oldW != w->clientWidth || oldH != w->clientHeight;
  if (changed && w->state != WindowState::Minimized) {
    if (w->surface) w->surface->Resize(w->clientWidth, w->clientHeight);
    const UINT cs = w->cls != nullptr ? w->cls->style : 0;
    const bool all = ((cs & CS_HREDRAW) != 0 && oldW != w->clientWidth) ||
                     ((cs & CS_VREDRAW) != 0 && oldH != w->clientHeight);
    if (all) {
      InvalidateRect(w, nullptr, TRUE);
    } else {
      // Growing from 100 by 50 to 120 by 60 gives the strips {100,0,120,60} and {0,50,120,60}. On
      // a side that shrinks, the strip is empty and is skipped.
      RECT right{oldW, 0, w->clientWidth, w->clientHeight};
      RECT below{0, oldH, w->clientWidth, w->clientHeight};
      if (!Empty(right)) InvalidateRect(w, &right, TRUE);
      if (!Empty(below)) InvalidateRect(w, &below, TRUE);
    }
    const RECT client = ClientRectOf(w);
    // Areas still waiting to be painted may reach past a client area that has shrunk, so they are
    // cut to it.
    for (RECT& r : w->update) r = Intersect(r, client);
  }
  Notify(w, Change::Shown);
  // An unchanged size is still sent when the window has had no WM_SIZE yet, or when the type
  // itself is news, as with SIZE_MAXIMIZED. The sized mark is set before sending, so a ShowWindow
  // call made by the handler does not send a first size again.
  if (sendSize && (changed || !w->sized || sizeType != SIZE_RESTORED)) {
    w->sized = true;
    SendMessage(w, WM_SIZE, sizeType,
                MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
  }
}

void Minimize(HWND w) {
  if (w->state == WindowState::Minimized) return;
  // Only a normal placement is worth coming back to. A window minimized while maximized keeps the
  // rectangle saved earlier, so Restore brings it to its normal size and not to the full screen.
  if (w->state == WindowState::Normal) w->restoreOuter = w->outer;
  w->state = WindowState::Minimized;
  ComputeClient(w);
  // An icon has no client area, so pending paint work is dropped; Maximize and Restore invalidate
  // the whole window when it comes back.
  w->update.clear();
  w->eraseNeeded = false;
  Notify(w, Change::Shown);
  w->sized = true;
  SendMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
}

void Maximize(HWND w) {
  if (w->state == WindowState::Maximized) return;
  const bool fromIcon = w->state == WindowState::Minimized;
  if (w->state == WindowState::Normal) w->restoreOuter = w->outer;
  w->state = WindowState::Maximized;
  SetOuter(w, RECT{0, 0, Sys(SM_CXSCREEN), Sys(SM_CYSCREEN)}, true, SIZE_MAXIMIZED);
  if (fromIcon) InvalidateRect(w, nullptr, TRUE);
}

void Restore(HWND w) {
  if (w->state == WindowState::Normal) return;
  const bool fromIcon = w->state == WindowState::Minimized;
  w->state = WindowState::Normal;
  SetOuter(w, w->restoreOuter, true, SIZE_RESTORED);
  if (fromIcon) InvalidateRect(w, nullptr, TRUE);
}

HWND MakeWindow(ClassRec* cls, WNDPROC proc, const char* text, DWORD style, const RECT& outer,
                HWND parent) {
  HWND w = G().live.insert(std::make_unique<WindowRec>());
  w->cls = cls;
  w->proc = proc;
  w->text = text != nullptr ? text : "";
  // These bits are not kept in the style: enabled holds the disabled state, and CreateWindow
  // passes the other three to ShowWindow once the window is ready.
  w->style = style & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
  w->enabled = (style & WS_DISABLED) == 0;
  w->parent = parent;
  w->outer = outer;
  w->restoreOuter = outer;
  G().windows.push_back(w);
  // The parent is recorded for any window, but only a WS_CHILD window enters its children list.
  // Owned windows are therefore found by a search through G().windows.
  if (Alive(parent) && (style & WS_CHILD) != 0) parent->children.push_back(w);
  return w;
}

// Puts the core back to its starting state without sending messages or notifying the backend.
// Printers are held by plain pointers, so they are deleted before the lists that hold them are
// cleared.
void Reset() {
  Core& g = G();
  g.windows.clear();
  g.live.clear();
  g.lastLive = nullptr;
  for (HDC dc : g.dcs) delete dc->printer;
  g.dcs.clear();
  g.lastDc = nullptr;
  g.objects.clear();
  g.menus.clear();
  g.menuTokens.clear();
  g.nextMenuToken = 0;
  for (auto& [name, printer] : g.chosenPrinters) delete printer;
  g.chosenPrinters.clear();
  g.printersChosen = 0;
  g.classes.clear();
  g.profilePath.clear();
  g.queue.clear();
  g.timers.clear();
  g.drops.clear();
  g.idleQueue.clear();
  g.quitPosted = false;
  g.quitCode = 0;
  g.focus = g.capture = g.active = nullptr;
  g.modalStack.clear();
  g.cursor = nullptr;
  g.clipboardOpen = false;
  g.clipboardOwner = nullptr;
  g.programEnded = false;
  g.exitCode = 0;
  g.buttons = 0;
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;
using platform::WindowState;

BOOL RegisterClass(const WNDCLASS* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return FALSE;
  auto& classes = G().classes;
  // A second registration under the same name is refused, and the first stays in force.
  if (classes.count(wc->lpszClassName) != 0) return FALSE;
  auto cls = std::make_unique<ClassRec>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  if (wc->lpszMenuName != nullptr) cls->menuName = wc->lpszMenuName;
  // The key is read from cls->name before the assignment takes the pointer, so the name is still
  // there.
  classes[cls->name] = std::move(cls);
  return TRUE;
}

HWND CreateWindow(const char* className, const char* caption, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  (void)instance;
  if (className == nullptr) return nullptr;
  auto found = G().classes.find(className);
  if (found == G().classes.end()) return nullptr;
  ClassRec* cls = found->second.get();
  // A default x also replaces y, whatever the caller gave for it.
  if (x == CW_USEDEFAULT) x = y = 10;
  if (width == CW_USEDEFAULT) {
    // With a 640 by 480 screen, borders of 1, a caption of 20, a frame of 4 and a menu of 18, this
    // gives 640 - 2 - 10 = 628 by 480 - 43 = 437. The height passed in is ignored.
    width = Sys(SM_CXSCREEN) - 2 * Sys(SM_CXBORDER) - 10;
    height = Sys(SM_CYSCREEN) -
             (Sys(SM_CYCAPTION) + Sys(SM_CYFRAME) + Sys(SM_CYMENU) + Sys(SM_CYBORDER));
  }
  HWND w = MakeWindow(cls, cls->proc, caption, style, RECT{x, y, x + width, y + height}, parent);
  w->data = param;
  // A menu passed in wins over the one named by the class. The class menu is built anew for each
  // window, and child windows get none from it.
  if (ResolveMenu(menu) != nullptr) {
    w->menu = ResolveMenu(menu);
  } else if (!cls->menuName.empty() && (style & WS_CHILD) == 0 &&
             platform::Resources() != nullptr) {
    const ResourceSet* res = platform::Resources();
    for (int i = 0; i < res->menuCount; ++i) {
      if (res->menus[i].name != nullptr && cls->menuName == res->menus[i].name) {
        w->menu = BuildMenu(&res->menus[i]);
        break;
      }
    }
  }
  // Size and surface come before WM_CREATE, so the procedure can already ask for the client area.
  ComputeClient(w);
  if (B() != nullptr) {
    w->surface.reset(B()->CreateSurface(w));
    if (w->surface) w->surface->Resize(w->clientWidth, w->clientHeight);
  }
  Notify(w, Change::Created);
  // An answer of -1 refuses the window. The procedure may also have destroyed it and answered
  // something else, which the Alive test below catches.
  if (CallProc(w, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (!Alive(w)) return nullptr;
  // Maximized and minimized windows are shown even without WS_VISIBLE, because ShowWindow marks
  // them shown.
  if ((style & WS_MAXIMIZE) != 0) {
    ShowWindow(w, SW_SHOWMAXIMIZED);
  } else if ((style & WS_MINIMIZE) != 0) {
    ShowWindow(w, SW_SHOWMINIMIZED);
  } else if ((style & WS_VISIBLE) != 0) {
    ShowWindow(w, SW_SHOW);
  }
  return w;
}

BOOL DestroyWindow(HWND w) {
  if (!Alive(w) || w->destroying) return FALSE;
  Core& g = G();
  // Set before any procedure runs: a DestroyWindow call from the WM_DESTROY handler then returns
  // FALSE instead of starting over, and SetTimer gives the window no new timers.
  w->destroying = true;
  const bool wasShown = w->shown;
  w->shown = false;
  if (wasShown) Notify(w, Change::Shown);
  CallProc(w, WM_DESTROY, 0, 0);
  if (w->isDialog && !w->modal && B() != nullptr) B()->DialogClosed(w, w->dialogName, w->result);
  // Children and owned windows go with it.
  std::vector<HWND> dependents;
  // Collected first and destroyed afterwards, since each nested call erases from g.windows and
  // would upset this loop.
  for (HWND other : g.windows) {
    if (other != w && other->parent == w) dependents.push_back(other);
  }
  for (HWND other : dependents) DestroyWindow(other);
  if (!Alive(w)) return TRUE;
  if (g.capture == w) g.capture = nullptr;
  if (g.clipboardOwner == w) g.clipboardOwner = nullptr;
  if (g.focus == w) g.focus = nullptr;
  if (g.active == w) {
    // Activation goes to the top-level window over the parent, unless the parent is itself being
    // destroyed. The focus follows only if no other window holds it.
    g.active = Alive(w->parent) && !w->parent->destroying ? TopLevelOf(w->parent) : nullptr;
    if (g.focus == nullptr && g.active != nullptr) g.focus = g.active;
  }
  // A dialog destroyed without having been ended counts as ended with result 0.
  if (w->isDialog && !w->ended) {
    w->ended = true;
    w->result = 0;
  }
  // Messages still queued for the window go with it, so none is delivered to a dead handle.
  std::erase_if(g.queue, [w](const QueuedMessage& q) { return q.msg.hwnd == w; });
  ForgetWindowTimers(w);
  std::erase_if(g.idleQueue, [w](const QueuedMessage& q) { return q.msg.hwnd == w; });
  Notify(w, Change::Destroyed);
  if (Alive(w->parent)) std::erase(w->parent->children, w);
  std::erase(g.windows, w);
  // From here the handle is no longer live, but the local pointer keeps the memory until return,
  // because w is still compared below and w->menu is read.
  const std::unique_ptr<WindowRec> record = g.live.Take(w);  // freed on return
  if (g.lastLive == w) g.lastLive = nullptr;
  std::erase(g.modalStack, w);
  for (HDC dc : g.dcs) {
    if (dc->window == w) dc->window = nullptr;  // its drawing now goes nowhere
  }
  if (w->menu != nullptr) FreeMenu(w->menu);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  return Alive(window) ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND w, int command) {
  if (!Alive(w)) return FALSE;
  const BOOL wasShown = w->shown ? TRUE : FALSE;
  if (command == SW_HIDE) {
    if (w->shown) {
      w->shown = false;
      Notify(w, Change::Shown);
    }
    return wasShown;
  }
  const bool appearing = !w->shown;
  w->shown = true;
  if (appearing) Notify(w, Change::Shown);
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      Minimize(w);
      break;
    case SW_SHOWMAXIMIZED:
      Maximize(w);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      Restore(w);
      break;
    default:
      break;
  }
  if (!Alive(w)) return wasShown;
  if (!w->sized) {
    // A window created hidden gets its first size when it first shows.
    w->sized = true;
    SendMessage(w, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
  }
  if (appearing && Alive(w)) {
    InvalidateRect(w, nullptr, TRUE);
    if (!w->isControl) {
      G().active = w;
      HWND f = G().focus;
      // A focus already inside this window, on one of its controls for example, is left alone.
      if (f == nullptr || TopLevelOf(f) != w) G().focus = w;
    }
  }
  return wasShown;
}

BOOL MoveWindow(HWND w, int x, int y, int width, int height, BOOL repaint) {
  if (!Alive(w)) return FALSE;
  const RECT outer{x, y, x + width, y + height};
  if (w->state == WindowState::Minimized) {
    // An icon stays an icon: the new rectangle is only kept for Restore, and no WM_SIZE is sent.
    w->restoreOuter = outer;
    return TRUE;
  }
  // Moving a maximized window makes it a normal one with the given rectangle.
  w->state = WindowState::Normal;
  SetOuter(w, outer, true, SIZE_RESTORED);
  if (repaint && Alive(w)) InvalidateRect(w, nullptr, TRUE);
  return TRUE;
}

void GetWindowRect(HWND w, RECT* rect) {
  if (rect == nullptr) return;
  *rect = Alive(w) ? w->outer : RECT{};
}

void GetClientRect(HWND w, RECT* rect) {
  if (rect == nullptr) return;
  *rect = Alive(w) ? ClientRectOf(w) : RECT{};
}

BOOL IsIconic(HWND w) {
  return Alive(w) && w->state == WindowState::Minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND w) {
  return Alive(w) && w->state == WindowState::Maximized ? TRUE : FALSE;
}

void SetWindowText(HWND w, const char* text) {
  if (!Alive(w)) return;
  if (w->isControl) {
    SetControlText(w, text != nullptr ? text : "", false);
    return;
  }
  w->text = text != nullptr ? text : "";
  Notify(w, Change::Text);
}

int GetWindowText(HWND w, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (!Alive(w)) {
    buffer[0] = '\0';
    return 0;
  }
  // One byte is kept for the terminator: with size 5, "window" gives "wind" and the answer 4.
  const int n = std::min<int>(static_cast<int>(w->text.size()), size - 1);
  std::memcpy(buffer, w->text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

LRESULT DefWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Alive(w)) return 0;
  switch (message) {
    case WM_CLOSE:
      // Closing means destroying unless the window's own procedure handles WM_CLOSE, for instance
      // to ask first.
      DestroyWindow(w);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT:
      SetWindowText(w, static_cast<const char*>(TextAddress(lParam)));
      return TRUE;
    case WM_GETTEXT:
      return GetWindowText(w, static_cast<char*>(const_cast<void*>(TextAddress(lParam))),
                           static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    default:
      return 0;
  }
}

void* GetWindowData(HWND w) {
  return Alive(w) ? w->data : nullptr;
}

void SetWindowData(HWND w, void* data) {
  if (Alive(w)) w->data = data;
}

HWND FindWindow(const char* className) {
  if (className == nullptr) return nullptr;
  for (HWND w : G().windows) {
    // Only windows without a parent count, and the one created first wins.
    if (Alive(w) && w->cls != nullptr && w->parent == nullptr && w->cls->name == className) {
      return w;
    }
  }
  return nullptr;
}

HWND GetParent(HWND w) {
  return Alive(w) && Alive(w->parent) ? w->parent : nullptr;
}

uintptr_t GetClassWord(HWND w, int index) {
  if (!Alive(w) || w->cls == nullptr) return 0;
  if (index == GCW_HBRBACKGROUND) return reinterpret_cast<uintptr_t>(w->cls->background);
  return 0;
}

uintptr_t SetClassWord(HWND w, int index, uintptr_t value) {
  if (!Alive(w) || w->cls == nullptr) return 0;
  if (index != GCW_HBRBACKGROUND) return 0;
  const uintptr_t old = reinterpret_cast<uintptr_t>(w->cls->background);
  // The brush belongs to the class, so the change reaches every window of that class. The old
  // value is returned and not freed here.
  w->cls->background = reinterpret_cast<HBRUSH>(value);
  return old;
}
