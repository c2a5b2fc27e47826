// Printing from the terminal: pages laid out in points with a 10-point fixed font, sent to a
// printer through the print spooler (lp) as text pages, or written to a PDF file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::terminal {

// The printers the spooler knows (lpstat -e), empty when there is no spooler.
std::vector<std::string> SpoolerPrinters();
// spooling runs while each page spools (the screen is brought up to date, Cancel can be hit).
using SpoolHook = std::function<void()>;
std::unique_ptr<PrinterDevice> MakeSpoolerPrinter(const std::string& printer, SpoolHook spooling);
std::unique_ptr<PrinterDevice> MakePdfPrinter(const std::string& path, SpoolHook spooling);
TEXTMETRIC PagePrinterMetrics();

// The PDF of pages of text rows (for tests as well): each row at its y in points from the top
// of the printable area.
struct PageRow {
  int x = 0, y = 0;
  std::string text;
};
std::string PdfDocument(const std::vector<std::vector<PageRow>>& pages);

}  // namespace platform::terminal
