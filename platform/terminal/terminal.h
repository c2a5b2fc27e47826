// The viewer in the terminal it was started from.
#pragma once

#include "platform/api.h"
#include "platform/core/backend.h"

namespace platform::terminal {

// Standard input and output are both a terminal.
bool TerminalAvailable();
// A display server is named (DISPLAY, WAYLAND_DISPLAY) or Qt is told which platform to use.
bool DisplayNamed();
// argv holds the program's arguments after --terminal. Answers the exit code; without a
// terminal prints why and answers 1.
int RunTerminal(int argc, char** argv, const ResourceSet* resources, ProgramMain entry);

}  // namespace platform::terminal
