// The desktop backend: native windows kept in step with the core's, and the native pieces.
#include "platform/qt/qt_backend.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <cstring>

#include "platform/qt/dialog_window.h"
#include "platform/qt/fonts.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/help_window.h"
#include "platform/qt/keys.h"
#include "platform/qt/print_target.h"
#include "platform/qt/printer.h"
#include "platform/qt/surface.h"
#include "platform/qt/text_codec.h"

namespace platform::qt {

namespace {
QtBackend* gDesktop = nullptr;

QString Text(const std::string& bytes) {
  return DesktopText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A message box is as wide as its layout wants, which can be narrower than its caption: the
// layout gets a strut as wide as the caption and the title bar's buttons.
void WidenToCaption(QMessageBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(CaptionWidth(box->windowTitle(), box->font()), 0,
                                QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// A message box's keys are every box's (MessageBoxKey): the box and its buttons hand them over
// and press, or focus, what the core answers.
class BoxKeys : public QObject {
 public:
  BoxKeys(QMessageBox* box, const MessageBoxRequest& request, std::vector<QPushButton*> buttons)
      : box_(box), request_(request), buttons_(std::move(buttons)) {
    box_->installEventFilter(this);
    for (QPushButton* b : buttons_) b->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool letter = (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
    const bool boxKey = letter || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return ||
                        k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Space ||
                        k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up ||
                        k == Qt::Key_Down;
    if (!boxKey) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // no shortcut of Qt's: the key press comes here
      return true;
    }
    const Qt::KeyboardModifiers held = key->modifiers();
    UINT modifiers = 0;
    if ((held & Qt::ShiftModifier) || k == Qt::Key_Backtab) modifiers |= kKeyShift;
    if (held & Qt::ControlModifier) modifiers |= kKeyControl;
    if (held & Qt::AltModifier) modifiers |= kKeyAlt;
    const KeyStroke stroke = TranslateKey(*key);
    int focus = 0;
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->hasFocus()) focus = static_cast<int>(i);
    const int character = letter && !key->text().isEmpty() ? key->text().at(0).toLatin1() : -1;
    const int pressed = MessageBoxKey(request_, &focus, stroke.virtualKey,
                                      character >= 0 ? character : stroke.character, modifiers);
    if (pressed == 0) {
      box_->reject();
    } else if (pressed > 0) {
      for (size_t i = 0; i < buttons_.size() && i < request_.buttons.size(); ++i)
        if (request_.buttons[i].id == pressed) buttons_[i]->click();
    } else if (static_cast<size_t>(focus) < buttons_.size()) {
      buttons_[static_cast<size_t>(focus)]->setFocus(Qt::TabFocusReason);
    }
    return true;
  }

 private:
  QMessageBox* box_;
  const MessageBoxRequest& request_;
  std::vector<QPushButton*> buttons_;
};
}  // namespace

QtBackend* Desktop() {
  return gDesktop;
}

QtBackend::QtBackend() {
  gDesktop = this;
}

QtBackend::~QtBackend() {
  timers_.clear();
  for (auto& [window, frame] : frames_) delete frame.data();
  for (auto& [window, dialog] : dialogs_) delete dialog.data();
  delete helpWindow_.data();
  for (auto& [window, surface] : surfaces_) (void)surface;
  if (gDesktop == this) gDesktop = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Windows.

Surface* QtBackend::CreateSurface(HWND window) {
  auto* surface = new ImageSurface(
      window, false, [this](HWND w, const SurfaceChange& change) { SurfaceChanged(w, &change); },
      [this](HWND w) { SurfaceGone(w); });
  // Drawn at the screen's device pixel ratio from the start (a window shown on a screen of
  // another ratio has its image scaled when it is painted there).
  surface->SetScale(qApp->devicePixelRatio());
  surfaces_[window] = surface;
  dirty_.insert(window);
  fullSync_.insert(window);
  return surface;
}

void QtBackend::SurfaceChanged(HWND window, const SurfaceChange* change) {
  if (QWidget* widget = WidgetOf(window)) {
    if (FrameWindow* frame = FrameOf(window)) {
      // A frame's client hears of each drawing from its surface, with the place drawn.
      if (change != nullptr) {
        frame->Client()->SurfaceChanged(*change);
        painted_.insert(window);
      }
    } else {
      widget->update();
      for (QWidget* child : widget->findChildren<QWidget*>()) child->update();
    }
  }
}

void QtBackend::SurfaceGone(HWND window) {
  surfaces_.erase(window);
}

ImageSurface* QtBackend::SurfaceOf(HWND window) const {
  const auto it = surfaces_.find(window);
  return it == surfaces_.end() ? nullptr : it->second;
}

FrameWindow* QtBackend::FrameOf(HWND window) const {
  const auto it = frames_.find(window);
  return it == frames_.end() ? nullptr : it->second.data();
}

DialogWindow* QtBackend::DialogOf(HWND window) const {
  const auto it = dialogs_.find(window);
  return it == dialogs_.end() ? nullptr : it->second.data();
}

QWidget* QtBackend::WidgetOf(HWND window) const {
  if (FrameWindow* frame = FrameOf(window)) return frame;
  if (DialogWindow* dialog = DialogOf(window)) return dialog;
  for (const auto& [handle, dialog] : dialogs_) {
    if (dialog) {
      if (QWidget* control = dialog->ControlWidget(window)) return control;
    }
  }
  return nullptr;
}

QWidget* QtBackend::ParentFor(HWND owner) const {
  for (HWND w = owner; w && IsWindow(w); w = GetParent(w)) {
    if (FrameWindow* frame = FrameOf(w)) return frame;
    if (DialogWindow* dialog = DialogOf(w)) return dialog;
  }
  if (HWND main = MainWindow()) return FrameOf(main);
  return nullptr;
}

void QtBackend::Notify(HWND window, Change change) {
  switch (change) {
    case Change::Destroyed: {
      dirty_.erase(window);
      fullSync_.erase(window);
      known_.erase(window);
      painted_.erase(window);
      if (auto it = frames_.find(window); it != frames_.end()) {
        if (it->second) {
          it->second->hide();
          it->second->deleteLater();
        }
        frames_.erase(it);
      }
      if (auto it = dialogs_.find(window); it != dialogs_.end()) {
        if (it->second) {
          it->second->hide();
          it->second->deleteLater();
        }
        dialogs_.erase(it);
      }
      return;
    }
    case Change::Surface:
      SurfaceChanged(window, nullptr);
      return;
    case Change::Cursor:
      ApplyCursor();
      return;
    case Change::ScrollBars:
      dirty_.insert(window);
      return;
    default:
      dirty_.insert(window);
      fullSync_.insert(window);
      return;
  }
}

void QtBackend::SyncWindow(HWND window) {
  if (!IsWindow(window)) return;
  const WindowInfo info = GetWindowInfo(window);
  if (!known_.count(window)) {
    fullSync_.insert(window);
    // Decide the window's native form once: a dialog, a dialog's control, or a frame.
    if (info.isDialog) {
      auto* dialog = new DialogWindow(this, window, ParentFor(info.parent));
      dialogs_[window] = dialog;
    } else if (info.parent && IsWindow(info.parent)) {
      const WindowInfo parent = GetWindowInfo(info.parent);
      if (parent.isDialog) {
        // Controls live in their dialog's widget.
        known_.insert(window);
        SyncWindow(info.parent);
        return;
      }
    } else {
      auto* frame = new FrameWindow(this, window);
      if (const ResourceSet* resources = Resources(); resources && resources->iconCount > 0) {
        const IconResource& icon = resources->icons[0];
        const QImage image(reinterpret_cast<const uchar*>(icon.pixels), icon.width, icon.height,
                           icon.width * 4, QImage::Format_ARGB32);
        frame->setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
      }
      frames_[window] = frame;
    }
    known_.insert(window);
  }
  // A page's scroll moves only the bars: the rest of the frame is left as it is.
  const bool full = fullSync_.erase(window) != 0;
  if (FrameWindow* frame = FrameOf(window)) {
    if (full) {
      frame->Sync();
    } else {
      frame->SyncBars();
    }
  }
  if (DialogWindow* dialog = DialogOf(window)) {
    dialog->Sync();
  } else if (info.parent && DialogOf(info.parent)) {
    DialogOf(info.parent)->Sync();
  }
}

void QtBackend::SyncAll() {
  // Syncing may create windows' widgets whose own changes come in meanwhile.
  for (int round = 0; round < 4 && !dirty_.empty(); ++round) {
    std::set<HWND> pending;
    pending.swap(dirty_);
    // Parents before their children, so a dialog exists before its controls are placed.
    std::vector<HWND> order(pending.begin(), pending.end());
    std::stable_sort(order.begin(), order.end(), [](HWND a, HWND b) {
      return (GetParent(a) == nullptr) > (GetParent(b) == nullptr);
    });
    for (HWND window : order) SyncWindow(window);
  }
  // What was drawn reaches the backing store once per batch of the core's work.
  for (HWND window : painted_) {
    if (FrameWindow* frame = FrameOf(window)) frame->Client()->Flush();
  }
  painted_.clear();
  ApplyCursor();
}

void QtBackend::ApplyCursor() {
  const bool wait = IsWaitCursor(CurrentCursor());
  if (wait == waitCursorShown_) return;
  waitCursorShown_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

bool QtBackend::WaitForInput() {
  // Bringing the widgets up to date can itself make work for the core (a client area of
  // another size than it reckoned): the core does that first.
  inputArrived_ = false;
  SyncAll();
  if (inputArrived_ || !IsIdle()) return true;
  if (!steps_.empty()) {
    // Let the widgets settle (layouts, exposure) before a test step looks at them.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    SyncAll();
    if (inputArrived_ || !IsIdle()) return true;
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !quitting_;
  }
  while (!inputArrived_ && !quitting_) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    if (!dirty_.empty() || !painted_.empty()) SyncAll();
    if (!IsIdle()) break;
  }
  return !quitting_ || inputArrived_;
}

void QtBackend::WorkerPosted() {
  // An empty call queued to the application's thread ends its wait for events; the wait loop
  // then sees that the core has work.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

bool QtBackend::PollInput() {
  // Background work runs between these calls: the screen and the cursor follow it, and the
  // events that came meanwhile are delivered.
  inputArrived_ = false;
  SyncAll();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!dirty_.empty() || !painted_.empty()) SyncAll();
  return inputArrived_ && !quitting_;
}

TEXTMETRIC QtBackend::FontMetrics(FontKind font) {
  switch (font) {
    case FontKind::OemFixed:
      return OemMetrics();
    case FontKind::Printer: {
      QFont printerFont(OemFont().family());
      printerFont.setPointSize(10);
      return MetricsOf(printerFont);
    }
    case FontKind::Default:
      break;
  }
  return MetricsOf(DefaultFont());
}

int QtBackend::SystemMetric(int index) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->availableGeometry().size() : QSize(1024, 768);
  QMargins frame(4, 24, 4, 4);
  if (HWND main = MainWindow()) {
    if (FrameWindow* window = FrameOf(main); window && window->isVisible()) {
      frame = window->FrameMargins();
    }
  }
  QStyle* style = QApplication::style();
  switch (index) {
    case SM_CXSCREEN:
      return size.width();
    case SM_CYSCREEN:
      return size.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The window manager's frame as one width all round plus a caption, so that the frame and
    // the caption add up to what it really takes on each axis: the window's rectangle is then
    // its real outer frame.
    case SM_CYCAPTION:
      return std::max(0, frame.top() + frame.bottom() - 2 * ((frame.left() + frame.right()) / 2));
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return (frame.left() + frame.right()) / 2;
    case SM_CYMENU: {
      if (HWND main = MainWindow()) {
        if (FrameWindow* window = FrameOf(main)) return window->Menus()->sizeHint().height();
      }
      return QFontMetrics(DefaultFont()).height() + 8;
    }
    default:
      return 0;
  }
}

std::string QtBackend::ModulePath() {
  if (!modulePath_.empty()) return modulePath_;
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, static_cast<size_t>(n));
  return QCoreApplication::applicationFilePath().toStdString();
}

void QtBackend::DialogOpened(HWND dialog, const std::string& name) {
  (void)name;
  dirty_.insert(dialog);
  fullSync_.insert(dialog);
  SyncAll();
  if (DialogWindow* window = DialogOf(dialog)) window->Opened();
}

void QtBackend::DialogClosed(HWND dialog, const std::string& name, int result) {
  (void)name;
  (void)result;
  QWidget* owner = nullptr;
  if (DialogWindow* window = DialogOf(dialog)) {
    owner = window->parentWidget();
    window->hide();
  }
  SyncAll();
  // The keyboard goes back to the window the dialog belonged to.
  if (auto* frame = qobject_cast<FrameWindow*>(owner)) {
    frame->TakeFocus();
  } else if (owner) {
    owner->activateWindow();
    owner->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void QtBackend::TimersChanged() {
  std::map<std::pair<HWND, UINT>, std::unique_ptr<QTimer>> kept;
  for (const TimerInfo& info : GetTimers()) {
    const std::pair<HWND, UINT> key{info.window, info.id};
    std::unique_ptr<QTimer> timer;
    if (auto it = timers_.find(key); it != timers_.end()) timer = std::move(it->second);
    if (!timer) {
      timer = std::make_unique<QTimer>();
      QObject::connect(timer.get(), &QTimer::timeout, [this, key] {
        InputTimer(key.first, key.second);
        InputArrived();
      });
    }
    // Setting a timer again starts its period over.
    timer->start(static_cast<int>(info.elapse));
    kept[key] = std::move(timer);
  }
  timers_.swap(kept);
}

void QtBackend::ReturnFocus(QWidget* owner) {
  if (!owner) return;
  SyncAll();
  if (auto* frame = qobject_cast<FrameWindow*>(owner)) {
    frame->TakeFocus();
  } else {
    owner->raise();
    owner->activateWindow();
  }
}

// ---------------------------------------------------------------------------------------------
// Native pieces.

int QtBackend::MessageBox(HWND owner, const MessageBoxRequest& request) {
  SyncAll();
  QWidget* parent = ParentFor(owner);
  QMessageBox box(parent);
  // A modal box: a title and a close button, no minimize or maximize.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  box.setWindowTitle(Text(request.caption));
  WidenToCaption(&box);
  box.setText(Text(request.text));
  switch (request.icon) {
    case MessageIcon::Stop:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  std::vector<QPushButton*> buttons;
  for (const MessageButton& choice : request.buttons) {
    const QMessageBox::ButtonRole role =
        choice.id == IDCANCEL ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    buttons.push_back(box.addButton(QString::fromLatin1(choice.label), role));
    if (choice.id == request.escape) box.setEscapeButton(buttons.back());
  }
  if (!buttons.empty()) box.setDefaultButton(buttons.front());
  const BoxKeys keys(&box, request, buttons);
  box.exec();
  ReturnFocus(parent);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return request.buttons[i].id;
  }
  return 0;
}

bool QtBackend::OpenFileDialog(HWND owner, const OpenFileRequest& request, OpenFileAnswer* answer) {
  SyncAll();
  QStringList filterList;
  for (const OpenFileRequest::Filter& filter : request.filters) {
    QStringList patterns;
    for (const std::string& pattern : filter.patterns)
      patterns.append(pattern == "*.*" ? QStringLiteral("*") : QString::fromLatin1(pattern));
    // A name that already shows its patterns ("All Files (*.*)") shows them once, as the
    // desktop matches them.
    QString shown = QString::fromLatin1(filter.name).trimmed();
    if (shown.endsWith(QLatin1Char(')')) && shown.lastIndexOf(QLatin1Char('(')) > 0) {
      shown = shown.left(shown.lastIndexOf(QLatin1Char('('))).trimmed();
    }
    filterList.append(QStringLiteral("%1 (%2)").arg(shown, patterns.join(QLatin1Char(' '))));
  }
  QString selected = filterList.value(request.filter);
  // Start in the folder asked for (the shown file's), on the last chosen file when it lies
  // there; else where the last chosen file was.
  const QString file = QString::fromLocal8Bit(request.file);
  const QString folder = QString::fromLocal8Bit(request.initialDir);
  QString start = file;
  if (!folder.isEmpty()) {
    const bool fileThere = file.contains(QLatin1Char('/')) &&
                           QFileInfo(QFileInfo(file).absolutePath()) == QFileInfo(folder);
    if (!fileThere) start = folder;
  }
  if (start.isEmpty()) start = QString::fromStdString(lastOpenDir_);
  QWidget* parent = ParentFor(owner);
  QFileDialog dialog(parent, QString::fromLocal8Bit(request.title));
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setNameFilters(filterList);
  if (!selected.isEmpty()) dialog.selectNameFilter(selected);
  const QFileInfo startInfo(start);
  if (startInfo.isDir()) {
    dialog.setDirectory(start);
  } else if (!start.isEmpty()) {
    dialog.setDirectory(startInfo.absolutePath());
    dialog.selectFile(startInfo.fileName());
  }
  // The size, type and date columns as wide as what they show, the name column the rest, and
  // the dialog wide enough for them all beside the places (as far as the screen allows).
  const QFontMetrics fm(dialog.font());
  const int size = fm.horizontalAdvance(QStringLiteral("1023.9 KiB")) + 24;
  const int type = fm.horizontalAdvance(QStringLiteral("plain text document")) + 24;
  const int date = fm.horizontalAdvance(QLocale().toString(
                       QDateTime(QDate(2026, 12, 30), QTime(23, 59)), QLocale::ShortFormat)) +
                   32;
  const int name = fm.horizontalAdvance(QLatin1Char('x')) * 36;
  if (auto* view = dialog.findChild<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, size);
    header->resizeSection(2, type);
    header->resizeSection(3, date);
  }
  QSize wanted(name + size + type + date + fm.horizontalAdvance(QLatin1Char('x')) * 24 + 80,
               fm.height() * 26);
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  dialog.resize(wanted.expandedTo(dialog.sizeHint()));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  ReturnFocus(parent);
  const QString chosen =
      accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front() : QString();
  selected = dialog.selectedNameFilter();
  if (chosen.isEmpty()) return false;
  answer->path = QDir::toNativeSeparators(chosen).toLocal8Bit().toStdString();
  answer->filter = static_cast<int>(filterList.indexOf(selected));
  lastOpenDir_ = answer->path.substr(0, answer->path.rfind('/') + 1);
  return true;
}

std::function<QString(const QString&)> QtBackend::PrintFileQuestion() {
  return [this](const QString& last) -> QString {
    // The file the dialog has just named is this job's; any later job asks again.
    if (fileJustChosen_) {
      fileJustChosen_ = false;
      return last;
    }
    QWidget* parent = ParentFor(MainWindow());
    QFileDialog dialog(parent, QStringLiteral("Print to File"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (!last.isEmpty()) dialog.selectFile(last);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    ReturnFocus(parent);
    return accepted ? dialog.selectedFiles().front() : QString();
  };
}

PrinterDevice* QtBackend::PrintDialog(bool setup) {
  SyncAll();
  if (!printer_) printer_.reset(NewPrintTarget());
  if (!printer_) return nullptr;
  auto spooling = [this] {
    // The driver spools a page: the program's windows repaint and Cancel can be clicked.
    SyncAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  };
  // QV_PRINT_TO_PDF=PATH answers a PDF printer writing PATH without asking (for tests and
  // for printing without a print server).
  if (const char* pdf = std::getenv("QV_PRINT_TO_PDF"); pdf && *pdf) {
    printer_->PrintToPdf(QString::fromLocal8Bit(pdf));
    return new QtPrinterDevice(printer_.get(), spooling);
  }
  QWidget* parent = ParentFor(MainWindow());
  const bool accepted = printer_->Choose(parent, setup);
  ReturnFocus(parent);
  if (!accepted) return nullptr;
  // Printing to a file: the file just named is the next job's.
  fileJustChosen_ = !setup && printer_->ToFile();
  return new QtPrinterDevice(printer_.get(), spooling, PrintFileQuestion());
}

PrinterDevice* QtBackend::OpenPrinter(const std::string& device) {
  if (!printer_) printer_.reset(NewPrintTarget());
  if (!printer_ || !printer_->Select(QString::fromLocal8Bit(device.c_str()))) return nullptr;
  return new QtPrinterDevice(
      printer_.get(),
      [this] {
        SyncAll();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
      },
      std::getenv("QV_PRINT_TO_PDF") ? std::function<QString(const QString&)>()
                                     : PrintFileQuestion());
}

void QtBackend::SetClipboardText(const uint8_t* bytes, size_t size) {
  // Every byte of the block goes over; only its final NUL ends it. A NUL inside the text
  // shows as the screen shows it.
  if (bytes == nullptr) size = 0;
  if (size > 0 && bytes[size - 1] == 0) --size;
  QGuiApplication::clipboard()->setText(DesktopText(bytes, size));
}

void QtBackend::SetSelectionText(const uint8_t* bytes, size_t size) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (bytes == nullptr || !clipboard->supportsSelection()) return;
  if (size > 0 && bytes[size - 1] == 0) --size;
  clipboard->setText(DesktopText(bytes, size), QClipboard::Selection);
}

void QtBackend::Help(HWND window, const std::string& path, UINT command) {
  (void)command;
  // The help text is shown read-only in a window of its own; a missing or unreadable file is
  // said so with its path, otherwise the command would seem to do nothing.
  const QString file = QString::fromLocal8Bit(path.c_str());
  QString why;
  if (!QFileInfo(file).isFile()) {
    why = QStringLiteral("The help file was not found:\n") + file;
  } else if (ShowHelpWindow(&helpWindow_, file, Text(ProgramName() + " Help"), &why)) {
    return;
  }
  ::MessageBox(window, why.toLocal8Bit().constData(), ProgramName().c_str(),
               MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace platform::qt
