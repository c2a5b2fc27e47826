// Printing through QPrinter and QPainter.
#include "platform/qt/printer.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#include "platform/qt/fonts.h"
#include "platform/qt/print_target.h"
#include "platform/qt/text_codec.h"
#include "platform/qt/wide_glyphs.h"

namespace platform::qt {

// Runs a print job by painting rows onto the device of a PrintTarget. StartDoc settles the output
// file and opens the painter, the text calls draw rows, and EndPage only marks the page as ended,
// so that the next row starts the new one. EndDoc draws further copies from the kept rows and
// closes the painter. A job to a file paints into a temporary file, which FinishFile renames into
// place or removes. Without a painter_ the text calls do nothing.
QtPrinterDevice::QtPrinterDevice(PrintTarget* printer, std::function<void()> spooling,
                                 std::function<QString(const QString&)> fileFor)
    : printer_(printer), spooling_(std::move(spooling)), fileFor_(std::move(fileFor)) {
  font_ = QFont(OemFont().family());
  font_.setPointSize(10);
  font_.setStyleHint(QFont::TypeWriter);
}

QtPrinterDevice::~QtPrinterDevice() {
  if (painter_ && painter_->isActive()) painter_->end();
  FinishFile(false);  // a job never ended leaves the earlier file as it was
}

// An empty tempPath_ means no file is pending, so callers need not check whether the job went to a
// file.
void QtPrinterDevice::FinishFile(bool keep) {
  if (tempPath_.isEmpty()) return;
  const QByteArray from = QFile::encodeName(tempPath_), to = QFile::encodeName(finalPath_);
  if (keep) {
    // The temporary file is the owner's alone; the file it becomes gets the modes of the one it
    // replaces, or those a new file gets.
    struct stat old {};
    mode_t mode;
    if (::stat(to.constData(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      // umask can only be read by setting it, so the old value is put straight back; a mask of 022
      // gives a new file 0644.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::chmod(from.constData(), mode);
  }
  if (!keep || std::rename(from.constData(), to.constData()) != 0) QFile::remove(tempPath_);
  tempPath_.clear();
  // The next job is then offered the chosen name, not the temporary one.
  printer_->SetOutputFileName(finalPath_);
}

int QtPrinterDevice::VertRes() {
  return printer_->PaintRect().height();
}

int QtPrinterDevice::HorzRes() {
  return printer_->PaintRect().width();
}

TEXTMETRIC QtPrinterDevice::Metrics() {
  return MetricsOf(font_, printer_->Device());
}

QtPrinterDevice::JobStart QtPrinterDevice::StartDoc(const std::string& name) {
  printer_->SetDocName(QString::fromStdString(name));
  FinishFile(false);
  if (printer_->ToFile()) {
    // Each job to a file asks for its file, and writes it only when it ends.
    finalPath_ = fileFor_ ? fileFor_(printer_->OutputFileName()) : printer_->OutputFileName();
    if (finalPath_.isEmpty()) return JobStart::cancelled;  // no file chosen
    const QFileInfo target(finalPath_);
    // In the target's own folder, so that the rename stays within one file system.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    // Otherwise temp would delete the file on leaving this block.
    temp.setAutoRemove(false);
    if (!temp.open()) return JobStart::refused;
    tempPath_ = temp.fileName();
    temp.close();
    printer_->SetOutputFileName(tempPath_);
  }
  // Copies the printer cannot make are drawn again at the end.
  copies_ = printer_->CopiesToDraw();
  pages_.assign(1, {});
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_->Device())) {
    painter_.reset();
    FinishFile(false);
    return JobStart::refused;
  }
  painter_->setFont(font_);
  painter_->setPen(Qt::black);
  // begin has already opened the first page, so the first row must not ask for another.
  pageOpen_ = true;
  failed_ = false;
  return JobStart::started;
}

void QtPrinterDevice::TextOut(int x, int y, const uint8_t* bytes, int count) {
  if (!painter_ || count <= 0) return;
  if (!pageOpen_) {
    if (!printer_->NewPage()) failed_ = true;
    pageOpen_ = true;
  }
  const QFontMetrics fm(font_, printer_->Device());
  // y is the top of the row, while drawText wants the baseline: y 100 with an ascent of 30 draws
  // at 130.
  const Row row{QPoint(x, y + fm.ascent()), DesktopText(bytes, static_cast<size_t>(count))};
  DrawRow(row);
  if (copies_ > 1) pages_.back().push_back(row);
}

void QtPrinterDevice::DrawRow(const Row& row) {
  painter_->drawText(row.at, row.text);
}

void QtPrinterDevice::TextOutW(int x, int y, const char32_t* chars, int count) {
  if (!painter_ || count <= 0) return;
  if (!pageOpen_) {
    if (!printer_->NewPage()) failed_ = true;
    pageOpen_ = true;
  }
  const QFontMetrics fm(font_, printer_->Device());
  painter_->drawText(QPoint(x, y + fm.ascent()), CharactersText(chars, count));
}

void QtPrinterDevice::Spooling(int pageNumber) {
  (void)pageNumber;
  if (spooling_) spooling_();
}

bool QtPrinterDevice::EndPage(int pageNumber) {
  (void)pageNumber;
  // A NewPage that failed during a text call is reported here through failed_.
  if (!painter_ || failed_ || printer_->InError() || printer_->Aborted()) {
    return false;
  }
  pageOpen_ = false;
  if (copies_ > 1) pages_.emplace_back();
  return true;
}

void QtPrinterDevice::EndDoc() {
  if (!painter_) return;
  // The pages again for each further copy; the last entry is the page not yet begun.
  if (copies_ > 1 && !pages_.empty() && pages_.back().empty()) pages_.pop_back();
  // The first copy is already drawn: 3 copies of 2 pages add 4 pages here.
  for (int copy = 1; copy < copies_ && !failed_; ++copy) {
    for (const std::vector<Row>& page : pages_) {
      if (!printer_->NewPage()) failed_ = true;
      for (const Row& row : page) DrawRow(row);
    }
  }
  pages_.clear();
  // end() comes first in the test so that it runs even after a failure.
  const bool ended = painter_->end() && !failed_ && !printer_->InError();
  painter_.reset();
  FinishFile(ended);
}

void QtPrinterDevice::AbortDoc() {
  pages_.clear();
  if (painter_) {
    printer_->Abort();
    if (painter_->isActive()) painter_->end();
    painter_.reset();
  }
  FinishFile(false);
}

}  // namespace platform::qt
