// The desktop program on Qt 6 Widgets. This header includes no Qt.
#pragma once

#include "platform/api.h"
#include "platform/core/backend.h"

namespace platform::qt {

// argv holds the program's arguments after its name. Answers the exit code; without a display
// prints "quilvane: no display found; set DISPLAY or WAYLAND_DISPLAY, or use --terminal or
// --headless" and answers 1.
int RunDesktop(int argc, char** argv, const ResourceSet* resources, ProgramMain entry);
// Before the QApplication is made (RunDesktop does it for the one it makes): without a session
// bus nothing of the desktop needs one (the clipboard and the selection are the display's), so
// the bus library is kept from looking for dbus-launch on PATH and starting it.
void PrepareDesktopStart();
// Once the QApplication exists (RunDesktop does it): the style the desktop would choose, with
// what only some windows show made when first shown.
void PrepareDesktopStyle();

}  // namespace platform::qt
