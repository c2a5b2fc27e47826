// The print dialog in the terminal: the print spooler's printers and a PDF file, whose path it
// asks for; and the printer a job without the dialog goes to.
#include <algorithm>

#include "platform/terminal/backend.h"
#include "platform/terminal/open_model.h"
#include "platform/terminal/pieces.h"
#include "platform/terminal/printer.h"

namespace platform::terminal {

// Shows a modal box over one list of destinations, the spooler's printers followed by a PDF entry,
// and turns the confirmed choice into a printer device the caller owns. The paint closure draws
// the box and stores the rectangles of the list, path field and buttons; the handle closure tests
// mouse presses against those same rectangles and moves the shared focus and selection. A
// confirmed choice is kept in printer_ and pdfPath_, which OpenPrinter reads later for jobs that
// skip the dialog. Cancelling leaves both as they were and answers null.
PrinterDevice* TerminalBackend::PrintDialog(bool setup) {
  std::vector<std::string> printers = SpoolerPrinters();
  // The destinations: the spooler's printers, then a PDF file.
  const int count = static_cast<int>(printers.size()) + 1;
  // A remembered printer that is no longer listed falls back to the last entry, the PDF file: with
  // two printers, count is 3 and selected becomes 2.
  int selected = printer_.empty() ? 0 : count - 1;
  for (size_t i = 0; i < printers.size(); ++i)
    if (printers[i] == printer_) selected = static_cast<int>(i);
  if (printer_.empty() && !printers.empty()) selected = 0;
  if (printers.empty()) selected = 0;
  std::string path = pdfPath_.empty() ? AbsolutePath("quilvane.pdf") : pdfPath_;
  int focus = 0;  // 0 the list, 1 the file name, 2 OK, 3 Cancel
  CellRect listRect, pathRect, okRect, cancelRect;
  bool ok = false;
  const auto paint = [&](Grid& grid, int* cursorRow, int* cursorColumn) {
    const int width = std::min(grid.Columns(), 60);
    // The box is eight rows taller than the list, so on 24 rows the list gets at most 15 and the
    // box 23. At least one list row is kept however low the terminal is.
    const int listRows = std::min(count, std::max(1, grid.Rows() - 9));
    const CellRect box =
        CentredBox(&grid, width, listRows + 8, setup ? "Printer Setup" : "Print", unicode_);
    const int inner = box.width - 4;
    grid.Text(box.column + 2, box.row + 1, "Printer:", kBlack, kFace);
    listRect = CellRect{box.column + 2, box.row + 2, inner, listRows};
    grid.Fill(listRect.column, listRect.row, listRect.width, listRect.height, kBlack, kField);
    // Scrolls just far enough to keep the selection on the last visible row: with 5 rows and
    // selected 7, top is 3 and entries 3 to 7 show.
    const int top = std::max(0, selected - listRows + 1);
    for (int i = 0; i < listRows && top + i < count; ++i) {
      const int index = top + i;
      const bool at = index == selected;
      const COLORREF fg = at && focus == 0 ? kWhite : kBlack;
      const COLORREF bg = at ? (focus == 0 ? kSelection : kFace) : kField;
      grid.Fill(listRect.column, listRect.row + i, listRect.width, 1, fg, bg);
      const std::string label = index < static_cast<int>(printers.size())
                                    ? printers[static_cast<size_t>(index)]
                                    : "PDF file";
      grid.Text(listRect.column + 1, listRect.row + i, label, fg, bg, 0, listRect.width - 2);
    }
    const int row = listRect.row + listRows + 1;
    grid.Text(box.column + 2, row, "PDF file:", selected == count - 1 ? kBlack : kGray, kFace);
    pathRect = CellRect{box.column + 12, row, inner - 10, 1};
    const int caret = Field(&grid, pathRect.column, row, pathRect.width, path, unicode_);
    if (focus == 1) {
      *cursorRow = row;
      *cursorColumn = caret;
    }
    const int buttons = box.row + box.height - 2;
    // 17 columns hold both buttons: "[ OK ]" takes 6, a gap 1 and "[ Cancel ]" 10.
    const int okColumn = box.column + box.width - 2 - 17;
    okRect = CellRect{okColumn, buttons, Button(&grid, okColumn, buttons, "OK", focus == 2), 1};
    cancelRect = CellRect{okColumn + 7, buttons,
                          Button(&grid, okColumn + 7, buttons, "Cancel", focus == 3), 1};
  };
  const auto handle = [&](const InputEvent& e) {
    if (e.type == InputEvent::Type::Mouse) {
      if (!IsPress(e)) return false;
      const MouseEvent& m = e.mouse;
      if (listRect.Contains(m.column, m.row)) {
        focus = 0;
        // Must be the same sum as in paint, or a press would pick another entry than the one drawn
        // under it.
        const int top = std::max(0, selected - listRect.height + 1);
        selected = std::min(count - 1, top + m.row - listRect.row);
      } else if (pathRect.Contains(m.column, m.row)) {
        focus = 1;
        // Pressing in the path field also picks the PDF entry, as the path matters for no other
        // destination.
        selected = count - 1;
      } else if (okRect.Contains(m.column, m.row)) {
        ok = true;
        return true;
      } else if (cancelRect.Contains(m.column, m.row)) {
        return true;
      }
      return false;
    }
    const KeyEvent& k = e.key;
    switch (k.virtualKey) {
      case VK_ESCAPE:
        return true;
      case VK_RETURN:
        if (focus == 3) return true;
        ok = true;
        return true;
      case VK_TAB:
        // Adding 3 modulo 4 is one step back, so Shift+Tab on the list (0) goes to Cancel (3).
        focus = (focus + (k.shift ? 3 : 1)) % 4;
        return false;
      case VK_UP:
        if (focus == 0) selected = std::max(0, selected - 1);
        return false;
      case VK_DOWN:
        if (focus == 0) selected = std::min(count - 1, selected + 1);
        return false;
      case VK_SPACE:
        if (focus == 2) {
          ok = true;
          return true;
        }
        if (focus == 3) return true;
        // A space outside the buttons goes on to the check below, so it can be typed into a path.
        break;
      default:
        break;
    }
    if (focus == 1) EditKey(&path, k, 4096);
    return false;
  };
  RunPiece(paint, handle);
  if (!ok) return nullptr;
  if (selected < static_cast<int>(printers.size())) {
    printer_ = printers[static_cast<size_t>(selected)];
    // The hook captures this backend, so the device must not outlive it.
    return MakeSpoolerPrinter(printer_, [this] { Poll(); }).release();
  }
  // OpenPrinter looks at printer_ first; left set, it would hide the PDF path chosen here.
  printer_.clear();
  pdfPath_ = AbsolutePath(path);
  return MakePdfPrinter(pdfPath_, [this] { Poll(); }).release();
}

PrinterDevice* TerminalBackend::OpenPrinter(const std::string& device) {
  // The destination chosen last in the print dialog; before any, the spooler's first printer.
  if (!printer_.empty()) return MakeSpoolerPrinter(printer_, [this] { Poll(); }).release();
  if (!pdfPath_.empty()) return MakePdfPrinter(pdfPath_, [this] { Poll(); }).release();
  const std::vector<std::string> printers = SpoolerPrinters();
  // A printer named by the caller wins over the spooler's first one, but just when the dialog has
  // set no destination.
  for (const std::string& p : printers)
    if (p == device) return MakeSpoolerPrinter(p, [this] { Poll(); }).release();
  if (!printers.empty()) return MakeSpoolerPrinter(printers.front(), [this] { Poll(); }).release();
  return nullptr;
}

}  // namespace platform::terminal
