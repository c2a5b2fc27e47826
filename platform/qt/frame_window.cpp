// The program's top-level window on Qt Widgets.
#include "platform/qt/frame_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "platform/qt/keys.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/scroll_bar.h"
#include "platform/qt/surface.h"
#include "platform/qt/text_codec.h"

namespace platform::qt {

namespace {

// The device pixel ratio the window is shown at, fractional ones too: the client's image is
// made at it, so its pixels reach the screen one for one.
qreal ScaleFor(const QWidget* widget) {
  return std::max<qreal>(1, widget->devicePixelRatioF());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
ClientView::ClientView(QtBackend* backend, HWND window, QWidget* parent)
    : QWidget(parent), backend_(backend), window_(window) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(1, 1);
}

void ClientView::SurfaceChanged(const SurfaceChange& change) {
  const QRect whole = rect();
  if (!change.scroll) {
    damage_ += change.rect.isNull() ? whole : change.rect;
    return;
  }
  const QPoint by(change.dx, change.dy);
  const bool sameWay = scrolls_ && change.rect == scrollArea_ &&
                       ((by.x() == 0 && scroll_.x() == 0 && (by.y() > 0) == (scroll_.y() > 0)) ||
                        (by.y() == 0 && scroll_.y() == 0 && (by.x() > 0) == (scroll_.x() > 0)));
  if (scrolls_ && !sameWay) {
    // Two scrolls that do not add up: the area is drawn again whole.
    damage_ += change.rect;
    return;
  }
  // What was drawn before this scroll and not yet shown moves with it: the backing store holds
  // stale pixels there, which the scroll carries along.
  damage_ += damage_.translated(by).intersected(change.rect);
  scroll_ = scrolls_ ? scroll_ + by : by;
  scrollArea_ = change.rect;
  scrolls_ = true;
}

void ClientView::Flush() {
  if (scrolls_) {
    scrolls_ = false;
    scroll(scroll_.x(), scroll_.y(), scrollArea_);
  }
  if (!damage_.isEmpty()) {
    update(damage_);
    damage_ = QRegion();
  }
}

void ClientView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  ImageSurface* surface = backend_->SurfaceOf(window_);
  if (surface && surface->Scale() != ScaleFor(this)) {
    // Moved to a screen of another pixel ratio: scale what is there and have it repainted.
    surface->SetScale(ScaleFor(this));
    InvalidateRect(window_, nullptr, TRUE);
    backend_->InputArrived();
  }
  if (scrolls_) {
    // Pixels painted now from the surface must not be moved by a scroll still to come.
    scrolls_ = false;
    damage_ += scrollArea_;
  }
  // Only the exposed rectangles are copied; what lies beyond the surface (before the core has
  // resized it) shows white.
  const QRegion exposed = event->region();
  ++paints_;
  lastPainted_ = exposed;
  QRegion covered;
  if (surface) {
    const QRect bounds(0, 0, surface->Width(), surface->Height());
    const qreal scale = surface->Scale();
    const QImage& image = surface->Image();
    // The image is at the backing store's device pixel ratio: each part is a copy of its
    // pixels, never a scaled one.
    for (const QRect& r : exposed) {
      const QRect part = r.intersected(bounds);
      if (part.isEmpty()) continue;
      painter.drawImage(QRectF(part), image,
                        QRectF(QPointF(part.topLeft()) * scale, QSizeF(part.size()) * scale));
      covered += part;
    }
  }
  for (const QRect& rest : exposed.subtracted(covered)) painter.fillRect(rest, Qt::white);
}

void ClientView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (auto* frame = qobject_cast<FrameWindow*>(window())) frame->UserPlacement();
}

