// The display tests' viewer on a fixture file and their screen readers.
#include "tests/display/display_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fileaccess/filewindow.h"
#include "platform/headless/script.h"
#include "resources/qvdlg.h"
#include "shell/viewer.h"

namespace {

// Rows of a report, each without its trailing newline.
std::vector<std::string> Lines(const std::string& report) {
  // A report that ends in a newline gives no empty last row, since getline finds nothing after it.
  std::vector<std::string> lines;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::string Escaped(const std::string& bytes) {
  std::string out;
  // Where char is signed, byte 0xE9 is -23; the cast makes it 233 before it is escaped.
  for (const char c : bytes) out += platform::headless::EscapeByte(static_cast<uint8_t>(c));
  return out;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

void DisplayTest::Open(const std::string& name, const std::string& bytes, bool hex, int64_t size) {
  const std::string path = (dir_ / name).string();
  {
    // The inner block closes the stream, so the bytes are on disk before the file is resized or
    // the viewer starts.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (size > static_cast<int64_t>(bytes.size())) {
      // Seeks so that bytes end exactly at size: 4 bytes in a file of 16777216 start at 16777212.
      // The default size of -1 never gets here.
      out.seekp(static_cast<std::streamoff>(size - static_cast<int64_t>(bytes.size())));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Seeking alone does not lengthen a file, so with no bytes to write the length is set here.
  if (size > static_cast<int64_t>(bytes.size()) && bytes.empty()) {
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  }
  // The main window of 628 x 437 has a client area of 604 x 375: 32 rows of the OEM font.
  Start(path);
  ASSERT_EQ(viewer.document.fileLoaded, 1) << path;
  // The count runs in the background while the program is idle, and so is done by now.
  ASSERT_EQ(viewer.document.window.countDone, 1) << path;
  if (hex) {
    Command(IDM_HEXDISPLAY);
    ASSERT_EQ(viewer.view.hexDisplay, 1);
  }
}

std::string DisplayTest::Row(int r) {
  const std::string report = Run("screen " + std::to_string(r) + " " + std::to_string(r));
  // The outermost bars delimit the row, because a hex row contains bars of its own. Without two
  // bars the report comes back after a "?", so a failed comparison shows it.
  const size_t first = report.find('|');
  const size_t last = report.rfind('|');
  if (first == std::string::npos || last <= first) return "?" + report;
  return report.substr(first + 1, last - first - 1);
}

std::string DisplayTest::Text(int r) {
  std::string row = Row(r);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::vector<std::string> DisplayTest::Screen() {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(Run("screen"))) {
    const size_t first = line.find('|');
    const size_t last = line.rfind('|');
    // Lines without two bars are dropped, so the size of the result is the number of rows
    // reported.
    if (first != std::string::npos && last > first) {
      rows.push_back(line.substr(first + 1, last - first - 1));
    }
  }
  return rows;
}

std::string DisplayTest::CellColors(int row, int column) {
  const std::string report = Run("colors " + std::to_string(row) + " " + std::to_string(row));
  std::istringstream in(report);
  std::string word;
  in >> word;  // the row number
  std::string range;
  std::string colors;
  // After the row number come pairs of a column range and its colours; both ends of a range belong
  // to it.
  while (in >> range >> colors) {
    int from = 0;
    int to = 0;
    if (std::sscanf(range.c_str(), "%d-%d", &from, &to) == 2 && from <= column && column <= to) {
      return colors;
    }
  }
  return "none in " + report;
}

std::string DisplayTest::Snapshot() {
  return Run("screen") + Run("colors");
}

std::string DisplayTest::FullRepaint() {
  // This is a real paint and can change the view: a found row's highlight is gone at the second
  // call. Take any Snapshot to compare with before calling.
  InvalidateRect(window(), nullptr, TRUE);
  UpdateWindow(window());
  session_->Pump();
  return Snapshot();
}
