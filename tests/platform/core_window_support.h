// A recording top-level window for the core's tests, and the fixture that shows one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "tests/platform/core_support.h"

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

// The core with one shown test window w, its log emptied of what showing it sent.
class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = MakeTestWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    core.Pump();
    Log().raw.clear();
  }

  CoreFixture core;
  HWND w = nullptr;
};

}  // namespace core_test
