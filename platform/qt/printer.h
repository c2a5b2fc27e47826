// The printer on Qt Print Support: a job draws rows with a monospace font in the printer's
// pixels; pages end when the next row arrives or the document ends, so no blank page trails.
#pragma once

#include <QFont>
#include <QPainter>
#include <functional>
#include <memory>

#include "platform/core/backend.h"

class QPrinter;

namespace platform::qt {

class QtPrinterDevice : public PrinterDevice {
 public:
  // printer stays the caller's and must outlive the device. spooling runs while a page
  // spools (the desktop handles its input then, so Cancel can be clicked).
  QtPrinterDevice(QPrinter* printer, std::function<void()> spooling);
  ~QtPrinterDevice() override;

  int VertRes() override;
  int HorzRes() override;
  TEXTMETRIC Metrics() override;
  bool StartDoc(const std::string& name) override;
  void TextOut(int x, int y, const uint8_t* bytes, int count) override;
  void TextOutW(int x, int y, const char32_t* chars, int count) override;
  void Spooling(int pageNumber) override;
  bool EndPage(int pageNumber) override;
  void EndDoc() override;
  void AbortDoc() override;

 private:
  QPrinter* printer_;
  std::function<void()> spooling_;
  QFont font_;
  std::unique_ptr<QPainter> painter_;
  bool pageOpen_ = false;  // a page ended; the next row starts a new one
  bool failed_ = false;
};

}  // namespace platform::qt
