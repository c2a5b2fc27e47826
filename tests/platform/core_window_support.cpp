/*
 * Records what a test window is sent. MakeTestWindow empties the one shared log, then registers a
 * class and creates the window, so the log starts with the creation messages. TestProc stores each
 * message raw and adds a text entry for creation, size and paint, which Logged looks up by exact
 * match. A test steers the procedure through the log's two callbacks.
 */
#include "tests/platform/core_window_support.h"

#include <algorithm>

namespace core_test {

WindowLog& Log() {
  static WindowLog log;
  return log;
}

namespace {

LRESULT TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowLog& log = Log();
  MSG m;
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  log.raw.push_back(m);
  switch (message) {
    case WM_CREATE:
      log.messages.push_back("create");
      return 0;
    case WM_SIZE:
      log.messages.push_back("size " + std::to_string(LOWORD(static_cast<uint32_t>(lParam))) + "x" +
                             std::to_string(HIWORD(static_cast<uint32_t>(lParam))));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      const RECT& r = ps.rcPaint;
      log.messages.push_back("paint " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                             std::to_string(r.right) + "," + std::to_string(r.bottom));
      if (log.onPaint) log.onPaint(ps.hdc, ps);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      // An installed onOther takes the place of DefWindowProc, so it must call that itself where
      // default handling is wanted.
      if (log.onOther) return log.onOther(window, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

HWND MakeTestWindow(UINT classStyle, DWORD extraStyle) {
  // This drops the callbacks too: set them after this call.
  Log() = WindowLog{};
  WNDCLASS wc;
  wc.style = classStyle;
  wc.lpfnWndProc = TestProc;
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
  wc.lpszMenuName = "TESTMENU";
  const std::string name = "CoreTest" + std::to_string(classStyle);
  wc.lpszClassName = name.c_str();
  RegisterClass(&wc);
  return CreateWindow(name.c_str(), "Caption",
                      WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | extraStyle, CW_USEDEFAULT, 0,
                      CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
}

bool Logged(const std::string& entry) {
  const auto& m = Log().messages;
  return std::find(m.begin(), m.end(), entry) != m.end();
}

}  // namespace core_test
