// The windowing layer the viewer is written against: windows and their classes, the message
// queue, painting, drawing contexts and GDI objects, menus, scroll bars, dialogs and their
// controls, message boxes, the common dialogs, the clipboard, the printer, cursors, system
// metrics, help, memory blocks, file calls and the private profile. The semantics of every
// call are the core's (platform/core); a backend supplies only the surface and native pieces.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Scalar types. Messages and wParam are 16 bits, lParam and answers 32 bits.
using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using WPARAM = uint16_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using LONG = int32_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using HFILE = int;          // -1 (HFILE_ERROR) for none

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HFILE HFILE_ERROR = -1;

// Handles are opaque; the core defines the records behind them.
struct WindowRec;
struct DeviceContextRec;
struct GdiObjectRec;
struct MenuRec;
struct IconRec;
struct CursorRec;
struct InstanceRec;
struct GlobalBlockRec;
struct LocalBlockRec;
using HWND = WindowRec*;
using HDC = DeviceContextRec*;
using HGDIOBJ = GdiObjectRec*;
using HFONT = GdiObjectRec*;
using HBRUSH = GdiObjectRec*;
using HPEN = GdiObjectRec*;
using HMENU = MenuRec*;
using HICON = IconRec*;
using HCURSOR = CursorRec*;
using HINSTANCE = InstanceRec*;
using HGLOBAL = GlobalBlockRec*;
using HLOCAL = LocalBlockRec*;

constexpr WORD LOWORD(uint32_t v) {
  return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uint32_t v) {
  return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
  return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
  return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
  return static_cast<BYTE>((c >> 16) & 0xFF);
}

struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
  int x = 0, y = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using ABORTPROC = BOOL (*)(HDC, int);

// ---------------------------------------------------------------------------------------------
// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;  // a key pressed with Alt held
inline constexpr UINT WM_SYSCHAR = 0x0106;     // the character of such a key
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_USER = 0x0400;

// WM_SIZE wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Mouse-message wParam key state.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;    // Shift was held
inline constexpr WPARAM MK_CONTROL = 0x0008;  // Ctrl was held
// The wheel with Ctrl held: wParam MK_CONTROL, lParam the notches, positive toward the user.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;

// A control notifies its dialog with WM_COMMAND: wParam the control's id, LOWORD(lParam) the id
// again, HIWORD(lParam) the notification code. A scroll-bar control sends WM_HSCROLL: wParam the
// code, LOWORD(lParam) the thumb position, HIWORD(lParam) the control's id (a window's own bars
// send 0 there). Positions travel as unsigned 16-bit values.
//
// lParam is 32 bits, too narrow for an address: the messages that carry a text (WM_SETTEXT,
// WM_GETTEXT, CB_ADDSTRING, CB_GETLBTEXT, CB_SELECTSTRING) take a token made by TextParam,
// e.g. SendMessage(combo, CB_ADDSTRING, 0, TextParam("Text Files")). A token stays good for
// the next 256 tokens made, long enough for the message it is sent with.
LPARAM TextParam(const void* text);

// Control messages and notifications.
inline constexpr UINT BM_GETCHECK = WM_USER + 0;       // 0x400
inline constexpr UINT BM_SETCHECK = WM_USER + 1;       // 0x401
inline constexpr UINT EM_GETMODIFY = WM_USER + 8;      // 0x408
inline constexpr UINT EM_SETMODIFY = WM_USER + 9;      // 0x409
inline constexpr UINT EM_LIMITTEXT = WM_USER + 21;     // 0x415
inline constexpr UINT CB_ADDSTRING = WM_USER + 3;      // 0x403
inline constexpr UINT CB_GETCOUNT = WM_USER + 6;       // 0x406
inline constexpr UINT CB_GETCURSEL = WM_USER + 7;      // 0x407
inline constexpr UINT CB_GETLBTEXT = WM_USER + 8;      // 0x408
inline constexpr UINT CB_SELECTSTRING = WM_USER + 13;  // 0x40D
inline constexpr UINT CB_SETCURSEL = WM_USER + 14;     // 0x40E
// wParam 1: the edit field's text is UTF-8 (typed text is encoded so, and the limit never
// cuts a character); 0: OEM bytes, one a character.
inline constexpr UINT EM_SETUTF8 = WM_USER + 0x70;  // 0x470

inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr LRESULT CB_ERR = -1;

// Scroll bars.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINELEFT = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;
inline constexpr WPARAM SB_LINERIGHT = 1;
inline constexpr WPARAM SB_PAGEUP = 2;
inline constexpr WPARAM SB_PAGELEFT = 2;
inline constexpr WPARAM SB_PAGEDOWN = 3;
inline constexpr WPARAM SB_PAGERIGHT = 3;
inline constexpr WPARAM SB_THUMBPOSITION = 4;
inline constexpr WPARAM SB_THUMBTRACK = 5;
inline constexpr WPARAM SB_TOP = 6;
inline constexpr WPARAM SB_BOTTOM = 7;
inline constexpr WPARAM SB_ENDSCROLL = 8;

// Virtual keys.
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_F1 = 0x70;  // VK_F1 + n - 1 for Fn, up to F12
inline constexpr WPARAM VK_F2 = 0x71;
inline constexpr WPARAM VK_F3 = 0x72;
inline constexpr WPARAM VK_F5 = 0x74;
inline constexpr WPARAM VK_F6 = 0x75;
inline constexpr WPARAM VK_F7 = 0x76;
inline constexpr WPARAM VK_F8 = 0x77;
inline constexpr WPARAM VK_F9 = 0x78;
inline constexpr WPARAM VK_F12 = 0x7B;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_ADD = 0x6B;        // the keypad's +
inline constexpr WPARAM VK_SUBTRACT = 0x6D;   // the keypad's -
inline constexpr WPARAM VK_OEM_PLUS = 0xBB;   // the = and + key
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;  // the - and _ key
// Letters and digits use their upper-case ASCII codes ('A' 0x41 ... 'Z', '0' ... '9').
// Whether a key was held when the key message being handled was typed: negative (the high bit
// set) when it was down. Known for VK_CONTROL and VK_SHIFT.
int16_t GetKeyState(int virtualKey);

// ---------------------------------------------------------------------------------------------
// Window classes and windows.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x8000);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

inline constexpr int GCW_HBRBACKGROUND = -10;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

BOOL RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(const char* className, const char* caption, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
// The window's data: CreateWindow's param from its WM_CREATE on (a dialog's, see
// DialogBoxParam); null for a window that has none or is gone.
void* GetWindowData(HWND window);
void SetWindowData(HWND window, void* data);
// The first live top-level window of the class, in creation order; null when there is none.
HWND FindWindow(const char* className);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
void UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
void GetWindowRect(HWND window, RECT* rect);
void GetClientRect(HWND window, RECT* rect);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
void SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetParent(HWND window);
// Class words hold handles here, so they are pointer-sized.
uintptr_t GetClassWord(HWND window, int index);
uintptr_t SetClassWord(HWND window, int index, uintptr_t value);

// Messages and the queue.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message that GetMessage and PeekMessage hand out only when nothing else waits: no
// posted message, no paint, and no input the backend has ready. Background work posts its
// next step this way, so that input and paints always come first; while such a message is
// queued the program is not idle.
BOOL PostIdleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Work on worker threads. PostMessage is the one call a worker thread may make: what it posts
// waits apart until the main thread takes it into the queue. Between BeginBackgroundWork and
// its EndBackgroundWork (both on the main thread) the program is not idle: while nothing else
// is ready, GetMessage waits for what the workers post.
void BeginBackgroundWork();
void EndBackgroundWork();
// Waits until a worker posts, the background work ends, or the milliseconds pass; input is
// not waited for (PeekMessage takes what has arrived).
void WaitForWorkers(DWORD milliseconds);
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// Update regions and painting.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // rect null: whole client
void ValidateRect(HWND window, const RECT* rect);                // rect null: whole client
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);
void ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);

// Input state.
HWND SetCapture(HWND window);
void ReleaseCapture();
HWND GetCapture();
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();

// Scroll bars (SB_HORZ, SB_VERT of a window, or SB_CTL of a scroll-bar control). Positions
// and ranges are 32 bits so that line numbers up to 65535 fit.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
void GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
// Shows or hides a window's own bar (SB_HORZ or SB_VERT): the client area takes or gives up
// its room, and the window gets WM_SIZE when that changes its size.
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// The whole position of the bar's last thumb action: WM_VSCROLL and WM_HSCROLL carry only
// its low 16 bits.
int GetScrollTrackPos(HWND window, int bar);

