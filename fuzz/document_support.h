// Loading a generated file as a document for the window and search targets, and a plain
// reading of the whole file in memory to compare with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless/headless.h"
#include "state/viewer.h"

namespace fuzz {

// The in-memory display answers any box the loading path opens.
inline void EnsureSession() {
  static platform::headless::Session* session = new platform::headless::Session();
  (void)session;
}

// Loads bytes as text lines or as 16-byte rows, the file type chosen by hand so that no
// warning box takes part. False when the load failed.
inline bool LoadBytes(const std::string& bytes, RowScheme scheme) {
  EnsureSession();
  FreeFileBuffers();
  viewer = ViewerState{};
  const std::string path = ScratchPath("document.dat");
  if (!WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return false;
  viewer.options.autoDetect = 0;
  viewer.options.warningsOn = 0;
  viewer.options.textFileType = scheme == RowScheme::lines ? 1 : 0;
  viewer.options.hexFileType = scheme == RowScheme::lines ? 0 : 1;
  if (LoadDocument(path.c_str()) != 1) return false;
  return fileWindow.rowScheme == scheme;
}

// Where every display line of the whole file starts and where its text ends (its LF, or the
// end of the file, or the end of the row).
struct Lines {
  std::vector<uint64_t> start;
  std::vector<uint64_t> end;
  // The line that holds the byte at offset.
  uint16_t LineOf(uint64_t offset) const {
    size_t lo = 0, hi = start.size();
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      (start[mid] <= offset ? lo : hi) = mid;
    }
    return static_cast<uint16_t>(lo);
  }
};

// The bytes a document shows: a text document ends after its 65535th line.
inline std::string DocumentBytes(const std::string& bytes, RowScheme scheme) {
  if (scheme == RowScheme::hexRows) return bytes;
  size_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && ++lines == kMaxLines) return bytes.substr(0, i + 1);
  }
  return bytes;
}

inline Lines CutLines(const std::string& bytes, RowScheme scheme) {
  Lines lines;
  if (scheme == RowScheme::hexRows) {
    for (uint64_t at = 0; at < bytes.size(); at += 16) {
      lines.start.push_back(at);
      lines.end.push_back(at + 16 < bytes.size() ? at + 16 : bytes.size());
    }
    return lines;
  }
  uint64_t start = 0;
  for (uint64_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    lines.start.push_back(start);
    lines.end.push_back(i);
    start = i + 1;
  }
  if (start < bytes.size()) {
    lines.start.push_back(start);
    lines.end.push_back(bytes.size());
  }
  return lines;
}

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace fuzz
