// The printer on Qt Print Support: a job draws rows with a monospace font in the printer's
// pixels; pages end when the next row arrives or the document ends, so no blank page trails.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/backend.h"

namespace platform::qt {

class PrintTarget;

class QtPrinterDevice : public PrinterDevice {
 public:
  // printer stays the caller's and must outlive the device. spooling runs while a page
  // spools (the desktop handles its input then, so Cancel can be clicked). A job to a file
  // asks fileFor for the file it writes (given the last one; empty: the job does not start).
  QtPrinterDevice(PrintTarget* printer, std::function<void()> spooling,
                  std::function<QString(const QString&)> fileFor = {});
  ~QtPrinterDevice() override;

  int VertRes() override;
  int HorzRes() override;
  TEXTMETRIC Metrics() override;
  JobStart StartDoc(const std::string& name) override;
  void TextOut(int x, int y, const uint8_t* bytes, int count) override;
  void TextOutW(int x, int y, const char32_t* chars, int count) override;
  void Spooling(int pageNumber) override;
  bool EndPage(int pageNumber) override;
  void EndDoc() override;
  void AbortDoc() override;

 private:
  struct Row {
    QPoint at;
    QString text;
  };
  void DrawRow(const Row& row);
  void FinishFile(bool keep);

  PrintTarget* printer_;
  std::function<void()> spooling_;
  std::function<QString(const QString&)> fileFor_;
  // A job to a file writes a temporary file beside it, renamed over it when the job ends.
  QString finalPath_, tempPath_;
  // Copies the printer cannot make itself are drawn again from these rows at the end.
  int copies_ = 1;
  std::vector<std::vector<Row>> pages_;
  QFont font_;
  std::unique_ptr<QPainter> painter_;
  bool pageOpen_ = false;  // a page ended; the next row starts a new one
  bool failed_ = false;
};

}  // namespace platform::qt
