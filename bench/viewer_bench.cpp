// Micro benchmarks of the hot paths: counting, indexing, the hex row text, a page paint in each
// view on the in-memory display, a search that misses, and window jumps. Run from the folder
// that holds the files bench.sh generates (text3m.txt, lf3m.txt, random1m.bin, lines98m.txt).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace {

// A document of its own for each benchmark, as the main window would hold it.
struct Bench {
  std::unique_ptr<Viewer> record = std::make_unique<Viewer>();
  Viewer& viewer = *record;
  ~Bench() { FreeFileBuffers(viewer.document); }
};

bool Load(Viewer& viewer, const char* path) {
  if (LoadDocument(viewer.document, viewer.options, viewer.view.hexDisplay, path).status !=
      LoadStatus::loaded) {
    return false;
  }
  CountRest(viewer.document);
  return true;
}

void BM_CountLines(benchmark::State& state, const char* path) {
  Bench bench;
  Viewer& viewer = bench.viewer;
  if (!Load(viewer, path)) return state.SkipWithError("missing input file");
  for (auto _ : state) {
    _llseek(viewer.document.fileHandle, 0, SEEK_SET_);
    benchmark::DoNotOptimize(CountLines(viewer.document));
  }
  state.SetBytesProcessed(state.iterations() * viewer.document.fileSize);
}
BENCHMARK_CAPTURE(BM_CountLines, text, "text3m.txt");
BENCHMARK_CAPTURE(BM_CountLines, lf, "lf3m.txt");

void BM_IndexWindow(benchmark::State& state, const char* path) {
  Bench bench;
  Viewer& viewer = bench.viewer;
  if (!Load(viewer, path)) return state.SkipWithError("missing input file");
  for (auto _ : state) IndexWindow(viewer.document);
  state.SetBytesProcessed(state.iterations() *
                          (viewer.document.window.dataEnd - viewer.document.window.buffer));
}
BENCHMARK_CAPTURE(BM_IndexWindow, text, "text3m.txt");
BENCHMARK_CAPTURE(BM_IndexWindow, lf, "lf3m.txt");

void BM_FormatHexRow(benchmark::State& state) {
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  char out[128];
  uint32_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatHexRow(out, bytes, 16, 16, offset));
    offset += 16;
  }
  state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_FormatHexRow);

void BM_FindLineMiss(benchmark::State& state, bool forward, bool ignoreCase) {
  Bench bench;
  Viewer& viewer = bench.viewer;
  if (!Load(viewer, "text3m.txt")) return state.SkipWithError("missing input file");
  viewer.search.searchForward = forward ? 1 : 0;
  viewer.search.ignoreCase = ignoreCase ? 1 : 0;
  const LineNumber start = forward ? LineNumber(0) : viewer.document.lineCount - 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(FindLine(nullptr, viewer.document, viewer.search, "ZQXJZQXJQ", start));
  state.SetBytesProcessed(state.iterations() * viewer.document.fileSize);
}
BENCHMARK_CAPTURE(BM_FindLineMiss, forward_exact, true, false);
BENCHMARK_CAPTURE(BM_FindLineMiss, forward_folded, true, true);
BENCHMARK_CAPTURE(BM_FindLineMiss, backward_exact, false, false);
BENCHMARK_CAPTURE(BM_FindLineMiss, backward_folded, false, true);

void BM_PositionWindowJump(benchmark::State& state) {
  Bench bench;
  Viewer& viewer = bench.viewer;
  if (!Load(viewer, "lines98m.txt")) return state.SkipWithError("missing input file");
  const int64_t lines = viewer.document.lineCount.get();
  const LineNumber targets[] = {LineNumber(lines / 2), LineNumber(lines / 4),
                                LineNumber(lines * 3 / 4), LineNumber(0)};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(PositionWindow(viewer.document, targets[i++ % 4]));
}
BENCHMARK(BM_PositionWindowJump);

// A page paint of the real main window, started on the file as its command line, on the
// in-memory display.
void BM_PagePaint(benchmark::State& state, const char* path) {
  // Each run has its own display, so the class is registered in every one.
  platform::headless::Session session(&kProgramResources);
  Bench bench;
  Viewer& viewer = bench.viewer;
  HWND window = StartViewer(viewer, nullptr, nullptr, path, SW_SHOWNORMAL);
  if (window == nullptr) return state.SkipWithError("cannot start the viewer");
  session.Pump();  // the first paint, and the count in the background
  if (viewer.document.fileLoaded != 1) {
    DestroyWindow(window);
    return state.SkipWithError("missing input file");
  }
  for (auto _ : state) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  }
  DestroyWindow(window);
  session.Pump();
}
BENCHMARK_CAPTURE(BM_PagePaint, text, "text3m.txt");
BENCHMARK_CAPTURE(BM_PagePaint, hex, "random1m.bin");

}  // namespace

BENCHMARK_MAIN();
