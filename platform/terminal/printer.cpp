// The terminal's printers: the spooler's and a PDF file.
#include "platform/terminal/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "platform/cp437.h"
#include "platform/terminal/clipboard.h"
#include "platform/terminal/tty.h"

// Turns print jobs into either plain text piped to the spooler's lp command or a PDF file built in
// memory. Both devices share a base that collects positioned rows between StartDoc and EndDoc,
// closes a page at each EndPage, and hands the finished pages to Deliver, where the two differ.
// Coordinates are points from the corner of the printable area; the text path divides them into
// lines and columns, the PDF path shifts them by the margin. The same process runner feeds lp and
// reads the printer list from lpstat.
extern char** environ;

namespace platform::terminal {
namespace {

// A4 in points, with half-inch margins.
constexpr int kPageWidth = 595, kPageHeight = 842, kMargin = 36;
// Courier's characters are 0.6 of the font size wide, so 10 points gives 6. The printable 523 x
// 770 points hold 87 columns and 64 lines.
constexpr int kLineHeight = 12, kCharWidth = 6;

// Runs argv with input on its standard input and answers its standard output, or false when
// it could not run or failed.
bool Run(const std::vector<std::string>& words, const std::string& input, std::string* output) {
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child must not keep the write end of its own input, or it would never see the end of that
  // input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const ChildAttributes attributes;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, attributes.Get(), argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While the parent held this write end, the read loop below could not reach end of file.
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  WriteAll(in[1], input.data(), input.size());
  // Closing the pipe is what tells the child its input is complete.
  close(in[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    // Without an output string the bytes are still read and dropped, so a talkative child does not
    // block on a full pipe.
    if (output) output->append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal counts as failed, like one with a nonzero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Pages collected as rows, handed on whole at the end of the job.
class PageDevice : public PrinterDevice {
 public:
  explicit PageDevice(SpoolHook spooling) : spooling_(std::move(spooling)) {}
  void Spooling(int) override {
    if (spooling_) spooling_();
  }
  int VertRes() override { return kPageHeight - 2 * kMargin; }
  int HorzRes() override { return kPageWidth - 2 * kMargin; }
  TEXTMETRIC Metrics() override { return PagePrinterMetrics(); }
  JobStart StartDoc(const std::string& name) override {
    name_ = name;
    pages_.clear();
    page_.clear();
    return JobStart::started;
  }
  // Copies the bytes, so the caller may reuse its buffer; null or empty text adds no row.
  void TextOut(int x, int y, const uint8_t* bytes, int count) override {
    if (bytes == nullptr || count <= 0) return;
    page_.push_back(PageRow{
        x, y, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count))});
  }
  // A page without rows is still stored and comes out blank. Rows not closed by EndPage never
  // reach Deliver.
  bool EndPage(int) override {
    pages_.push_back(std::move(page_));
    page_.clear();
    return true;
  }
  void EndDoc() override { Deliver(); }
  void AbortDoc() override {
    pages_.clear();
    page_.clear();
  }

 protected:
  virtual void Deliver() = 0;
  std::string name_;
  std::vector<std::vector<PageRow>> pages_;
  std::vector<PageRow> page_;
  SpoolHook spooling_;
};

// Text pages to the spooler, one form feed between pages.
class SpoolerDevice : public PageDevice {
 public:
  SpoolerDevice(std::string printer, SpoolHook spooling)
      : PageDevice(std::move(spooling)), printer_(std::move(printer)) {}

 protected:
  void Deliver() override {
    std::string text;
    for (size_t p = 0; p < pages_.size(); ++p) {
      if (p > 0) text += '\f';
      std::map<int, std::string> lines;
      for (const PageRow& row : pages_[p]) {
        std::string& line = lines[row.y / kLineHeight];
        const size_t column = static_cast<size_t>(std::max(0, row.x / kCharWidth));
        if (line.size() < column) line.resize(column, ' ');
        // Later text overwrites what it overlaps and may run past the end: "XYZ" at column 4 of
        // "abcdef" gives "abcdXYZ".
        line.replace(column, std::min(line.size() - column, row.text.size()), row.text);
      }
      int next = 0;
      for (const auto& [number, line] : lines) {
        // Emits a newline for each line skipped as well, which keeps the vertical gaps of the
        // page.
        for (; next < number; ++next) text += '\n';
        text += line;
      }
      text += '\n';
    }
    // The spooler takes UTF-8 text, as a copy gives it.
    const std::string utf8 =
        ClipboardText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // The words go to lp without a shell, so spaces in the printer or job name do not split them.
    // The final "-" makes lp read the text from standard input.
    Run({"lp", "-s", "-d", printer_, "-t", name_, "-"}, utf8, nullptr);
  }

 private:
  std::string printer_;
};

class PdfDevice : public PageDevice {
 public:
  PdfDevice(std::string path, SpoolHook spooling)
      : PageDevice(std::move(spooling)), path_(std::move(path)) {}
  JobStart StartDoc(const std::string& name) override {
    // Append mode tests for write access, creating the file if needed, without emptying an
    // existing one; the old contents are replaced at delivery.
    std::ofstream probe(path_, std::ios::binary | std::ios::app);
    if (!probe) return JobStart::refused;  // the file cannot be written
    return PageDevice::StartDoc(name);
  }

 protected:
  void Deliver() override {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << PdfDocument(pages_);
  }

 private:
  std::string path_;
};

// The row's characters in the font's encoding (Latin-1 where the two agree): valid UTF-8 as its
// characters, other bytes as the screen shows them (code page 437); what the font lacks as '?'.
std::string Latin1(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char32_t c = b;
    // The lead byte gives the sequence length. 0xC0 and 0xC1 could start nothing but overlong
    // forms and 0xF5 upwards lies beyond Unicode, so these count as single bytes.
    size_t n = b >= 0xC2 && b < 0xE0   ? 2
               : b >= 0xE0 && b < 0xF0 ? 3
               : b >= 0xF0 && b < 0xF5 ? 4
                                       : 1;
    bool valid = n > 1 && i + n <= bytes.size();
    for (size_t k = 1; valid && k < n; ++k)
      valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (valid) {
      // The mask strips the length bits, leaving 5, 4 or 3 bits for 2, 3 or 4 bytes. C3 A9 gives
      // 3, then 3 << 6 | 0x29 = 0xE9.
      c = b & (0xFF >> (n + 1));
      for (size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    } else {
      n = 1;
      if (b >= 0x80 || b < 0x20) c = kCp437[b];
    }
    i += n;
    // 0x80 to 0x9F is where WinAnsi departs from Latin-1, so those become '?' too. Each character
    // yields one byte, which keeps fixed-width columns aligned.
    out.push_back(c < 0x7F || (c >= 0xA0 && c <= 0xFF) ? static_cast<char>(c) : '?');
  }
  return out;
}

std::string PdfString(const std::string& raw) {
  const std::string bytes = Latin1(raw);
  std::string out = "(";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b >= 0x7F) {
      char octal[8];
      // Always three digits, so a digit that follows in the text is not taken into the escape:
      // 0xE9 becomes \351.
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    } else {
      out += c;
    }
  }
  return out + ")";
}

}  // namespace

