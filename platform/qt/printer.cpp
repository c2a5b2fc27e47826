// Printing through QPrinter and QPainter.
#include "platform/qt/printer.h"

#include <QPrinter>

#include "platform/qt/fonts.h"
#include "platform/qt/text_codec.h"
#include "platform/qt/wide_glyphs.h"

namespace platform::qt {

QtPrinterDevice::QtPrinterDevice(QPrinter* printer, std::function<void()> spooling)
    : printer_(printer), spooling_(std::move(spooling)) {
  font_ = QFont(OemFont().family());
  font_.setPointSize(10);
  font_.setStyleHint(QFont::TypeWriter);
}

QtPrinterDevice::~QtPrinterDevice() {
  if (painter_ && painter_->isActive()) painter_->end();
}

int QtPrinterDevice::VertRes() {
  return printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
}

int QtPrinterDevice::HorzRes() {
  return printer_->pageLayout().paintRectPixels(printer_->resolution()).width();
}

TEXTMETRIC QtPrinterDevice::Metrics() {
  return MetricsOf(font_, printer_);
}

bool QtPrinterDevice::StartDoc(const std::string& name) {
  printer_->setDocName(QString::fromStdString(name));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_)) {
    painter_.reset();
    return false;
  }
  painter_->setFont(font_);
  painter_->setPen(Qt::black);
  pageOpen_ = true;
  failed_ = false;
  return true;
}

void QtPrinterDevice::TextOut(int x, int y, const uint8_t* bytes, int count) {
  if (!painter_ || count <= 0) return;
  if (!pageOpen_) {
    if (!printer_->newPage()) failed_ = true;
    pageOpen_ = true;
  }
  const QFontMetrics fm(font_, printer_);
  painter_->drawText(QPoint(x, y + fm.ascent()), DesktopText(bytes, static_cast<size_t>(count)));
}

void QtPrinterDevice::TextOutW(int x, int y, const char32_t* chars, int count) {
  if (!painter_ || count <= 0) return;
  if (!pageOpen_) {
    if (!printer_->newPage()) failed_ = true;
    pageOpen_ = true;
  }
  const QFontMetrics fm(font_, printer_);
  painter_->drawText(QPoint(x, y + fm.ascent()), CharactersText(chars, count));
}

void QtPrinterDevice::Spooling(int pageNumber) {
  (void)pageNumber;
  if (spooling_) spooling_();
}

bool QtPrinterDevice::EndPage(int pageNumber) {
  (void)pageNumber;
  if (!painter_ || failed_ || printer_->printerState() == QPrinter::Error ||
      printer_->printerState() == QPrinter::Aborted) {
    return false;
  }
  pageOpen_ = false;
  return true;
}

void QtPrinterDevice::EndDoc() {
  if (painter_) painter_->end();
  painter_.reset();
}

void QtPrinterDevice::AbortDoc() {
  if (!painter_) return;
  printer_->abort();
  if (painter_->isActive()) painter_->end();
  painter_.reset();
}

}  // namespace platform::qt
