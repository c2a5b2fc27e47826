// Dropped files: a window says it accepts them, the backend hands in the paths of a drop, and
// the window reads them through the drop's 16-bit handle until it finishes with it.
#include <cstring>

#include "platform/core/core.h"

using namespace platform::core;

void DragAcceptFiles(HWND window, BOOL accept) {
  if (Alive(window)) window->acceptsFiles = accept != FALSE;
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  const auto it = G().drops.find(drop);
  if (it == G().drops.end()) return 0;
  const std::vector<std::string>& paths = it->second;
  if (index == 0xFFFF) return static_cast<UINT>(paths.size());
  if (index >= paths.size()) return 0;
  const std::string& path = paths[index];
  if (buffer == nullptr || size == 0) return static_cast<UINT>(path.size());
  const size_t n = path.size() < size - 1u ? path.size() : size - 1u;
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) {
  G().drops.erase(drop);
}

namespace platform {

bool AcceptsDroppedFiles(HWND window) {
  return Alive(window) && window->acceptsFiles && AcceptsInput(window);
}

bool InputDropFiles(HWND window, const std::vector<std::string>& paths) {
  if (paths.empty() || !AcceptsDroppedFiles(window)) return false;
  Core& g = G();
  if (g.drops.size() >= 0xFFFF) return false;
  // Handles of unfinished drops are never handed out again.
  do {
    ++g.nextDrop;
  } while (g.nextDrop == 0 || g.drops.count(g.nextDrop) != 0);
  g.drops[g.nextDrop] = paths;
  Post(window, WM_DROPFILES, g.nextDrop, 0);
  return true;
}

}  // namespace platform