// Menus.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, int position);
int EnableMenuItem(HMENU menu, UINT id, UINT flags);  // answers the previous state, -1 if none
int CheckMenuItem(HMENU menu, UINT id, UINT flags);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);  // 0xFFFF when there is no such item
// Items added and removed while the program runs. position is a command number (MF_BYCOMMAND:
// the new item goes before that item) or an index (MF_BYPOSITION; 0xFFFF or past the end
// appends). flags: MF_SEPARATOR, MF_GRAYED, MF_CHECKED; text with '&' mnemonics ("&&" is a '&').
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const char* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);              // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position);  // 0 for a separator, 0xFFFF for a popup or none

// Timers: while one is set, WM_TIMER (wParam the timer's id) comes to its window about every
// elapse milliseconds, after the window's posted messages and paints; a timer that elapses
// again before its WM_TIMER is taken still gives one. There are no timer procedures here.
// Destroying the window kills its timers. SetTimer answers id (0 on failure); setting an id
// again restarts it with the new elapse.
UINT SetTimer(HWND window, UINT id, UINT elapse);
BOOL KillTimer(HWND window, UINT id);
// Milliseconds since a fixed moment (the backend's clock; it wraps after 49 days).
DWORD GetTickCount();

// Dropped files: a window that accepts them gets WM_DROPFILES, wParam the 16-bit handle of
// the drop. DragQueryFile with index 0xFFFF answers the count of files; otherwise it copies
// name index (at most size - 1 bytes and a NUL) and answers its length without the NUL
// (buffer null: only the length). DragFinish frees the handle.
using HDROP = WORD;
void DragAcceptFiles(HWND window, BOOL accept);
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
void DragFinish(HDROP drop);

// Cursors, icons, metrics, module, help.
inline constexpr const char* IDC_ARROW = "#32512";
inline constexpr const char* IDC_WAIT = "#32514";
HCURSOR LoadCursor(HINSTANCE instance, const char* name);  // instance null: system cursor
HCURSOR SetCursor(HCURSOR cursor);                         // answers the previous cursor
HICON LoadIcon(HINSTANCE instance, const char* name);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYMENU = 15;
int GetSystemMetrics(int index);

int GetModuleFileName(HINSTANCE instance, char* buffer, int size);

inline constexpr UINT HELP_INDEX = 3;
BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data);

// ---------------------------------------------------------------------------------------------
// GDI: drawing contexts and objects.
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int BLACK_PEN = 7;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // answers the object it replaces
BOOL DeleteObject(HGDIOBJ object);             // stock objects are never deleted
BOOL UnrealizeObject(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF color);
COLORREF GetNearestColor(HDC dc, COLORREF color);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
DWORD SetBrushOrg(HDC dc, int x, int y);
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
// Characters beyond one byte. Each element of text is a Unicode code point drawn in the cells
// of the font's grid, from the cell that holds (x, y): it takes GetCharCells of them, and one
// that takes none is drawn onto the cell before it (the call's first takes a cell of its own).
// Elements below 0x80 are the bytes TextOut draws (their OEM glyphs, control bytes included);
// U+DC80 to U+DCFF stand for the bytes 0x80 to 0xFF that are no character and draw those
// bytes' OEM glyphs; any other surrogate or value past U+10FFFF draws U+FFFD.
BOOL TextOutW(HDC dc, int x, int y, const char32_t* text, int count);
inline constexpr char32_t kByteAsCharacter = 0xDC00;  // + byte 0x80..0xFF
// The cells the OEM fixed font gives character c: 2 for East Asian wide and fullwidth
// characters, 0 for combining marks and invisible format characters, 1 for every other.
int GetCharCellsFromTables(char32_t c);
inline int GetCharCells(char32_t c) {
  // Asked for every character of every row: Latin, Greek, Cyrillic and the unified ideographs
  // are answered here, whole blocks of one width (the tables agree, see charcells_test).
  if (c < 0x300 || (c >= 0x370 && c < 0x483)) return 1;
  if (c >= 0x4E00 && c <= 0x9FFF) return 2;
  return GetCharCellsFromTables(c);
}
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Printer contexts and escapes.
inline constexpr int NEWFRAME = 1;
inline constexpr int SETABORTPROC = 9;
inline constexpr int STARTDOC = 10;
inline constexpr int ENDDOC = 11;
inline constexpr int ABORTDOC = 2;
inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;
inline constexpr int SP_USERABORT = -3;
inline constexpr int VERTRES = 10;
inline constexpr int HORZRES = 8;
HDC CreateDC(const char* driver, const char* device, const char* port, const void* devMode);
BOOL DeleteDC(HDC dc);
// SETABORTPROC: input is the ABORTPROC; STARTDOC: input is the document name (count its
// length); NEWFRAME, ENDDOC, ABORTDOC: no input. Answers > 0 on success, SP_* on failure.
int Escape(HDC dc, int escape, int count, const void* input, void* output);
int GetDeviceCaps(HDC dc, int index);

