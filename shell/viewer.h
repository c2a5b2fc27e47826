// The main window's record: the document it shows, its view of it, and the settings and handles
// of the shell. The program's entry owns one and hands it to CreateWindow, so the window
// procedure finds it as the window's data; every procedure below the shell is handed the parts
// it works on.
#pragma once

#include <memory>
#include <string>

#include "fileaccess/document.h"
#include "platform/api.h"
#include "search/engine/filterjob.h"
#include "state/viewer.h"

// The main window's class.
inline constexpr const char* kMainClassName = "Quilvane";

// Search, Filter: what it looks for, the lines it has found and, while it runs, its job.
struct LineFilter {
  FilterSettings settings;
  std::shared_ptr<const Pattern> pattern;
  FilteredLines lines;
  std::unique_ptr<FilterJob> job;
  int64_t firstLine = 0;        // the line the job began on
  int64_t scanned = 0;          // lines looked at, matching or not
  ScanEnd end = ScanEnd::none;  // how the last job ended: none (at the document's end),
  int error = 0;                // stopped (Esc), tooCostly or readError (error: its errno)
};

struct Viewer {
  Document document;
  View view;
  // While a filter is shown, view is the filter's view and fullView the view of every line,
  // which Show All Lines brings back.
  View fullView;
  std::unique_ptr<LineFilter> filter;
  FilterSettings filterChoice;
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