// Ascent and descent add up to the line height, and the ascent of 9 is the baseline offset
// PdfDocument subtracts.
TEXTMETRIC PagePrinterMetrics() {
  return TEXTMETRIC{.tmHeight = kLineHeight,
                    .tmAscent = 9,
                    .tmDescent = 3,
                    .tmAveCharWidth = kCharWidth,
                    .tmMaxCharWidth = kCharWidth};
}

std::string PdfDocument(const std::vector<std::vector<PageRow>>& pages) {
  // Objects: 1 catalog, 2 page tree, 3 font, then a page and its contents for each page.
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page p is object 4 + 2p and its contents 5 + 2p, so the second page is 6 and 7. The pushes
  // below must keep this order.
  for (size_t p = 0; p < pages.size(); ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  for (size_t p = 0; p < pages.size(); ++p) {
    std::string content = "BT /F1 10 Tf\n";
    for (const PageRow& row : pages[p]) {
      // PDF measures y upwards from the bottom of the page to the baseline: a row at y 0 gets 842
      // - 36 - 9 = 797.
      const int x = kMargin + row.x, y = kPageHeight - kMargin - row.y - 9;
      // Tm sets an absolute position, so no row depends on the one before it.
      content += "1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " Tm " +
                 PdfString(row.text) + " Tj\n";
    }
    content += "ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageWidth) +
                      " " + std::to_string(kPageHeight) +
                      "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(5 + 2 * p) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended: the table needs the byte where it starts, 9 for the
    // first one, right after the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Entry 0 is the required head of the free list, hence one more than the objects: a single page
  // makes 5 objects and a count of 6.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, the space before the newline included, because readers
    // find entries by multiplication.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::vector<std::string> SpoolerPrinters() {
  std::string out;
  std::vector<std::string> printers;
  if (!Run({"lpstat", "-e"}, "", &out)) return printers;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // A last line without a newline still counts; empty lines are skipped.
    if (end == std::string::npos) end = out.size();
    if (end > start) printers.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return printers;
}

std::unique_ptr<PrinterDevice> MakeSpoolerPrinter(const std::string& printer, SpoolHook spooling) {
  return std::make_unique<SpoolerDevice>(printer, std::move(spooling));
}

std::unique_ptr<PrinterDevice> MakePdfPrinter(const std::string& path, SpoolHook spooling) {
  return std::make_unique<PdfDevice>(path, std::move(spooling));
}

}  // namespace platform::terminal
