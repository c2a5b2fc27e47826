// The records behind the core's handles and the core's one state record. Only platform/core
// includes this header. Every handle that comes in from outside is checked against the live
// sets here before it is followed, so a stale handle is refused instead of dereferenced.
#pragma once

#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace platform::core {

// The records of one kind behind their handles: a handle is its record's address, valid while
// the record is held here. This is the one owner that frees them.
template <typename Rec>
class Records {
 public:
  class Iterator {
   public:
    using Inner = typename std::map<const Rec*, std::unique_ptr<Rec>>::const_iterator;
    explicit Iterator(Inner inner) : inner_(inner) {}
    Rec* operator*() const { return inner_->second.get(); }
    Iterator& operator++() {
      ++inner_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return inner_ == other.inner_; }

   private:
    Inner inner_;
  };

  // Takes rec over and answers its handle.
  Rec* insert(std::unique_ptr<Rec> rec) {
    Rec* handle = rec.get();
    records_[handle] = std::move(rec);
    return handle;
  }
  size_t count(const Rec* rec) const { return records_.count(rec); }
  // Frees the record (nothing when it is not held).
  void erase(const Rec* rec) { records_.erase(rec); }
  // Hands the record back to the caller, who frees it when done with it.
  std::unique_ptr<Rec> Take(const Rec* rec) {
    auto found = records_.find(rec);
    if (found == records_.end()) return nullptr;
    std::unique_ptr<Rec> owned = std::move(found->second);
    records_.erase(found);
    return owned;
  }
  void clear() { records_.clear(); }
  Iterator begin() const { return Iterator(records_.begin()); }
  Iterator end() const { return Iterator(records_.end()); }

 private:
  std::map<const Rec*, std::unique_ptr<Rec>> records_;
};

// One dialog unit in pixels, both directions. The Qt backend converts on its own when it
// builds its widgets.
inline constexpr int kDialogUnitPixels = 2;

struct ClassRec {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
};

struct MenuItem {
  UINT id = 0;
  std::string text;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  MenuRec* popup = nullptr;
};

}  // namespace platform::core

struct MenuRec {
  std::vector<platform::core::MenuItem> items;
  bool isBar = false;
  WORD token = 0;  // what WM_INITMENUPOPUP carries in its 16-bit wParam
};

struct InstanceRec {
  int unused = 0;
};

struct IconRec {
  const IconResource* resource = nullptr;
};

struct CursorRec {
  bool wait = false;
};

enum class GdiKind { Font, Brush, Pen };

struct GdiObjectRec {
  GdiKind kind = GdiKind::Brush;
  platform::FontKind font = platform::FontKind::Default;
  COLORREF color = 0;
  bool stock = false;
};

struct WindowRec {
  platform::core::ClassRec* cls = nullptr;  // null for dialogs and controls
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  HWND parent = nullptr;  // owner of a top-level window or dialog, parent of a control
  std::vector<HWND> children;
  RECT outer;  // screen pixels; for a control, pixels of its parent's client area
  RECT restoreOuter;
  platform::WindowState state = platform::WindowState::Normal;
  bool shown = false;
  bool enabled = true;
  bool sized = false;  // has had its first WM_SIZE
  bool destroying = false;
  int clientWidth = 0, clientHeight = 0;
  std::unique_ptr<platform::Surface> surface;

  platform::Region update;  // pending paint, client pixels
  bool eraseNeeded = false;

  platform::ScrollInfo vbar, hbar;  // the window's own bars, or the control's (hbar)
  HMENU menu = nullptr;
  bool acceptsFiles = false;  // DragAcceptFiles
  void* data = nullptr;       // GetWindowData

  // Dialogs.
  bool isDialog = false;
  std::string dialogName;
  DLGPROC dialogProc = nullptr;
  bool modal = false;
  bool ended = false;
  int result = 0;

