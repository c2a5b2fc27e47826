// Runs the desktop program from its module beside the executable (argv: the arguments after
// the program's name). Answers the exit code, or 1 with a message when the module cannot be
// loaded.
#pragma once

int RunDesktopModule(int argc, char** argv);
