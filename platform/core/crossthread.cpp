// Messages from worker threads. A worker's PostMessage touches nothing of the core: the
// message waits in the inbox under its lock, the backend is woken, and the main thread takes
// the inbox into the queue (dropping messages for windows that are gone) whenever it looks
// at the queue. Background work that has begun keeps the program from being idle.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/core.h"

namespace platform::core {

namespace {

struct Inbox {
  std::mutex lock;
  std::condition_variable posted;
  std::vector<MSG> messages;
  int working = 0;  // BeginBackgroundWork less EndBackgroundWork; main thread only
  // The first thread to reach the core is the main one: it creates every window.
  const std::thread::id mainThread = std::this_thread::get_id();
};

Inbox& In() {
  static Inbox inbox;
  return inbox;
}

}  // namespace

bool OnMainThread() {
  return std::this_thread::get_id() == In().mainThread;
}

BOOL PostFromWorker(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Inbox& in = In();
  {
    std::lock_guard<std::mutex> hold(in.lock);
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    in.messages.push_back(m);
  }
  in.posted.notify_all();
  // The backend is set before any worker starts and cleared after every one has ended.
  if (Backend* backend = B(); backend != nullptr) backend->WorkerPosted();
  return TRUE;
}

void TakeWorkerPosts() {
  Inbox& in = In();
  std::vector<MSG> taken;
  {
    std::lock_guard<std::mutex> hold(in.lock);
    if (in.messages.empty()) return;
    taken.swap(in.messages);
  }
  for (const MSG& m : taken) {
    if (m.hwnd != nullptr && !Alive(m.hwnd)) continue;
    Post(m.hwnd, m.message, m.wParam, m.lParam);
  }
}

bool WorkPending() {
  Inbox& in = In();
  std::lock_guard<std::mutex> hold(in.lock);
  return in.working > 0 || !in.messages.empty();
}

bool WorkerPostsWaiting() {
  Inbox& in = In();
  std::lock_guard<std::mutex> hold(in.lock);
  return !in.messages.empty();
}

void WaitForWorkerPost(int milliseconds) {
  Inbox& in = In();
  std::unique_lock<std::mutex> hold(in.lock);
  in.posted.wait_for(hold, std::chrono::milliseconds(milliseconds),
                     [&in] { return !in.messages.empty() || in.working == 0; });
}

}  // namespace platform::core

using namespace platform::core;

void BeginBackgroundWork() {
  Inbox& in = In();
  std::lock_guard<std::mutex> hold(in.lock);
  ++in.working;
}

void EndBackgroundWork() {
  Inbox& in = In();
  {
    std::lock_guard<std::mutex> hold(in.lock);
    if (in.working > 0) --in.working;
  }
  in.posted.notify_all();
}

void WaitForWorkers(DWORD milliseconds) {
  WaitForWorkerPost(static_cast<int>(std::min<DWORD>(milliseconds, 60000)));
}
