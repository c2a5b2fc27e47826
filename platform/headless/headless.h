// The automation mode: the viewer on the in-memory display, driven by a script, reporting on
// standard output (docs/automation.md).
#pragma once

#include <string>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace platform::headless {

// Answers the value of a named field of the program's state, or false when no field has the
// name: a number, colour or word as the report writes it (decimal numbers, #RRGGBB colours),
// or, with *text set, a text's bytes, which the report quotes and escapes as all its texts.
using StateReporter = bool (*)(const std::string& name, std::string* value, bool* text);

// The in-memory display's fixed system metrics (GetSystemMetrics): a 640 x 480 screen with
// 16-pixel scroll bars, a 20-pixel caption, 1-pixel borders, 4-pixel frames and an 18-pixel
// menu bar; 0 for any other index. Every automation report's geometry follows from them.
int FixedSystemMetric(int index);

// argv holds the words after --headless: [--module PATH] [--script FILE] [--] [COMMAND LINE...].
// Answers the process exit code (the program's, or 2 after a script error).
int RunHeadless(int argc, char** argv, const ResourceSet* resources, ProgramMain entry,
                StateReporter reporter);

// The in-memory display for tests, without a program entry: a test creates its own windows
// with the api, then drives them with script lines. Installing a Session makes it the
// backend; only one exists at a time.
class Session {
 public:
  explicit Session(const ResourceSet* resources = nullptr, StateReporter reporter = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Carries out one script line (input, report or failure injection), then handles every
  // resulting message until idle, as the automation mode does between lines. Message boxes,
  // dialogs and common dialogs that open meanwhile take their lines from Queue() (below) and,
  // when none is queued, a message box answers its first button and a dialog is cancelled.
  // Answers the report lines this produced (events and asked-for reports), each ending "\n".
  std::string Run(const std::string& line);
  // Lines for the next message box, dialog or common dialog to consume.
  void Queue(const std::string& line);
  // Handles messages until idle.
  void Pump();
  // The module path GetModuleFileName answers (default: the test program's own).
  void SetModulePath(const std::string& path);
  // The display's clock (GetTickCount): pace milliseconds pass before each line (default
  // 1000), and AdvanceClock moves it on.
  void SetLinePace(uint32_t pace);
  void AdvanceClock(uint32_t ms);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace platform::headless