  // Controls.
  bool isControl = false;
  platform::ControlKind kind = platform::ControlKind::Static;
  int id = -1;
  bool checked = false;
  bool modified = false;
  int textLimit = 0;  // 0: none
  bool utf8Text = false;
  std::vector<std::string> items;
  int selection = -1;
  HICON icon = nullptr;
};

struct DeviceContextRec {
  HWND window = nullptr;
  platform::PrinterDevice* printer = nullptr;  // printer contexts own their device
  bool paint = false;
  platform::Region clip;
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  POINT brushOrg;
  ABORTPROC abortProc = nullptr;
  bool docStarted = false;
  int page = 0;
};

namespace platform::core {

struct QueuedMessage {
  MSG msg;
  bool charQueued = false;  // a WM_KEYDOWN whose WM_CHAR the input entry point queued already
  bool routed = false;      // typed input: its window is chosen when it is taken from the queue
  bool charOfKey = false;   // the WM_CHAR of the routed WM_KEYDOWN before it: goes where it went
  UINT modifiers = 0;       // typed input: the KeyModifier bits held with the key
};

struct TimerRec {
  HWND window = nullptr;
  UINT id = 0;
  UINT elapse = 0;
  bool due = false;  // elapsed since its last WM_TIMER was taken
};

struct Core {
  Core() = default;
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  // What is left at the process's end is freed with the records, so nothing shows as leaked;
  // the backend may already be gone, so printer devices stay with it.
  Backend* backend = nullptr;
  const ResourceSet* resources = nullptr;
  std::string profilePath;  // SetProgramProfile
  std::map<std::string, std::unique_ptr<ClassRec>> classes;
  std::vector<HWND> windows;  // every live window in creation order
  Records<WindowRec> live;
  Records<DeviceContextRec> dcs;
  // The last window and DC found live: drawing asks about the same ones over and over. Each
  // is cleared when it leaves its set.
  HWND lastLive = nullptr;
  HDC lastDc = nullptr;
  Records<GdiObjectRec> objects;
  Records<MenuRec> menus;
  std::map<WORD, HMENU> menuTokens;
  WORD nextMenuToken = 0;
  std::map<std::string, platform::PrinterDevice*> chosenPrinters;  // from PrintDlg, by name
  int printersChosen = 0;
  std::deque<QueuedMessage> queue;
  std::deque<QueuedMessage> idleQueue;  // PostIdleMessage: handed out when nothing else waits
  bool quitPosted = false;
  int quitCode = 0;
  DWORD serial = 0;         // time stamp of queued messages
  DWORD lastKeySerial = 0;  // the last WM_KEYDOWN handed out by GetMessage or PeekMessage
  bool lastKeyHadChar = false;
  UINT keyModifiers = 0;  // the KeyModifier bits of the typed input handed out last
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  std::vector<HWND> modalStack;
  HCURSOR cursor = nullptr;
  bool clipboardOpen = false;
  HWND clipboardOwner = nullptr;
  bool programEnded = false;
  int exitCode = 0;
  WPARAM buttons = 0;                              // mouse buttons held, MK_ flags
  std::vector<TimerRec> timers;                    // in the order they were set
  std::map<WORD, std::vector<std::string>> drops;  // dropped files by handle, until DragFinish
  WORD nextDrop = 0;
};

// Inline: it is reached several times for every drawing call.
inline Core& G() {
  static Core core;
  return core;
}
inline Backend* B() {  // the backend, or null before Install
  return G().backend;
}

bool LiveInSet(HWND window);  // the set search behind Alive; remembers what it finds
// Inline, as G() is: every drawing call asks about the same window, and tells the backend.
inline bool Alive(HWND window) {
  return window != nullptr && (window == G().lastLive || LiveInSet(window));
}
inline void Notify(HWND window, Change change) {
  if (Backend* backend = B(); backend != nullptr) backend->Notify(window, change);
}
TEXTMETRIC Metric(FontKind font);
int Sys(int index);

// Geometry.
void ComputeClient(HWND window);
void Decorations(HWND window, int* dx, int* dy);  // outer size less client size
RECT ClientRectOf(HWND window);
bool Empty(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
void Subtract(Region& region, const RECT& cut);
RECT Bounds(const Region& region);
bool RegionEmpty(const Region& region);
void SetOuter(HWND window, const RECT& outer, bool sendSize, WPARAM sizeType);

// Windows.
HWND MakeWindow(ClassRec* cls, WNDPROC proc, const char* text, DWORD style, const RECT& outer,
                HWND parent);
// Calls the window's procedure; an exception that reaches its edge is a fault (ReportFault).
LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Names a procedure and its message for a fault's report.
std::string ProcedureName(HWND window, UINT message);
// Runs call at a procedure's edge: what it throws is reported as a fault at where.
template <typename Call>
auto AtProcedureEdge(const std::string& where, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& e) {
    ReportFault(where, e.what());
  } catch (...) {
    ReportFault(where, "an exception of unknown type");
  }
}
HWND TopLevelOf(HWND window);
bool AcceptsInput(HWND window);  // enabled, and so are its ancestors up to its top-level

// Queue.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool charQueued = false);
// Queues typed input whose window is chosen only when it is taken: the focus then (see
// KeyTarget), never a window that does not accept input; charOfKey: the WM_CHAR of the key
// queued just before, which goes where that key went.
void PostTyped(UINT message, WPARAM wParam, LPARAM lParam, bool charQueued, bool charOfKey,
               UINT modifiers = 0);
// Where keys go now: the focus, else the innermost modal dialog, else the active window.
HWND KeyTarget();
void SetScrollTrackPos(HWND window, int bar, int position);  // for the thumb codes
HWND PendingPaint();
bool Within(HWND window, HWND filter);  // window is filter or one of its controls

// Timers and drops.
bool TakeDueTimer(HWND filter, bool remove, MSG* msg);  // a due timer's WM_TIMER, oldest first
bool AnyTimerDue();
void ForgetWindowTimers(HWND window);  // the window is being destroyed

// Menus.
HMENU BuildMenu(const MenuTemplate* tmpl);
void FreeMenu(HMENU menu);
// A live menu from its handle or from the 16-bit token of WM_INITMENUPOPUP, else null.
HMENU ResolveMenu(HMENU menu);
MenuItem* FindItem(HMENU menu, UINT id, UINT flags, HMENU* owner = nullptr, int* index = nullptr);

// Controls.
// The window procedure of a control of that kind.
WNDPROC ControlProcOf(ControlKind kind);
bool TakesFocus(HWND control);
bool IsButton(ControlKind kind);
// The controls of the group holding control: from the WS_GROUP control at or before it up to
// the next WS_GROUP control.
std::vector<HWND> GroupOf(HWND control);
void NotifyParent(HWND control, WORD code);
void ClickControl(HWND control);
void SetControlText(HWND control, const std::string& text, bool typed);
void SelectItem(HWND control, int index, bool notify);

// Texts passed as tokens in lParam.
const void* TextAddress(LPARAM token);

// Drawing contexts.
HDC MakeDC(HWND window, const Region& clip);
void ForgetDc(HDC dc);  // takes it out of the live set; the caller frees it
// What TextOutW draws of count elements of text: each shown character (U+FFFD for a value that
// is none) and, when cells is not null, the cells each takes, the first never 0.
void LayOutCharacters(const char32_t* text, int count, std::u32string* chars,
                      std::vector<uint8_t>* cells);
HBRUSH BackgroundOf(HWND window);
bool ObjectAlive(HGDIOBJ object);

// Window states.
void Minimize(HWND window);
void Maximize(HWND window);
void Restore(HWND window);
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Reset();

// A modal piece (a dialog, a message box, a common dialog) takes the activation from its
// owner's top-level window while it is up: WM_ACTIVATE inactive as it opens, then active
// (and the active window again) as it closes.
void ModalOpening(HWND ownerTop);
void ModalClosed(HWND ownerTop);

}  // namespace platform::core
