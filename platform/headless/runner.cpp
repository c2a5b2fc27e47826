// The automation mode: runs the program on the in-memory display, feeding it the script's
// lines whenever it is idle, and writes the report to standard output.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/headless/display.h"
#include "platform/headless/headless.h"

namespace platform::headless {
namespace {

class RunnerDisplay : public Display {
 public:
  explicit RunnerDisplay(LineReader* reader) : reader_(reader) {}

  bool WaitForInput() override {
    if (NextTick()) return true;
    if (std::optional<ScriptLine> line = reader_->Next()) {
      Carry(*line, Place::Program, nullptr);
      return true;
    }
    if (HWND modal = ActiveModal())
      ScriptError(reader_->LastNumber(),
                  "dialog " + GetWindowInfo(modal).className + " is still open");
    // The end of the script closes the main window as the system menu's Close does.
    if (!closed_ && MainWindow() != nullptr) {
      closed_ = true;
      InputClose(MainWindow());
      return true;
    }
    return false;
  }

  [[noreturn]] void Abort(int line, const std::string& why) {
    Emit("script error " + std::to_string(line) + ": " + why);
    std::fflush(stdout);
    // The program is somewhere inside its own procedures: end here, running none of its
    // shutdown (no profile is written after a script error).
    std::_Exit(2);
  }

 protected:
  std::optional<ScriptLine> NextLine() override { return reader_->Next(); }
  void ScriptError(int line, const std::string& why) override { Abort(line, why); }
  void NoLineFor(const std::string& what) override {
    Abort(reader_->LastNumber(), "the " + what + " is still open");
  }

 private:
  LineReader* reader_;
  bool closed_ = false;
};

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int RunHeadless(int argc, char** argv, const ResourceSet* resources, ProgramMain entry,
                StateReporter reporter) {
  std::string module, scriptPath;
  bool haveScript = false;
  int i = 0;
  for (; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") {
      ++i;
      break;
    }
    if (word != "--module" && word != "--script") break;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "quilvane: %s needs a value\n", word.c_str());
      return 2;
    }
    if (word == "--module") {
      module = argv[++i];
    } else {
      scriptPath = argv[++i];
      haveScript = true;
    }
  }
  std::string commandLine;
  for (int k = i; k < argc; ++k) commandLine += (k > i ? " " : "") + std::string(argv[k]);

  // With the script in a file of its own, "-" is what standard input brings, as elsewhere.
  if (haveScript && commandLine == "-") commandLine = "/dev/stdin";
  std::ifstream file;
  if (haveScript) {
    file.open(scriptPath, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "quilvane: cannot read the script %s\n", scriptPath.c_str());
      return 2;
    }
  }
  LineReader reader(haveScript ? static_cast<std::istream*>(&file) : &std::cin);
  RunnerDisplay display(&reader);
  display.SetSink(WriteOut);
  display.SetModulePath(module);
  display.SetStateReporter(reporter);
  Install(&display, resources);

  // Failures armed before every other line hold from start-up on.
  while (const ScriptLine* line = reader.Peek()) {
    if (!Display::IsFailureLine(*line)) break;
    display.Carry(*reader.Next(), Place::Program, nullptr);
  }

  const int code = RunProgram(entry, commandLine, SW_SHOWNORMAL);
  if (const ScriptLine* left = reader.Peek()) display.Abort(left->number, "the program has ended");
  display.Emit("exit " + std::to_string(code));
  return code;
}

}  // namespace platform::headless
