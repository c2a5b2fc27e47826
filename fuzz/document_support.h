// Loading a generated file as a document for the window and search targets, and a plain
// reading of the whole file in memory to compare with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless/headless.h"
#include "shell/viewer.h"
#include "tests/support/reference_lines.h"

namespace fuzz {

// The in-memory display answers any box the loading path opens.
inline void EnsureSession() {
  static platform::headless::Session* session = new platform::headless::Session();
  (void)session;
}

// A main window's record for one input: its document's buffers go with it.
struct Fuzzed {
  std::unique_ptr<Viewer> record = std::make_unique<Viewer>();
  Viewer& viewer = *record;
  ~Fuzzed() { FreeFileBuffers(viewer.document); }
};

// Loads bytes as text lines or as 16-byte rows, the file type chosen by hand so that no
// warning box takes part. False when the load failed.
inline bool LoadBytes(Viewer& viewer, const std::string& bytes, RowScheme scheme) {
  EnsureSession();
  const std::string path = ScratchPath("document.dat");
  if (!WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return false;
  viewer.options.autoDetect = 0;
  viewer.options.warningsOn = 0;
  viewer.options.textFileType = scheme == RowScheme::lines ? 1 : 0;
  viewer.options.hexFileType = scheme == RowScheme::lines ? 0 : 1;
  if (LoadDocument(viewer.document, viewer.options, viewer.view.hexDisplay, path.c_str()).status !=
      LoadStatus::loaded) {
    return false;
  }
  // The models read the file's own bytes: one that starts as a compressed file does is read
  // again as those bytes (the compressed source has a target of its own).
  if (viewer.document.compression != Compression::none) {
    viewer.document.showCompressed = 1;
    if (LoadDocument(viewer.document, viewer.options, viewer.view.hexDisplay, path.c_str())
            .status != LoadStatus::loaded) {
      return false;
    }
  }
  // The models cut lines at LF bytes: a document found to be UTF-16 (whose lines end at the LF
  // unit) is read again in the OEM set.
  if (IsUtf16(viewer.document.characterSet)) {
    SetNextCharacterSet(viewer.document, CharacterSet::oem);
    if (LoadDocument(viewer.document, viewer.options, viewer.view.hexDisplay, path.c_str())
            .status != LoadStatus::loaded) {
      return false;
    }
  }
  CountRest(viewer.document);
  return viewer.document.window.rowScheme == scheme;
}

// Where every display line of the whole file starts and where its text ends.
using Lines = qvtest::Lines;

// A line number from the input, below bound: three bytes, so that lines past 65535 are met.
inline LineNumber LineBelow(Input& in, int64_t bound) {
  const uint32_t low = in.Word();
  const uint32_t value = low | (uint32_t{in.Byte()} << 16);
  return LineNumber(bound <= 0 ? 0 : static_cast<int64_t>(value % static_cast<uint64_t>(bound)));
}

inline Lines CutLines(const std::string& bytes, RowScheme scheme) {
  return scheme == RowScheme::hexRows ? qvtest::Rows(bytes) : qvtest::TextLines(bytes);
}

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace fuzz
