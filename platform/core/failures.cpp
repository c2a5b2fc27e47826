// Armed failures of the kernel services, by kind ("globalalloc", "localalloc",
// "openclipboard", "createdialog", ...): each TakeFailure of an armed kind uses up one.
#include "platform/core/failures.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/core/backend.h"

namespace platform {
namespace {

std::mutex& FailureLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, int>& Armed() {
  static std::map<std::string, int> armed;
  return armed;
}

}  // namespace

// Arming replaces what was armed for that kind; a count of 0 or less disarms it.
void ArmFailure(const std::string& what, int count) {
  std::lock_guard<std::mutex> guard(FailureLock());
  if (count > 0) {
    Armed()[what] = count;
  } else {
    Armed().erase(what);
  }
}

bool TakeFailure(const char* what) {
  if (what == nullptr) return false;
  {
    std::lock_guard<std::mutex> guard(FailureLock());
    auto found = Armed().find(what);
    if (found != Armed().end()) {
      if (--found->second <= 0) Armed().erase(found);
      return true;
    }
  }
  // A backend may arm failures of its own (outside the lock: it may call back into us).
  Backend* backend = CurrentBackend();
  return backend != nullptr && backend->FailNext(what);
}

}  // namespace platform
