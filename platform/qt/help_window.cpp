// The help window.
#include "platform/qt/help_window.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>

namespace platform::qt {

// Reads the text before touching any window, so a failed open leaves an open help window as it
// was; the caller's QPointer carries the window from call to call and turns null once closing
// deletes it, which makes the next call build a new one.
bool ShowHelpWindow(QPointer<QWidget>* kept, const QString& path, const QString& caption,
                    QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *why = QStringLiteral("The help file could not be read:\n") + path;
    return false;
  }
  // The help text is small; more than this is no help text.
  const QString text = QString::fromUtf8(file.read(4 << 20));
  auto* window = qobject_cast<QPlainTextEdit*>(kept->data());
  if (window == nullptr) {
    window = new QPlainTextEdit;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setReadOnly(true);
    window->setLineWrapMode(QPlainTextEdit::NoWrap);
    window->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(window->font());
    // About 84 columns by 36 lines of the fixed font set above.
    window->resize(metrics.horizontalAdvance(QLatin1Char('M')) * 84, metrics.lineSpacing() * 36);
    *kept = window;
  }
  window->setWindowTitle(caption);
  window->setPlainText(text);
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

}  // namespace platform::qt