// ---------------------------------------------------------------------------------------------
// Dialogs and their controls.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure);
HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure);
// As DialogBox and CreateDialog, with param as the dialog's window data (GetWindowData) from
// its WM_INITDIALOG on: what the dialog works on.
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                   void* param);
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                       void* param);
void EndDialog(HWND dialog, int result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
void SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);  // at most size - 1 chars
void CheckDlgButton(HWND dialog, int id, UINT check);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Message boxes.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
// caption null: the system's default caption ("Error").
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// Common dialogs.
struct OPENFILENAME {
  DWORD lStructSize = 0;
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  const char* lpstrFilter = nullptr;  // pairs of NUL-terminated strings, ended by an extra NUL
  char* lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;
  char* lpstrFile = nullptr;  // in: initial path; out: the chosen full path
  DWORD nMaxFile = 0;
  char* lpstrFileTitle = nullptr;  // out: the name part of the chosen path
  DWORD nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  const char* lpstrDefExt = nullptr;
};
BOOL GetOpenFileName(OPENFILENAME* record);

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;
};
struct PRINTDLG {
  DWORD lStructSize = 0;
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;
  HGLOBAL hDevNames = nullptr;  // a DEVNAMES followed by its strings
  HDC hDC = nullptr;
  DWORD Flags = 0;
  WORD nFromPage = 0;
  WORD nToPage = 0;
  WORD nMinPage = 0;
  WORD nMaxPage = 0;
  WORD nCopies = 0;
  HINSTANCE hInstance = nullptr;
};
BOOL PrintDlg(PRINTDLG* record);

// Clipboard.
inline constexpr UINT CF_TEXT = 1;
BOOL OpenClipboard(HWND window);
BOOL EmptyClipboard();
void* SetClipboardData(UINT format, HGLOBAL block);  // the clipboard owns the block afterwards
BOOL CloseClipboard();
// The desktop's selection (the X PRIMARY, pasted by a middle click) takes a copy of size bytes;
// a front end without one ignores it.
void SetSelectionText(const uint8_t* bytes, size_t size);
// The zoom: the OEM fixed font step sizes larger (or smaller, below 0) than its normal size;
// TRUE when its metrics changed (a front end of fixed cells answers FALSE).
BOOL SetDisplayFontStep(int step);

