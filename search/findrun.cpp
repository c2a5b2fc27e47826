// The window's side of a search on worker threads.
#include "search/findrun.h"

#include <chrono>
#include <string>
#include <vector>

#include "display/counting.h"
#include "resources/qvdlg.h"

namespace {

constexpr auto kProgressAfter = std::chrono::milliseconds(500);
constexpr DWORD kWaitMs = 50;  // between looks for Esc while no worker posts

}  // namespace

FindRunResult RunFind(HWND window, FindRequest request, const char* title) {
  FindRunResult run;
  if (window == nullptr) {
    FindJob job(std::move(request), nullptr);
    job.Wait();
    run.result = job.Outcome().value_or(ScanResult{ScanEnd::stopped, {}, 0});
    return run;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<MSG> kept;
  bool titleChanged = false;
  int seen = 0;  // the percent the posts taken so far tell
  // A key typed before the search began stops it before it starts.
  if (EscapePressed(window, &kept)) {
    for (const MSG& m : kept) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    run.result.end = ScanEnd::stopped;
    return run;
  }
  BeginBackgroundWork();
  {
    FindJob job(std::move(request), [window] { PostMessage(window, QVM_FINDPROGRESS, 0, 0); });
    for (;;) {
      if (EscapePressed(window, &kept)) {
        job.Stop();
        run.stoppedAt = seen;
      }
      MSG msg;
      bool posted = false;
      while (PeekMessage(&msg, window, QVM_FINDPROGRESS, QVM_FINDPROGRESS, PM_REMOVE)) {
        posted = true;
      }
      if (std::optional<ScanResult> outcome = job.Outcome()) {
        run.result = *outcome;
        break;
      }
      if (posted) seen = job.Percent();
      if (posted && std::chrono::steady_clock::now() - start >= kProgressAfter) {
        const std::string text = std::string(title) + " searching " + std::to_string(seen) + "%";
        SetWindowText(window, text.c_str());
        titleChanged = true;
      }
      if (!posted) WaitForWorkers(kWaitMs);
    }
  }
  // What the workers posted before they ended goes with them.
  MSG msg;
  while (PeekMessage(&msg, window, QVM_FINDPROGRESS, QVM_FINDPROGRESS, PM_REMOVE)) {
  }
  EndBackgroundWork();
  if (titleChanged) SetWindowText(window, title);
  for (const MSG& m : kept) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  return run;
}
