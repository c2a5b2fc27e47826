// The main window's record: the document it shows, its view of it, and the settings and handles
// of the shell. The program's entry owns one and hands it to CreateWindow, so the window
// procedure finds it as the window's data; every procedure below the shell is handed the parts
// it works on.
#pragma once

#include <string>

#include "fileaccess/document.h"
#include "platform/api.h"
#include "state/viewer.h"

// The main window's class.
inline constexpr const char* kMainClassName = "Quilvane";

struct Viewer {
  Document document;
  View view;
  DisplayOptions options;
  SearchState search;
  WindowPlacement placement;
  ProgramPaths paths;
  ShellState shell;
  // The title last composed, so that the count's progress can compose it again.
  std::string titleName;
  bool titleBytes = false;
  bool titleAfterOpen = false;
  bool readErrorShown = false;  // the document's read error has been told
  // The file whose snapshot was told to have stopped at a read that would wait: not told again
  // when the same file is read again (Reload).
  std::string waitToldPath;
  // The failure of compressed data last told, and the file's path: the same failure is not told
  // again when the same file is read again (Reload, Follow End as it grows).
  std::string failureToldPath;
  SourceRead failureTold;
  bool followEnd = false;         // Options, Follow End
  bool followEndForPipe = false;  // on for a pipe's spool, not the user's choice to keep
  bool reloading = false;         // a look at the file never starts inside a reload
};

// The record of the main window (null for any other window, or one that is gone).
Viewer* ViewerOf(HWND window);
