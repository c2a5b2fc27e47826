// The front end chosen when none is asked for, and standard input taken as the file.
#pragma once

#include <vector>

// With no file named (or the name "-") and standard input not a terminal, standard input is
// the file: it is kept on a descriptor of its own, named as /dev/fd/N (a pipe's is spooled as
// it comes), and standard input becomes the terminal (/dev/tty), for the keys. Answers the
// arguments to use, ending in a null pointer.
std::vector<char*> StandardInputAsFile(int argc, char** argv);

// The desktop when the display named can be reached; else the terminal when there is one
// (with a note at exit that the display could not be reached); else says why.
int RunChosenFrontEnd(int argc, char** argv);
