// The parts of a path the viewer names things by, and the name a file is shown by: a file's
// extension is what follows the last '.' of its own name (a '.' in a folder's name is none), and
// a name without a '.' has none.
#pragma once

#include <cstring>

#include "platform/api.h"

// The extension's first character (after the dot), or null when the name has no extension.
inline const char* PathExtension(const char* path) {
  if (path == nullptr) return nullptr;
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(slash != nullptr ? slash + 1 : path, '.');
  return dot != nullptr ? dot + 1 : nullptr;
}

// How many leading characters of path remain when its extension and that dot are cut off.
inline size_t PathStemLength(const char* path) {
  const char* extension = PathExtension(path);
  return extension != nullptr ? static_cast<size_t>(extension - 1 - path) : std::strlen(path);
}

// The name a file is shown to the user by (title, boxes, the printing dialog): standard input
// as "standard input", a pipe's spool by the pipe's own path, any other file by its path.
inline const char* ShownPath(const char* path) {
  return IsStandardInput(path) ? "standard input" : GetNamedPath(path);
}