bool ClientView::event(QEvent* event) {
  // Tab is one of the viewer's keys, not a focus move.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

bool ClientView::focusNextPrevChild(bool) {
  return false;
}

void ClientView::keyPressEvent(QKeyEvent* event) {
  const KeyStroke stroke = TranslateKey(*event);
  if (stroke.virtualKey == 0 && stroke.character < 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (stroke.virtualKey != 0) {
    // Shift and Ctrl go with the key (Shift+F9, Ctrl+End); Alt stays the menu bar's.
    UINT modifiers = 0;
    if (event->modifiers() & Qt::ShiftModifier) modifiers |= kKeyShift;
    if (event->modifiers() & Qt::ControlModifier) modifiers |= kKeyControl;
    InputKey(stroke.virtualKey, stroke.character, modifiers);
  } else {
    InputChar(stroke.character);
  }
  backend_->InputArrived();
}

void ClientView::Mouse(QMouseEvent* event, MouseAction action) {
  MouseButton button = MouseButton::None;
  if (event->button() == Qt::LeftButton) button = MouseButton::Left;
  if (event->button() == Qt::RightButton) button = MouseButton::Right;
  if (action != MouseAction::Move && button == MouseButton::None) return;
  const QPoint p = event->position().toPoint();
  InputMouse(window_, action, button, p.x(), p.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
  backend_->InputArrived();
}

void ClientView::mousePressEvent(QMouseEvent* event) {
  Mouse(event, MouseAction::Down);
}
void ClientView::mouseReleaseEvent(QMouseEvent* event) {
  Mouse(event, MouseAction::Up);
}
void ClientView::mouseDoubleClickEvent(QMouseEvent* event) {
  Mouse(event, MouseAction::DoubleClick);
}
void ClientView::mouseMoveEvent(QMouseEvent* event) {
  Mouse(event, MouseAction::Move);
}

void ClientView::wheelEvent(QWheelEvent* event) {
  // 120 units a notch; finer wheels add up to whole notches. Turning toward the user moves
  // toward the end of the file.
  // A horizontal wheel, or the wheel with Shift held, goes sideways; toward the user (or to
  // the right) moves on.
  const QPoint delta = event->angleDelta();
  const bool shifted = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  // Qt hands some wheels with Shift held over as horizontal already.
  const bool sideways = !control && (delta.x() != 0 || shifted);
  const int amount = delta.x() != 0 ? delta.x() : delta.y();
  int& remainder = sideways ? sideRemainder_ : wheelRemainder_;
  remainder += amount;
  const int notches = remainder / 120;
  remainder -= notches * 120;
  if (notches != 0) {
    InputWheel(window_, -notches, sideways, control);
    backend_->InputArrived();
  }
  event->accept();
}

// ---------------------------------------------------------------------------------------------
FrameWindow::FrameWindow(QtBackend* backend, HWND window)
    : QWidget(nullptr), backend_(backend), window_(window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  outer->setMenuBar(menuBar_);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  client_ = new ClientView(backend, window, this);
  vbar_ = new ScrollBar(Qt::Vertical, this);
  hbar_ = new ScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {vbar_, hbar_}) {
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, 0);
    bar->installEventFilter(this);
  }
  grid->addWidget(client_, 0, 0);
  grid->addWidget(vbar_, 0, 1);
  grid->addWidget(hbar_, 1, 0);
  outer->addLayout(grid, 1);
  connect(vbar_, &QScrollBar::actionTriggered, this, [this](int a) { BarAction(SB_VERT, a); });
  connect(hbar_, &QScrollBar::actionTriggered, this, [this](int a) { BarAction(SB_HORZ, a); });
  for (int bar : {SB_VERT, SB_HORZ}) {
    connect(Bar(bar), &QScrollBar::sliderReleased, this, [this, bar] {
      InputScroll(window_, bar, SB_THUMBPOSITION, Bar(bar)->sliderPosition());
      InputScroll(window_, bar, SB_ENDSCROLL, 0);
      backend_->InputArrived();
    });
  }
  setFocusProxy(client_);
  client_->setFocus();
  // Whether a drop is taken is the window's to say (DragAcceptFiles), asked at each drag.
  setAcceptDrops(true);
}

namespace {

// The local files a drag carries, as the program's byte paths.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toLocal8Bit().toStdString());
  }
  return paths;
}

}  // namespace

void FrameWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDroppedFiles(window_) && !DroppedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FrameWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsDroppedFiles(window_)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FrameWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = DroppedPaths(event->mimeData());
  if (paths.empty() || !InputDropFiles(window_, paths)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The drop comes from another program: this window becomes the one the user works in.
  activateWindow();
  backend_->InputArrived();
}

QScrollBar* FrameWindow::Bar(int bar) const {
  return bar == SB_VERT ? vbar_ : hbar_;
}