// ---------------------------------------------------------------------------------------------
// KERNEL: memory blocks (which can fail), files, profile.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
HGLOBAL GlobalAlloc(UINT flags, size_t size);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // null on success
size_t GlobalSize(HGLOBAL block);
HLOCAL LocalAlloc(UINT flags, size_t size);
void* LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr UINT OF_CANCEL = 0x0800;
inline constexpr UINT OF_PROMPT = 0x2000;
inline constexpr UINT OF_EXIST = 0x4000;
struct OFSTRUCT {
  BYTE cBytes = 0;
  BYTE fFixedDisk = 0;
  WORD nErrCode = 0;
  char szPathName[4096] = {};
};
// Opens read-only; refuses directories, FIFOs, sockets and devices like a missing file. With
// OF_PROMPT asks the user (Retry, Cancel) naming the path and the reason.
HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style);
inline constexpr int SEEK_SET_ = 0;
inline constexpr int SEEK_CUR_ = 1;
inline constexpr int SEEK_END_ = 2;
int64_t _llseek(HFILE file, int64_t offset, int origin);  // -1 on failure
// Reads up to count bytes: the bytes read before the end of the file or a failed read.
uint32_t _lread(HFILE file, void* buffer, uint32_t count);
// Why the last _lread on this thread stopped short: the errno of the read that failed, 0 when
// none failed (it read all it asked for, or met the end of the file).
int GetReadError();
HFILE _lclose(HFILE file);
int64_t _filelengthi64(HFILE file);  // -1 when the status cannot be had
// A pipe named as the program's file (standard input, `<(command)`, a FIFO) is read into a
// spool, a temporary file the program opens in its place: this says which path is one, and
// whether its pipe still writes to it.
inline constexpr int SPOOL_NONE = 0;     // not a spool
inline constexpr int SPOOL_FILLING = 1;  // the pipe is still open
inline constexpr int SPOOL_ENDED = 2;    // the pipe ended (or failed): the spool is whole
int GetSpoolState(const char* path);
// Whether path is the program's standard input as it was started: named so (/dev/stdin), the
// descriptor it is kept on while the terminal takes its place, or the spool of either.
BOOL IsStandardInput(const char* path);
// The path the program was given for the file at path: a spool's pipe as named (`/dev/fd/63`
// of a `<(command)`, a FIFO's name); any other path as it is.
const char* GetNamedPath(const char* path);

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* profile);
int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* profile);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* profile);
// Writes count keys of one section in one replacement of the profile, each as
// WritePrivateProfileString writes it: another writer's file holds all of them or none. A
// profile whose mode gives no write permission is not replaced (FALSE).
BOOL WritePrivateProfileKeys(const char* section, const char* const* keys,
                             const char* const* values, int count, const char* profile);
// Where the profile the program keeps beside its executable (path, size bytes with its NUL)
// really lives: there when it exists; there too when that folder can be written; otherwise
// under the user's configuration folder as $XDG_CONFIG_HOME/FOLDER/NAME (~/.config when the
// variable is unset or not absolute), whose missing folders the first write makes. Rewrites path;
// answers TRUE when the profile moved to the user's folder, FALSE when it stays (or no user folder
// is known).
BOOL LocateProfile(char* path, int size, const char* folder);
// The program names its profile once at start-up; the platform's own reports read it there
// and know no rule of its own for where it is.
void SetProgramProfile(const char* path);

// ---------------------------------------------------------------------------------------------
// Resources as data (resources/ defines them; the program hands them to the platform).
struct MenuItemTemplate {
  UINT id;           // command number; 0 for a separator
  const char* text;  // with '&' mnemonics; null for a separator
  UINT flags;        // MF_GRAYED, MF_CHECKED, MF_SEPARATOR; MF_POPUP for a submenu
  const MenuItemTemplate* items = nullptr;  // a submenu's items (MF_POPUP)
  int itemCount = 0;
};
struct PopupTemplate {
  const char* text;
  const MenuItemTemplate* items;
  int itemCount;
};
struct MenuTemplate {
  const char* name;
  const PopupTemplate* popups;
  int popupCount;
};

// Control classes of dialog templates.
enum class ControlClass { Static, Button, Edit, ComboBox, ScrollBar };
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD SBS_HORZ = 0x0000;

struct ControlTemplate {
  ControlClass controlClass;
  DWORD style;       // class style bits above, with WS_GROUP, WS_TABSTOP, WS_BORDER, ...
  int id;            // -1 for none
  const char* text;  // for SS_ICON: the icon's resource name
  int x, y, cx, cy;  // dialog units
};
struct DialogTemplate {
  const char* name;
  DWORD style;
  int x, y, cx, cy;  // dialog units
  const char* caption;
  const char* fontName;  // null: the system font
  int fontPointSize;
  const ControlTemplate* controls;
  int controlCount;
};
// An icon as a small RGBA picture (row-major, 0xAARRGGBB), drawn by the backend.
struct IconResource {
  const char* name;
  int width, height;
  const uint32_t* pixels;
};
struct ResourceSet {
  const MenuTemplate* menus;
  int menuCount;
  const DialogTemplate* dialogs;
  int dialogCount;
  const IconResource* icons;
  int iconCount;
  const char* programName;  // the caption of what the platform shows on its own
};
