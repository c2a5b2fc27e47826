// A fault at a procedure's edge ends the program with a report, instead of a silent state that
// holds references into frames the exception unwound.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/core.h"

namespace platform {

void ReportFault(const std::string& where, const std::string& what) {
  // Only once: a fault while the backend gives back goes straight to the report.
  static bool reporting = false;
  if (!reporting) {
    reporting = true;
    if (Backend* backend = core::B()) backend->GiveBack();
  }
  const std::string name = ProgramName().empty() ? std::string("program") : ProgramName();
  std::fprintf(stderr, "%s: internal error in %s: %s; the program ends\n", name.c_str(),
               where.c_str(), what.c_str());
  std::fflush(stderr);
  std::_Exit(kFaultExitCode);
}

namespace core {

std::string ProcedureName(HWND window, UINT message) {
  char number[16];
  std::snprintf(number, sizeof number, "0x%04X", message);
  std::string who = "a window procedure";
  if (Alive(window)) {
    if (window->isDialog) {
      who = "the dialog procedure of " + window->dialogName;
    } else if (window->isControl) {
      who = "the procedure of control " + std::to_string(window->id);
    } else if (window->cls != nullptr) {
      who = "the window procedure of class " + window->cls->name;
    }
  }
  return who + " (message " + number + ")";
}

}  // namespace core
}  // namespace platform
