// The program's options: which front end runs, and where its own words end and the file's
// name begins. --help and --version are answered here.
#pragma once

enum class FrontEnd { Chosen, Terminal, Headless };

struct ProgramOptions {
  FrontEnd front = FrontEnd::Chosen;  // Chosen: the desktop, or the terminal when no display
  int first = 1;                      // argv's first word the front end takes
};

// Reads the options at the front of argv. Answers -1 when the program is to run as options
// says, or the exit code once it is done: 0 after --help or --version, 2 after an option it
// does not know (said on standard error).
int ReadOptions(int argc, char** argv, ProgramOptions* options);
