// The automation mode: the viewer on the in-memory display, driven by a script, reporting on
// standard output (docs/automation.md).
#pragma once

#include <string>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace platform::headless {

// Answers the value of a named field of the program's state in the report's form
// (decimal numbers, #RRGGBB colours, quoted escaped texts), or false when no field has the name.
using StateReporter = bool (*)(const std::string& name, std::string* value);

// argv holds the words after --headless: [--module PATH] [--script FILE] [--] [COMMAND LINE...].
// Answers the process exit code (the program's, or 2 after a script error).
int RunHeadless(int argc, char** argv, const ResourceSet* resources, ProgramMain entry,
                StateReporter reporter);

}  // namespace platform::headless
