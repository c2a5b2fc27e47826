// The recording printer: every job the program prints, page by page and row by row, kept for
// the `printout` report, with the printer's own failure injection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::headless {

inline constexpr const char* kPrinterName = "In-memory printer";
inline constexpr int kPrinterVertRes = 792;
inline constexpr int kPrinterHorzRes = 612;

struct PrintedRow {
  int y = 0;
  std::string text;
  std::u32string characters;  // a row of TextOutW
  bool wide = false;
};
struct PrintJob {
  enum class End { Unended, Ended, Aborted };
  std::string name;
  std::vector<std::vector<PrintedRow>> pages;  // pages whose NEWFRAME succeeded
  std::vector<PrintedRow> pending;             // rows of the page being drawn
  End end = End::Unended;
  int frames = 0;  // NEWFRAMEs so far
  int failFrame = 0;
  int cancelPage = 0;
};

// Shared by every device the backend hands out, so a device may outlive a test session.
struct PrintRecorder {
  std::vector<PrintJob> jobs;
  bool failStartDoc = false;
  int failNewFrame = 0;  // the K-th NEWFRAME of the next job fails; 0: none armed
  int cancelPage = 0;    // Cancel pressed while page K of the next job spools; 0: none
  PrintJob* Current() {
    return !jobs.empty() && jobs.back().end == PrintJob::End::Unended ? &jobs.back() : nullptr;
  }
  std::vector<std::string> Report() const;
};

std::unique_ptr<PrinterDevice> MakeRecordingPrinter(std::shared_ptr<PrintRecorder> recorder);

// Metrics of the printer's default font.
TEXTMETRIC PrinterFontMetrics();

}  // namespace platform::headless
