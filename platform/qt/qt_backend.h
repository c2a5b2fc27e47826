// The desktop backend: native windows that mirror the core's windows, the input they turn
// into the core's input entry points, and the native pieces (message boxes, the Open and print
// dialogs, the clipboard, the printer, help).
//
// The core tells what changed (Notify); the backend marks the window and brings its native
// widgets up to date before it next waits for input or runs a native piece, so one command's
// many changes cost one update.
#pragma once

#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/api.h"
#include "platform/core/backend.h"
#include "platform/qt/fonts.h"

class QString;
class QTimer;
class QWidget;

namespace platform::qt {

class FrameWindow;
class DialogWindow;
class ImageSurface;
struct SurfaceChange;
class PrintTarget;

class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;

  bool WaitForInput() override;
  bool PollInput() override;
  void WorkerPosted() override;
  Surface* CreateSurface(HWND window) override;
  TEXTMETRIC FontMetrics(FontKind font) override;
  void Notify(HWND window, Change change) override;
  int MessageBox(HWND owner, const MessageBoxRequest& box) override;
  bool OpenFileDialog(HWND owner, const OpenFileRequest& request, OpenFileAnswer* answer) override;
  PrinterDevice* PrintDialog(bool setup) override;
  PrinterDevice* OpenPrinter(const std::string& device) override;
  void SetClipboardText(const uint8_t* bytes, size_t size) override;
  void SetSelectionText(const uint8_t* bytes, size_t size) override;
  bool SetFontStep(int step) override { return SetOemStep(step); }
  void Help(HWND window, const std::string& path, UINT command) override;
  std::string ModulePath() override;
  int SystemMetric(int index) override;
  void DialogOpened(HWND dialog, const std::string& name) override;
  void DialogClosed(HWND dialog, const std::string& name, int result) override;
  void TimersChanged() override;

  // Native widgets call this after handing input to the core, so WaitForInput returns.
  void InputArrived() { inputArrived_ = true; }
  // Brings every changed window's native widgets up to date.
  void SyncAll();
  ImageSurface* SurfaceOf(HWND window) const;
  QWidget* WidgetOf(HWND window) const;  // the frame, the dialog or the control's widget
  FrameWindow* FrameOf(HWND window) const;
  DialogWindow* DialogOf(HWND window) const;
  // The native parent for a piece owned by owner.
  QWidget* ParentFor(HWND owner) const;
  void Quit() { quitting_ = true; }

  // Tests: steps run one at a time whenever the program waits for input with nothing to do,
  // after the native widgets are brought up to date.
  void QueueStep(std::function<void()> step) { steps_.push_back(std::move(step)); }
  bool StepsLeft() const { return !steps_.empty(); }
  // Tests: the path GetModuleFileName answers (so the profile lands where the test wants).
  void SetModulePath(const std::string& path) { modulePath_ = path; }
  // Tests: the help window, or null when none is open.
  QWidget* HelpWindow() const { return helpWindow_.data(); }

 private:
  void SyncWindow(HWND window);
  // change: what the surface drew, or null when only the core said that it drew.
  void SurfaceChanged(HWND window, const SurfaceChange* change);
  void SurfaceGone(HWND window);
  void ApplyCursor();
  // After a native piece: the keyboard goes back to the window it belonged to.
  void ReturnFocus(QWidget* owner);
  // Asks for the file of a job to a file.
  std::function<QString(const QString&)> PrintFileQuestion();

  std::map<HWND, ImageSurface*> surfaces_;
  std::map<HWND, QPointer<FrameWindow>> frames_;
  std::map<HWND, QPointer<DialogWindow>> dialogs_;
  std::set<HWND> dirty_;
  std::set<HWND> fullSync_;  // dirty for more than their scroll bars
  std::set<HWND> known_;     // windows whose native form has been decided
  std::set<HWND> painted_;   // frames whose client has drawing not yet handed to Qt
  std::deque<std::function<void()>> steps_;
  std::unique_ptr<PrintTarget> printer_;  // made when first printing
  // One real timer for each of the core's, by window and id.
  std::map<std::pair<HWND, UINT>, std::unique_ptr<QTimer>> timers_;
  bool inputArrived_ = false;
  bool quitting_ = false;
  bool waitCursorShown_ = false;
  bool fileJustChosen_ = false;  // the print dialog has just named the next job's file
  std::string lastOpenDir_;
  std::string modulePath_;
  QPointer<QWidget> helpWindow_;
};

// The backend now installed, or null when the desktop does not run.
QtBackend* Desktop();

}  // namespace platform::qt
