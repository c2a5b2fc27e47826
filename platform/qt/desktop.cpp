// The desktop program's entry: checks for a display, starts Qt and runs the program on the
// desktop backend. The program's own message loop runs; Qt's events are handled whenever the
// program waits for input.
#include "platform/qt/desktop.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qt/qt_backend.h"

namespace platform::qt {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A local X display (":N" or ":N.S") answers on its socket; other forms are left to Qt.
bool LocalXDisplayAnswers(const char* display) {
  if (display[0] != ':') return true;
  const int number = std::atoi(display + 1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return true;
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  if (ok) return true;
  // The abstract socket that some servers use instead.
  std::memset(address.sun_path, 0, sizeof address.sun_path);
  const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                   "/tmp/.X11-unix/X%d", number);
  const int fd2 = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd2 < 0) return true;
  const bool ok2 =
      connect(fd2, reinterpret_cast<sockaddr*>(&address),
              static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0;
  close(fd2);
  return ok2;
}

bool HaveDisplay() {
  // An explicit platform (offscreen, vnc, ...) needs no display server.
  if (Set("QT_QPA_PLATFORM")) return true;
  if (Set("WAYLAND_DISPLAY")) return true;
  return Set("DISPLAY") && LocalXDisplayAnswers(std::getenv("DISPLAY"));
}

// A style's icon fetched when it is first drawn. The menu bar's extension button (shown only
// when the menus do not fit) asks for its icon when the bar is made, and reading that icon
// loads every image format plugin to learn the file's format.
class DeferredIcon : public QIconEngine {
 public:
  DeferredIcon(const QStyle* style, QStyle::StandardPixmap which)
      : style_(const_cast<QStyle*>(style)), which_(which) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  QIconEngine* clone() const override { return new DeferredIcon(*this); }

 private:
  QIcon& Real() {
    if (!fetched_ && style_) {
      fetched_ = true;
      icon_ = style_->standardIcon(which_);
    }
    return icon_;
  }
  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  bool fetched_ = false;
  QIcon icon_;
};

// The style Qt would choose, with the menu bar's extension icon deferred.
class DesktopStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton && option == nullptr)
      return QIcon(new DeferredIcon(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

void PrepareDesktopStart() {
  if (!Set("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  // Without a bus there is no global menu to offer the menus to: Qt does not ask for one.
  if (std::strcmp(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:") == 0)
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
}

void PrepareDesktopStyle() {
  // The application owns its style; a new application gets a new one.
  static QPointer<QStyle> installed;
  if (installed) return;
  installed = new DesktopStyle;
  QApplication::setStyle(installed);
}

int RunDesktop(int argc, char** argv, const ResourceSet* resources, ProgramMain entry) {
  if (!HaveDisplay()) {
    std::fputs(
        "quilvane: no display found; set DISPLAY or WAYLAND_DISPLAY, or use --terminal or "
        "--headless\n",
        stderr);
    return 1;
  }
  // The command line is the arguments joined with single blanks, unparsed beyond that.
  std::string commandLine;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) commandLine += ' ';
    commandLine += argv[i];
  }
  std::unique_ptr<QApplication> ownApp;
  if (!QApplication::instance()) {
    PrepareDesktopStart();
    static int qtArgc = 1;
    static char name[] = "quilvane";
    static char* qtArgv[] = {name, nullptr};
    ownApp = std::make_unique<QApplication>(qtArgc, qtArgv);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  PrepareDesktopStyle();
  QtBackend* existing = Desktop();
  std::unique_ptr<QtBackend> own;
  QtBackend* backend = existing;
  if (!backend) {
    own = std::make_unique<QtBackend>();
    backend = own.get();
  }
  Install(backend, resources);
  const int code = RunProgram(entry, commandLine, SW_SHOWNORMAL);
  QCoreApplication::processEvents();
  return code;
}

}  // namespace platform::qt
