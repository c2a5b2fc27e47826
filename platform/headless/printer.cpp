// The recording printer of the in-memory display.
#include "platform/headless/printer.h"

#include "platform/headless/script.h"

namespace platform::headless {
namespace {

// Stands in for a printer by writing what the program prints into a PrintRecorder, which Report
// later turns into text lines. StartDoc opens a job, the text calls collect rows in its pending
// page, EndPage moves that page to the finished ones, and EndDoc or AbortDoc closes the job.
// Drawing or ending without an open job records nothing. Failures armed in the recorder are handed
// to the next job that starts.
class RecordingPrinter : public PrinterDevice {
 public:
  explicit RecordingPrinter(std::shared_ptr<PrintRecorder> recorder)
      : recorder_(std::move(recorder)) {}

  int VertRes() override { return kPrinterVertRes; }
  int HorzRes() override { return kPrinterHorzRes; }
  TEXTMETRIC Metrics() override { return PrinterFontMetrics(); }

  JobStart StartDoc(const std::string& name) override {
    // The refusal works once. It returns before the other armed failures are taken, so those wait
    // for the next job that does start.
    if (recorder_->failStartDoc) {
      recorder_->failStartDoc = false;
      return JobStart::refused;
    }
    // A job the program left open stays unended; the new one starts afresh.
    PrintJob job;
    job.name = name;
    // Moving the armed numbers into the job and zeroing them in the recorder limits them to this
    // one job.
    job.failFrame = recorder_->failNewFrame;
    job.cancelPage = recorder_->cancelPage;
    recorder_->failNewFrame = 0;
    recorder_->cancelPage = 0;
    recorder_->jobs.push_back(std::move(job));
    return JobStart::started;
  }

  void TextOut(int x, int y, const uint8_t* bytes, int count) override {
    (void)x;
    PrintJob* job = recorder_->Current();
    // A null pointer is accepted with a count of 0, which records an empty row.
    if (job == nullptr || count < 0 || (bytes == nullptr && count > 0)) return;
    PrintedRow row;
    row.y = y;
    if (count > 0)
      row.text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    job->pending.push_back(std::move(row));
  }

  void TextOutW(int x, int y, const char32_t* chars, int count) override {
    (void)x;
    PrintJob* job = recorder_->Current();
    if (job == nullptr || count < 0 || (chars == nullptr && count > 0)) return;
    PrintedRow row;
    row.y = y;
    if (count > 0) row.characters.assign(chars, static_cast<size_t>(count));
    // Set for an empty row too, because Report picks the field to print by this flag.
    row.wide = true;
    job->pending.push_back(std::move(row));
  }

  void Spooling(int pageNumber) override {
    PrintJob* job = recorder_->Current();
    if (job == nullptr || job->cancelPage == 0 || pageNumber != job->cancelPage) return;
    // Cleared before the click, so a later call for the same page does not press Cancel again.
    job->cancelPage = 0;
    // What a click on the progress dialog's Cancel button posts; the abort procedure that
    // runs next dispatches it.
    const std::vector<HWND> dialogs = Dialogs();
    // Searches from the end of the list and clicks in the first dialog that has a Cancel control;
    // with none, the request is simply used up.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
      if (HWND cancel = GetDlgItem(*it, IDCANCEL)) {
        InputClick(cancel);
        return;
      }
    }
  }

  bool EndPage(int pageNumber) override {
    (void)pageNumber;
    PrintJob* job = recorder_->Current();
    if (job == nullptr) return false;
    ++job->frames;
    // frames is already at least 1 here, so a failFrame of 0 never matches. With failFrame 2 the
    // first page is kept, the second call fails, and the job reports pages=1 aborted.
    if (job->frames == job->failFrame) {
      // The spooler drops the job with its page.
      job->pending.clear();
      // Closing the job here makes Current() answer nullptr, so a later EndDoc cannot turn it into
      // an ended one.
      job->end = PrintJob::End::Aborted;
      return false;
    }
    job->pages.push_back(std::move(job->pending));
    job->pending.clear();
    return true;
  }

  void EndDoc() override { Finish(PrintJob::End::Ended); }
  void AbortDoc() override { Finish(PrintJob::End::Aborted); }

 private:
  void Finish(PrintJob::End end) {
    PrintJob* job = recorder_->Current();
    if (job == nullptr) return;
    // Rows of a page that never got its NEWFRAME are not printed.
    job->pending.clear();
    job->end = end;
  }

  std::shared_ptr<PrintRecorder> recorder_;
};

}  // namespace

std::vector<std::string> PrintRecorder::Report() const {
  std::vector<std::string> lines;
  int number = 0;
  for (const PrintJob& job : jobs) {
    // Current() looks only at the last job, so one left open when another starts stays unended for
    // good.
    const char* end = job.end == PrintJob::End::Ended     ? "ended"
                      : job.end == PrintJob::End::Aborted ? "aborted"
                                                          : "unended";
    lines.push_back("job " + std::to_string(++number) + " " + Quote(job.name) +
                    " pages=" + std::to_string(job.pages.size()) + " " + end);
    int page = 0;
    for (const auto& rows : job.pages) {
      lines.push_back("page " + std::to_string(++page));
      for (const PrintedRow& row : rows) {
        std::string text = Quote(row.text);
        // Wide rows hold code points, which Quote does not take, so the quotes are added and
        // escaped here.
        if (row.wide) {
          text = "\"";
          for (const char32_t c : row.characters) text += c == '"' ? "\\\"" : EscapeCharacter(c);
          text += "\"";
        }
        lines.push_back("row y=" + std::to_string(row.y) + " " + text);
      }
    }
  }
  return lines;
}

std::unique_ptr<PrinterDevice> MakeRecordingPrinter(std::shared_ptr<PrintRecorder> recorder) {
  return std::make_unique<RecordingPrinter>(std::move(recorder));
}

TEXTMETRIC PrinterFontMetrics() {
  TEXTMETRIC tm;
  tm.tmHeight = 12;
  tm.tmAscent = 10;
  tm.tmDescent = 2;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = 8;
  tm.tmMaxCharWidth = 8;
  return tm;
}

}  // namespace platform::headless
