// A top-level window of the program: native menu bar, two scroll bars and the client view
// drawn from the window's surface.
#pragma once

#include <QMargins>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "platform/api.h"
#include "platform/core/backend.h"

class QMenuBar;
class QMenu;
class QScrollBar;

namespace platform::qt {

class QtBackend;

struct SurfaceChange;

class ClientView : public QWidget {
  Q_OBJECT
 public:
  ClientView(QtBackend* backend, HWND window, QWidget* parent);

  // The surface changed: what reaches the backing store is gathered until Flush, so that a
  // scroll moves the pixels already shown and only what was drawn is copied.
  void SurfaceChanged(const SurfaceChange& change);
  void Flush();
  // Tests and benchmarks: the paints so far and the region the last one copied.
  int Paints() const { return paints_; }
  const QRegion& LastPainted() const { return lastPainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

 private:
  void Mouse(QMouseEvent* event, MouseAction action);
  QtBackend* backend_;
  HWND window_;
  int wheelRemainder_ = 0, sideRemainder_ = 0;
  // Not yet handed to Qt: one scroll of scrollArea_ by scroll_, then damage_ (drawn after it,
  // in the coordinates after it).
  bool scrolls_ = false;
  QPoint scroll_;
  QRect scrollArea_;
  QRegion damage_;
  int paints_ = 0;
  QRegion lastPainted_;
};

class FrameWindow : public QWidget {
  Q_OBJECT
 public:
  FrameWindow(QtBackend* backend, HWND window);
  void Sync();
  // Only the scroll bars' ranges and positions changed.
  void SyncBars();
  // The keyboard comes back to the window (after a dialog, a message box, a common dialog).
  void TakeFocus();
  ClientView* Client() const { return client_; }
  QScrollBar* Bar(int bar) const;
  QMenuBar* Menus() const { return menuBar_; }
  HWND Handle() const { return window_; }
  // The frame the window manager puts around the window (zero before the first show).
  QMargins FrameMargins() const;
  // The user moved or resized the native window: the core's placement follows.
  void UserPlacement();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void RefreshMenus();
  void FillPopup(QMenu* popup, const std::vector<MenuItemInfo>& items);
  void RefreshItems(QMenu* popup, const std::vector<MenuItemInfo>& items);
  void SyncBar(int bar);
  void BarAction(int bar, int action);
  void ApplyPlacement(const WindowInfo& info);
  QRect OnScreen(const QRect& frame) const;
  void PlaceFrame();

  QtBackend* backend_;
  HWND window_;
  QMenuBar* menuBar_ = nullptr;
  ClientView* client_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  std::vector<QMenu*> popups_;
  bool menusBuilt_ = false;
  bool syncing_ = false;
  RECT appliedOuter_{-1, -1, -1, -1};
  QRect wantedFrame_;       // the outer rectangle the core asked for, until the frame holds it
  QMargins placedMargins_;  // the frame's margins when it was last placed
  WindowState appliedState_ = WindowState::Normal;
  bool appliedShown_ = false;
  bool reportedActive_ = true;  // what the window was last told of the desktop's activation
};

}  // namespace platform::qt
