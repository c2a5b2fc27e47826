// A tiny backend for the core's tests: a grid of 8 x 12 pixel cells per window, scripted
// input, and recordings of what the native pieces were asked to do.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace core_test {

struct Cell {
  uint8_t glyph = ' ';
  COLORREF text = 0xFFFFFF;
  COLORREF back = 0xFFFFFF;
};

// Cells take the operations whose area holds their top-left pixel.
class CellSurface : public platform::Surface {
 public:
  int columns = 0, rows = 0;
  std::vector<Cell> cells;

  void Resize(int width, int height) override;
  void Fill(const RECT& rect, COLORREF color, const platform::Region& clip) override;
  void Text(int x, int y, const uint8_t* bytes, int count, platform::FontKind font, COLORREF text,
            COLORREF bk, bool opaque, const platform::Region& clip) override;
  void Frame(const RECT& rect, COLORREF pen, COLORREF fill, const platform::Region& clip) override;
  void Scroll(int dx, int dy, const RECT& area) override;

  std::string Row(int row) const;  // the glyphs of one row
  Cell& At(int column, int row) { return cells[static_cast<size_t>(row * columns + column)]; }
};

struct PrinterLog {
  std::vector<std::string> events;  // "start NAME", "spool N", "text Y TEXT", "page N", ...
  platform::PrinterDevice::JobStart startAnswer = platform::PrinterDevice::JobStart::started;
  int failPage = 0;  // EndPage of this page fails
};

class LogPrinter : public platform::PrinterDevice {
 public:
  explicit LogPrinter(PrinterLog* log) : log_(log) {}
  int VertRes() override { return 792; }
  int HorzRes() override { return 612; }
  TEXTMETRIC Metrics() override;
  JobStart StartDoc(const std::string& name) override;
  void TextOut(int x, int y, const uint8_t* bytes, int count) override;
  void Spooling(int page) override;
  bool EndPage(int page) override;
  void EndDoc() override;
  void AbortDoc() override;

 private:
  PrinterLog* log_;
};

class CoreBackend : public platform::Backend {
 public:
  // Each wait runs the next step (input injected by the test); none left: no more input.
  std::deque<std::function<void()>> steps;
  std::vector<std::string> events;  // dialogs opening and closing, message boxes
  std::vector<int> boxAnswers;
  PrinterLog printer;
  std::vector<uint8_t> clipboard;
  bool printDialogCancels = false;
  int waits = 0;

  bool WaitForInput() override;
  platform::Surface* CreateSurface(HWND window) override;
  TEXTMETRIC FontMetrics(platform::FontKind font) override;
  void Notify(HWND, platform::Change) override {}
  int MessageBox(HWND owner, const platform::MessageBoxRequest& box) override;
  bool OpenFileDialog(HWND, const platform::OpenFileRequest&, platform::OpenFileAnswer*) override {
    return false;
  }
  platform::PrinterDevice* PrintDialog(bool setup) override;
  platform::PrinterDevice* OpenPrinter(const std::string& device) override;
  void SetClipboardText(const uint8_t* bytes, size_t size) override;
  void Help(HWND, const std::string&, UINT) override {}
  std::string ModulePath() override { return "/tmp/core_test"; }
  int SystemMetric(int index) override;
  void DialogOpened(HWND dialog, const std::string& name) override;
  void DialogClosed(HWND dialog, const std::string& name, int result) override;
};

// Installs a fresh CoreBackend with the test resources for one test.
class CoreFixture {
 public:
  CoreFixture();
  ~CoreFixture();
  CoreBackend backend;
  CellSurface* SurfaceOf(HWND window);
  // Handles every queued message and pending paint.
  void Pump();
};

// Test resources: the menu TESTMENU and the dialogs TESTDLG and KEYSDLG (the same controls
// with mnemonics, the radio buttons under a group box, no combo box).
const ResourceSet* TestResources();

// TESTDLG's controls.
inline constexpr int kIdEdit = 401;
inline constexpr int kIdRadioA = 135;
inline constexpr int kIdRadioB = 136;
inline constexpr int kIdRadioC = 137;  // a new group: never unchecked by A or B
inline constexpr int kIdCheck = 134;
inline constexpr int kIdCombo = 238;
inline constexpr int kIdBar = 501;
inline constexpr int kIdPlainRadio = 138;

// TESTMENU's commands: popup 0 holds 101 and 102 (102 starts grayed), popup 1 holds 201.
inline constexpr UINT kCmdOpen = 101;
inline constexpr UINT kCmdGrayed = 102;
inline constexpr UINT kCmdOther = 201;

}  // namespace core_test
