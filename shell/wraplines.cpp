// Options, Wrap Lines: text lines longer than the window go on in the rows below them. Kept in
// the profile; the hex display is not wrapped.
#include <string>
#include <vector>

#include "display/display.h"
#include "display/wraprows.h"
#include "fileaccess/filewindow.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/profilenames.h"

void WrapLinesCommand(HWND window, Viewer& viewer) {
  View& view = viewer.view;
  view.wrapLines = view.wrapLines == 1 ? 0 : 1;
  // The line on top stays; its first row goes on top.
  view.targetTopLine = view.topLine;
  view.targetTopRow = 0;
  view.firstColumn = 0;
  view.lineScrollPending = 0;
  if (viewer.document.fileLoaded != 1) return;
  UpdateScrollRanges(window, viewer.document, view);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

bool WrapLinesOn(const Viewer& viewer) {
  return viewer.view.wrapLines == 1;
}

void LoadWrapLines(Viewer& viewer) {
  viewer.view.wrapLines =
      GetPrivateProfileInt(kProfileSection, kKeyWrapLines, 0, viewer.paths.profilePath) != 0 ? 1
                                                                                             : 0;
}

// Off is the default: a profile without the key keeps going without it.
void AddWrapLinesKey(Viewer& viewer, std::vector<std::string>* keys,
                     std::vector<std::string>* values) {
  char old[2] = {};
  GetPrivateProfileString(kProfileSection, kKeyWrapLines, "", old, sizeof old,
                          viewer.paths.profilePath);
  if (viewer.view.wrapLines == 0 && old[0] == '\0') return;
  keys->push_back(kKeyWrapLines);
  values->push_back(viewer.view.wrapLines == 1 ? "1" : "0");
}