QMargins FrameWindow::FrameMargins() const {
  const QRect frame = frameGeometry(), inner = geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

void FrameWindow::BarAction(int bar, int action) {
  if (syncing_) return;
  QScrollBar* scroll = Bar(bar);
  WPARAM code = SB_ENDSCROLL;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      code = SB_THUMBTRACK;
      break;
    default:
      return;
  }
  const int position = scroll->sliderPosition();
  // The thumb goes where the window puts it, not where the bar would on its own; only a drag
  // keeps it under the pointer.
  if (code != SB_THUMBTRACK) scroll->setSliderPosition(scroll->value());
  InputScroll(window_, bar, code, code == SB_THUMBTRACK ? position : 0);
  backend_->InputArrived();
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  // Releasing an arrow or the track ends the scroll; a thumb drag ends in sliderReleased.
  if (event->type() == QEvent::MouseButtonRelease && (watched == vbar_ || watched == hbar_)) {
    auto* bar = static_cast<QScrollBar*>(watched);
    if (!bar->isSliderDown() && bar->isEnabled()) {
      InputScroll(window_, bar == vbar_ ? SB_VERT : SB_HORZ, SB_ENDSCROLL, 0);
      backend_->InputArrived();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FrameWindow::SyncBar(int bar) {
  QScrollBar* scroll = Bar(bar);
  const ScrollInfo info = GetScrollInfo(window_, bar);
  const QSignalBlocker block(scroll);
  scroll->setRange(info.minimum, std::max(info.minimum, info.maximum));
  scroll->setPageStep(std::max(1, client_->height() / std::max(1, 16)));
  if (!scroll->isSliderDown()) scroll->setValue(info.position);
  scroll->setEnabled(info.maximum > info.minimum);
}

void FrameWindow::BuildMenus() {
  const std::vector<PopupInfo> menus = GetMenuInfo(window_);
  menuBar_->clear();
  popups_.clear();
  for (size_t index = 0; index < menus.size(); ++index) {
    QMenu* popup = menuBar_->addMenu(QString::fromLatin1(menus[index].text.c_str()));
    popups_.push_back(popup);
    FillPopup(popup, menus[index].items);
    const int popupIndex = static_cast<int>(index);
    connect(popup, &QMenu::aboutToShow, this, [this, popupIndex] {
      // The window sets the items' states before the popup shows.
      InputMenuOpen(window_, popupIndex);
      backend_->InputArrived();
      RefreshMenus();
    });
  }
  menuBar_->setVisible(!menus.empty());
  menusBuilt_ = true;
  RefreshMenus();
}

void FrameWindow::FillPopup(QMenu* popup, const std::vector<MenuItemInfo>& items) {
  popup->clear();
  for (const MenuItemInfo& item : items) {
    if (item.separator) {
      popup->addSeparator();
      continue;
    }
    if (item.popup) {
      QMenu* sub = popup->addMenu(
          DesktopText(reinterpret_cast<const uint8_t*>(item.text.data()), item.text.size()));
      sub->menuAction()->setData(0U);
      FillPopup(sub, item.items);
      continue;
    }
    QAction* action = popup->addAction(
        DesktopText(reinterpret_cast<const uint8_t*>(item.text.data()), item.text.size()));
    action->setData(item.id);
    const UINT id = item.id;
    connect(action, &QAction::triggered, this, [this, id] {
      InputMenuCommand(window_, id);
      backend_->InputArrived();
    });
  }
}

// Whether a popup's actions still stand for the items (the program may add and remove some).
static bool SameItems(const QList<QAction*>& actions, const std::vector<MenuItemInfo>& items) {
  if (actions.size() != static_cast<qsizetype>(items.size())) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    const QAction* action = actions[static_cast<qsizetype>(i)];
    if (action->isSeparator() != items[i].separator) return false;
    if (items[i].separator) continue;
    if ((action->menu() != nullptr) != items[i].popup) return false;
    if (items[i].popup && !SameItems(action->menu()->actions(), items[i].items)) return false;
    if (action->data().toUInt() != items[i].id ||
        action->text() != DesktopText(reinterpret_cast<const uint8_t*>(items[i].text.data()),
                                      items[i].text.size())) {
      return false;
    }
  }
  return true;
}

void FrameWindow::RefreshMenus() {
  const std::vector<PopupInfo> menus = GetMenuInfo(window_);
  for (size_t index = 0; index < menus.size() && index < popups_.size(); ++index) {
    const std::vector<MenuItemInfo>& items = menus[index].items;
    if (!SameItems(popups_[index]->actions(), items)) FillPopup(popups_[index], items);
    RefreshItems(popups_[index], items);
  }
}

void FrameWindow::RefreshItems(QMenu* popup, const std::vector<MenuItemInfo>& items) {
  const QList<QAction*> actions = popup->actions();
  for (int i = 0; i < actions.size() && i < static_cast<int>(items.size()); ++i) {
    const MenuItemInfo& item = items[static_cast<size_t>(i)];
    if (item.separator) continue;
    if (item.popup) {
      if (actions[i]->menu() != nullptr) RefreshItems(actions[i]->menu(), item.items);
      continue;
    }
    actions[i]->setEnabled(!item.grayed);
    actions[i]->setCheckable(item.checked || actions[i]->isCheckable());
    actions[i]->setChecked(item.checked);
  }
}

void FrameWindow::ApplyPlacement(const WindowInfo& info) {
  if (info.shown && info.state != appliedState_) {
    appliedState_ = info.state;
    if (info.state == WindowState::Maximized) showMaximized();
    if (info.state == WindowState::Minimized) showMinimized();
    if (info.state == WindowState::Normal) showNormal();
  }
  const RECT& r = info.outer;
  const bool moved = r.left != appliedOuter_.left || r.top != appliedOuter_.top ||
                     r.right != appliedOuter_.right || r.bottom != appliedOuter_.bottom;
  if (info.state == WindowState::Normal && moved) {
    appliedOuter_ = r;
    wantedFrame_ = OnScreen(
        QRect(r.left, r.top, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top)));
    PlaceFrame();
  }
  if (info.shown != appliedShown_) {
    appliedShown_ = info.shown;
    setVisible(info.shown);
    if (info.shown) {
      raise();
      activateWindow();
      client_->setFocus();
      // The window manager's frame comes some time after the window is mapped, without an
      // event of its own: look for it a few times, then keep what the user does.
      for (int delay : {50, 200, 600}) {
        QTimer::singleShot(delay, this, [this] { UserPlacement(); });
      }
      QTimer::singleShot(1000, this, [this] {
        UserPlacement();
        wantedFrame_ = QRect();
      });
    }
  }
}

void FrameWindow::TakeFocus() {
  // Without a window manager nothing gives the keyboard back: the window takes it itself.
  raise();
  activateWindow();
  client_->setFocus(Qt::ActiveWindowFocusReason);
}

void FrameWindow::SyncBars() {
  if (!IsWindow(window_)) return;
  syncing_ = true;
  const bool enabled = GetWindowInfo(window_).enabled;
  SyncBar(SB_VERT);
  SyncBar(SB_HORZ);
  vbar_->setEnabled(enabled && vbar_->isEnabled());
  hbar_->setEnabled(enabled && hbar_->isEnabled());
  syncing_ = false;
}

QRect FrameWindow::OnScreen(const QRect& frame) const {
  // A placement off every screen (a screen gone, a profile from elsewhere) moves onto the
  // nearest one, no larger than it.
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return frame;
  QRect nearest;
  qint64 best = -1;
  for (const QScreen* screen : screens) {
    const QRect area = screen->availableGeometry();
    const QRect common = area.intersected(frame);
    // Most of the window on it, or else the least distance to it.
    const qint64 score = !common.isEmpty()
                             ? qint64(common.width()) * common.height()
                             : -1 - (qint64(std::abs(area.center().x() - frame.center().x())) +
                                     std::abs(area.center().y() - frame.center().y()));
    if (nearest.isNull() || score > best) {
      best = score;
      nearest = area;
    }
  }
  // Enough of it stays within reach: its top left corner and a strip of its caption.
  constexpr int kReach = 48;
  const QRect reach(nearest.left(), nearest.top(), nearest.width() - kReach,
                    nearest.height() - kReach);
  if (reach.isValid() && reach.contains(frame.topLeft())) return frame;
  QRect placed = frame;
  placed.setSize(frame.size().boundedTo(nearest.size()));
  placed.moveLeft(std::clamp(frame.left(), nearest.left(), nearest.right() + 1 - placed.width()));
  placed.moveTop(std::clamp(frame.top(), nearest.top(), nearest.bottom() + 1 - placed.height()));
  return placed;
}

void FrameWindow::PlaceFrame() {
  // The core's rectangle is the outer frame: the inside is what is left of it inside the
  // frame the window manager puts round it, once that frame is known.
  if (wantedFrame_.isNull()) return;
  const QMargins m = FrameMargins();
  placedMargins_ = m;
  move(wantedFrame_.topLeft());
  resize(std::max(1, wantedFrame_.width() - m.left() - m.right()),
         std::max(1, wantedFrame_.height() - m.top() - m.bottom()));
}

void FrameWindow::Sync() {
  if (!IsWindow(window_)) return;
  syncing_ = true;
  const WindowInfo info = GetWindowInfo(window_);
  const QString title =
      DesktopText(reinterpret_cast<const uint8_t*>(info.text.data()), info.text.size());
  if (windowTitle() != title) setWindowTitle(title);
  if (!menusBuilt_ || popups_.size() != GetMenuInfo(window_).size()) {
    BuildMenus();
  } else {
    RefreshMenus();
  }
  vbar_->setVisible(info.style & WS_VSCROLL);
  hbar_->setVisible(info.style & WS_HSCROLL);
  SyncBar(SB_VERT);
  SyncBar(SB_HORZ);
  // A disabled window takes no input but still shows its pixels; its native parts gray out.
  menuBar_->setEnabled(info.enabled);
  vbar_->setEnabled(info.enabled && vbar_->isEnabled());
  hbar_->setEnabled(info.enabled && hbar_->isEnabled());
  ApplyPlacement(info);
  syncing_ = false;
  // Placing the window may have given the client area another size than the core reckons.
  UserPlacement();
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // The window procedure decides whether the window closes.
  event->ignore();
  if (IsWindow(window_)) {
    InputClose(window_);
    backend_->InputArrived();
  }
}

void FrameWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && IsWindow(window_)) {
    // The desktop gave or took the activation. While a modal piece is up the core itself
    // tells the window, and the window is disabled.
    const bool active = isActiveWindow();
    if (active != reportedActive_ && GetWindowInfo(window_).enabled && !ActiveModal()) {
      reportedActive_ = active;
      InputActivate(window_, active);
      backend_->InputArrived();
    }
    return;
  }
  if (event->type() != QEvent::WindowStateChange || syncing_ || !IsWindow(window_)) return;
  WindowState state = WindowState::Normal;
  if (windowState() & Qt::WindowMinimized)
    state = WindowState::Minimized;
  else if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
    state = WindowState::Maximized;
  if (state != GetWindowInfo(window_).state) {
    appliedState_ = state;
    InputWindowState(window_, state);
    backend_->InputArrived();
  }
}

void FrameWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  UserPlacement();
}

void FrameWindow::UserPlacement() {
  // The core keeps the outer rectangle (GetWindowRect, the profile's placement): it follows
  // what the user does to the native window. A maximized window keeps the core's figures.
  if (syncing_ || !isVisible() || !IsWindow(window_)) return;
  if (!wantedFrame_.isNull()) {
    // The frame came after the window was placed: place it again inside its rectangle.
    if (FrameMargins() != placedMargins_ && (windowState() & ~Qt::WindowActive) == 0) {
      syncing_ = true;
      PlaceFrame();
      syncing_ = false;
    }
  }
  const WindowInfo info = GetWindowInfo(window_);
  if (info.state != WindowState::Normal || (windowState() & ~Qt::WindowActive) != 0) return;
  if (info.clientWidth != client_->width() || info.clientHeight != client_->height()) {
    InputResize(window_, client_->width(), client_->height());
    backend_->InputArrived();
  }
  const QPoint at = frameGeometry().topLeft();
  const WindowInfo now = GetWindowInfo(window_);
  if (now.outer.left != at.x() || now.outer.top != at.y()) {
    const int width = now.outer.right - now.outer.left, height = now.outer.bottom - now.outer.top;
    appliedOuter_ = RECT{at.x(), at.y(), at.x() + width, at.y() + height};
    MoveWindow(window_, at.x(), at.y(), width, height, FALSE);
    backend_->InputArrived();
  }
  appliedOuter_ = GetWindowInfo(window_).outer;
}

}  // namespace platform::qt
