// The desktop program as a module of its own: the whole viewer on the Qt backend, loaded by
// the program only when it runs on the desktop, so the automation mode never loads Qt.
#include "platform/qt/desktop.h"
#include "resources/resources.h"
#include "shell/shell.h"

extern "C" __attribute__((visibility("default"))) int QuilvaneDesktopMain(int argc, char** argv) {
  return platform::qt::RunDesktop(argc, argv, &kProgramResources, QuilvaneMain);
}
