// Micro benchmarks of the hot paths: counting, indexing, the hex row text, a page paint in each
// view on the in-memory display, a search that misses, and window jumps. Run from the folder
// that holds the files bench.sh generates (text3m.txt, lf3m.txt, random1m.bin, lines98m.txt).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "platform/headless/headless.h"
#include "search/search.h"
#include "state/viewer.h"

namespace {

bool Load(const char* path) {
  FreeFileBuffers();
  viewer = ViewerState{};
  if (LoadDocument(path) != 1) return false;
  CountRest();
  return true;
}

void BM_CountLines(benchmark::State& state, const char* path) {
  if (!Load(path)) return state.SkipWithError("missing input file");
  for (auto _ : state) {
    _llseek(viewer.document.fileHandle, 0, SEEK_SET_);
    benchmark::DoNotOptimize(CountLines());
  }
  state.SetBytesProcessed(state.iterations() * viewer.document.fileSize);
}
BENCHMARK_CAPTURE(BM_CountLines, text, "text3m.txt");
BENCHMARK_CAPTURE(BM_CountLines, lf, "lf3m.txt");

void BM_IndexWindow(benchmark::State& state, const char* path) {
  if (!Load(path)) return state.SkipWithError("missing input file");
  for (auto _ : state) IndexWindow();
  state.SetBytesProcessed(state.iterations() * (fileWindow.dataEnd - fileWindow.buffer));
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
  if (!Load("text3m.txt")) return state.SkipWithError("missing input file");
  viewer.search.searchForward = forward ? 1 : 0;
  viewer.search.ignoreCase = ignoreCase ? 1 : 0;
  const LineNumber start = forward ? LineNumber(0) : viewer.document.lineCount - 1;
  for (auto _ : state) benchmark::DoNotOptimize(FindLine("ZQXJZQXJQ", start));
  state.SetBytesProcessed(state.iterations() * viewer.document.fileSize);
}
BENCHMARK_CAPTURE(BM_FindLineMiss, forward_exact, true, false);
BENCHMARK_CAPTURE(BM_FindLineMiss, forward_folded, true, true);
BENCHMARK_CAPTURE(BM_FindLineMiss, backward_exact, false, false);
BENCHMARK_CAPTURE(BM_FindLineMiss, backward_folded, false, true);

void BM_PositionWindowJump(benchmark::State& state) {
  if (!Load("lines98m.txt")) return state.SkipWithError("missing input file");
  const int64_t lines = viewer.document.lineCount.get();
  const LineNumber targets[] = {LineNumber(lines / 2), LineNumber(lines / 4),
                                LineNumber(lines * 3 / 4), LineNumber(0)};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(PositionWindow(targets[i++ % 4]));
}
BENCHMARK(BM_PositionWindowJump);

// A page paint: a plain window whose paints go to the views, on the in-memory display.
LRESULT PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (viewer.options.hexDisplay) {
        PaintHexView(window);
      } else {
        PaintTextView(window, viewer.search.scrollToLine);
        viewer.search.scrollToLine = kNoLine;
      }
      return 0;
    case WM_SIZE:
      ResizeView(window, LOWORD(static_cast<uint32_t>(lParam)),
                 HIWORD(static_cast<uint32_t>(lParam)));
      return DefWindowProc(window, message, wParam, lParam);
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void BM_PagePaint(benchmark::State& state, const char* path) {
  // Each run has its own display, so the class is registered in every one.
  platform::headless::Session session;
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PageProc;
  wc.hbrBackground = CreateSolidBrush(0x00FFFFFF);
  wc.lpszClassName = "QvBenchPage";
  if (!RegisterClass(&wc)) return state.SkipWithError("cannot register the window class");
  if (!Load(path)) return state.SkipWithError("missing input file");
  viewer.shell.displayFont = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
  HWND window =
      CreateWindow("QvBenchPage", " Quilvane ", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 10,
                   10, 628, 437, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return state.SkipWithError("cannot create the window");
  viewer.shell.mainWindow = window;
  HDC dc = GetDC(window);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(window, dc);
  viewer.view.lineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
  viewer.view.fontHeight = static_cast<int16_t>(tm.tmHeight);
  viewer.view.charWidth = static_cast<int16_t>(tm.tmAveCharWidth);
  viewer.view.maxScrollLines = static_cast<int16_t>(32767 / viewer.view.lineHeight);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  for (auto _ : state) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  }
  DestroyWindow(window);
  viewer.shell.mainWindow = nullptr;
}
BENCHMARK_CAPTURE(BM_PagePaint, text, "text3m.txt");
BENCHMARK_CAPTURE(BM_PagePaint, hex, "random1m.bin");

}  // namespace

BENCHMARK_MAIN();
