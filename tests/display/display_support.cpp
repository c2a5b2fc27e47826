// The display's test window and its fixture files.
#include "tests/display/display_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "platform/headless/script.h"
#include "shell/shell.h"
#include "state/viewer.h"
#include "tests/line_support.h"

namespace {

constexpr const char* kClassName = "QvDisplayTest";

struct KeyRow {
  WPARAM key;
  UINT message;
  WPARAM code;
};
constexpr KeyRow kKeys[] = {
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP}, {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_HOME, WM_VSCROLL, SB_TOP},     {VK_END, WM_VSCROLL, SB_BOTTOM},
    {VK_UP, WM_VSCROLL, SB_LINEUP},    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
    {VK_LEFT, WM_HSCROLL, SB_PAGEUP},  {VK_RIGHT, WM_HSCROLL, SB_PAGEDOWN},
};

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (viewer.options.hexDisplay == 0) {
        PaintTextView(window, viewer.search.scrollToLine);
        viewer.search.scrollToLine = kNoLine;
      } else {
        PaintHexView(window);
      }
      return 0;
    case WM_SIZE:
      ResizeView(window, LOWORD(static_cast<uint32_t>(lParam)),
                 HIWORD(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_VSCROLL:
      ScrollVertical(window, wParam, LOWORD(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_HSCROLL:
      ScrollHorizontal(window, wParam, LOWORD(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_KEYDOWN:
      for (const KeyRow& row : kKeys) {
        if (row.key == wParam) {
          SendMessage(window, row.message, row.code, 0);
          break;
        }
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// Rows of a report, each without its trailing newline.
std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) out += platform::headless::EscapeByte(static_cast<uint8_t>(c));
  return out;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

void DisplayTest::SetUp() {
  viewer = ViewerState{};
  fileWindow = FileWindow{};
  session = std::make_unique<platform::headless::Session>();
  char pattern[] = "/tmp/qvdisplayXXXXXX";  // no '.' before the file's own extension
  ASSERT_NE(mkdtemp(pattern), nullptr);
  directory = pattern;

  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = TestWindowProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);  // already registered by an earlier test is fine
}

void DisplayTest::TearDown() {
  if (window != nullptr) {
    // The class outlives the window: hand it back its stock brush and free the views' own.
    const uintptr_t stock = reinterpret_cast<uintptr_t>(GetStockObject(WHITE_BRUSH));
    DeleteObject(reinterpret_cast<HGDIOBJ>(SetClassWord(window, GCW_HBRBACKGROUND, stock)));
    DestroyWindow(window);
  }
  window = nullptr;
  FreeFileBuffers();
  viewer = ViewerState{};
  fileWindow = FileWindow{};
  session.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

void DisplayTest::Open(const std::string& name, const std::string& bytes, bool hex, int64_t size) {
  const std::string path = directory + "/" + name;
  {
    std::ofstream out(path, std::ios::binary);
    if (size > static_cast<int64_t>(bytes.size())) {
      out.seekp(static_cast<std::streamoff>(size - static_cast<int64_t>(bytes.size())));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (size > static_cast<int64_t>(bytes.size()) && bytes.empty()) {
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  }
  // The main window's 628 x 437 less the menu bar this window lacks: a client area of
  // 604 x 375, 32 rows of the OEM font.
  window = CreateWindow(kClassName, " Quilvane ", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 10,
                        10, 628, 437 - 18, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  viewer.shell.mainWindow = window;
  viewer.shell.displayFont = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
  MeasureDefaultFont(window);

  ASSERT_EQ(LoadDocument(path.c_str()), 1) << path;
  CountRest();
  if (hex) viewer.options.hexDisplay = 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  session->Pump();
}

std::string DisplayTest::Run(const std::string& line) {
  return session->Run(line);
}

std::string DisplayTest::Row(int r) {
  const std::string report = session->Run("screen " + std::to_string(r) + " " + std::to_string(r));
  const size_t first = report.find('|');
  const size_t last = report.rfind('|');
  if (first == std::string::npos || last <= first) return "?" + report;
  return report.substr(first + 1, last - first - 1);
}

std::string DisplayTest::Text(int r) {
  std::string row = Row(r);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::vector<std::string> DisplayTest::Screen() {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(session->Run("screen"))) {
    const size_t first = line.find('|');
    const size_t last = line.rfind('|');
    if (first != std::string::npos && last > first) {
      rows.push_back(line.substr(first + 1, last - first - 1));
    }
  }
  return rows;
}

std::string DisplayTest::CellColors(int row, int column) {
  const std::string report =
      session->Run("colors " + std::to_string(row) + " " + std::to_string(row));
  std::istringstream in(report);
  std::string word;
  in >> word;  // the row number
  std::string range;
  std::string colors;
  while (in >> range >> colors) {
    int from = 0;
    int to = 0;
    if (std::sscanf(range.c_str(), "%d-%d", &from, &to) == 2 && from <= column && column <= to) {
      return colors;
    }
  }
  return "none in " + report;
}

std::string DisplayTest::Snapshot() {
  return session->Run("screen") + session->Run("colors");
}

std::string DisplayTest::FullRepaint() {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  session->Pump();
  return Snapshot();
}
