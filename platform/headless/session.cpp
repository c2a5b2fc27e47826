// The test Session: the in-memory display driven line by line from a test, with queued lines
// for the message boxes and dialogs that open meanwhile.
#include <deque>

#include "platform/headless/display.h"
#include "platform/headless/headless.h"

namespace platform::headless {
namespace {

// Bound on the messages one Pump handles, so a window that keeps invalidating itself fails the
// test instead of hanging it.
constexpr int kPumpLimit = 1000000;

class SessionDisplay : public Display {
 public:
  std::deque<std::string> queue;

  bool WaitForInput() override {
    if (NextTick()) return true;
    if (std::optional<ScriptLine> line = NextLine()) {
      Carry(*line, Place::Program, nullptr);
      return true;
    }
    HWND modal = ActiveModal();
    if (modal == nullptr) return false;
    if (modal != cancelled_) {
      cancelled_ = modal;
      PostMessage(modal, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
      return true;
    }
    // Cancel did not close it: force it, so that a test never hangs.
    Emit("script error 0: dialog " + GetWindowInfo(modal).className + " left open");
    EndDialog(modal, 0);
    return true;
  }

  void DialogClosed(HWND dialog, const std::string& name, int result) override {
    if (dialog == cancelled_) cancelled_ = nullptr;
    Display::DialogClosed(dialog, name, result);
  }

  void Forget() {
    queue.clear();
    cancelled_ = nullptr;
  }

 protected:
  std::optional<ScriptLine> NextLine() override {
    while (!queue.empty()) {
      ScriptLine line = ParseLine(queue.front(), 0);
      queue.pop_front();
      if (!line.words.empty() || !line.error.empty()) return line;
    }
    return std::nullopt;
  }
  void ScriptError(int line, const std::string& why) override {
    Emit("script error " + std::to_string(line) + ": " + why);
  }
  void NoLineFor(const std::string& what) override { (void)what; }

 private:
  HWND cancelled_ = nullptr;  // the modal dialog already sent IDCANCEL for want of lines
};

// One display for the whole test program: the core may still hold its surfaces and printers
// after a Session ends, so it outlives every Session.
SessionDisplay& TheDisplay() {
  static SessionDisplay* display = new SessionDisplay();
  return *display;
}

}  // namespace

struct Session::Impl {
  std::string output;
};

Session::Session(const ResourceSet* resources, StateReporter reporter) : impl_(new Impl) {
  SessionDisplay& display = TheDisplay();
  display.Forget();
  display.ResetRecords();
  display.SetModulePath("");
  display.SetStateReporter(reporter);
  display.SetSink([impl = impl_](const std::string& line) { impl->output += line; });
  Install(&display, resources);
}

Session::~Session() {
  SessionDisplay& display = TheDisplay();
  display.Forget();
  display.SetSink(nullptr);
  display.SetStateReporter(nullptr);
  FailReadsFrom(-1);  // an injected read failure ends with its session
  delete impl_;
}

std::string Session::Run(const std::string& line) {
  // Lines run when the program is idle, as in the automation mode: what a test did directly
  // (an invalidation, a posted message) is handled first.
  Pump();
  TheDisplay().Carry(ParseLine(line, 0), Place::Program, nullptr);
  Pump();
  while (TheDisplay().NextTick()) Pump();
  // Everything reported since the last Run, so that events of calls a test made directly
  // (a message box of its own) reach it too.
  std::string out;
  out.swap(impl_->output);
  return out;
}

void Session::Queue(const std::string& line) {
  TheDisplay().queue.push_back(line);
}

void Session::Pump() {
  for (int i = 0; i < kPumpLimit; ++i) {
    if (IsIdle()) return;
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) continue;
    bool handled = false;
    for (HWND dialog : Dialogs()) {
      if (IsWindow(dialog) && IsDialogMessage(dialog, &msg)) {
        handled = true;
        break;
      }
    }
    if (handled) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  impl_->output +=
      "script error 0: still not idle after " + std::to_string(kPumpLimit) + " messages\n";
}

void Session::SetModulePath(const std::string& path) {
  TheDisplay().SetModulePath(path);
}

void Session::SetLinePace(uint32_t pace) {
  TheDisplay().SetLinePace(pace);
}

void Session::AdvanceClock(uint32_t ms) {
  TheDisplay().AdvanceClock(ms);
}

}  // namespace platform::headless
