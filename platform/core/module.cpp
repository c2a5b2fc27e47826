// The program's own file name: the backend's module path (the automation mode's --module, or
// the real executable).
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace {

std::string ExecutablePath() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

// Copies at most size - 1 bytes and a NUL; answers the number of bytes copied.
int GetModuleFileName(HINSTANCE instance, char* buffer, int size) {
  (void)instance;
  if (buffer == nullptr || size <= 0) return 0;
  platform::Backend* backend = platform::CurrentBackend();
  std::string path = backend != nullptr ? backend->ModulePath() : std::string();
  if (path.empty()) path = ExecutablePath();
  const size_t n =
      path.size() < static_cast<size_t>(size) - 1 ? path.size() : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
