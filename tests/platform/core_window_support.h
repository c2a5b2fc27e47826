// A recording top-level window for the core's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"

namespace core_test {

struct WindowLog {
  std::vector<std::string> messages;  // "create", "size 604x375", "paint 0,0-604,375", ...
  std::vector<MSG> raw;               // every message with its parameters
  // Runs inside WM_PAINT between BeginPaint and EndPaint.
  std::function<void(HDC, const PAINTSTRUCT&)> onPaint;
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> onOther;  // answers other messages
};

WindowLog& Log();
// Registers a class for classStyle (background blue, menu TESTMENU) and creates a hidden
// window of it at the default placement, with both scroll bars.
HWND MakeTestWindow(UINT classStyle = 0, DWORD extraStyle = 0);
bool Logged(const std::string& entry);

}  // namespace core_test
