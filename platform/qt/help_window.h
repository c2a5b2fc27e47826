// The help window: the program's help text, read-only, in a window of its own beside the main
// window. Help asked for again while it is open shows the text again in the same window.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform::qt {

// Shows the text file at path in the kept window (made when there is none). Answers false, with
// why set to the message for the user, when the file cannot be read.
bool ShowHelpWindow(QPointer<QWidget>* kept, const QString& path, const QString& caption,
                    QString* why);

}  // namespace platform::qt
