// The printer behind an interface of its own: Qt Print Support is a module loaded when the
// program first prints (libquilvane_print.so beside the desktop module), not at start-up.
// This header includes no Qt Print Support.
#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QString>

class QWidget;

namespace platform::qt {

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  // What a job paints on, and the page's printable rectangle in its pixels.
  virtual QPaintDevice* Device() = 0;
  virtual QRect PaintRect() = 0;
  // A job to a file (a PDF file, or a printer's output file) rather than to a printer.
  virtual bool ToFile() = 0;
  virtual QString OutputFileName() = 0;
  virtual void SetOutputFileName(const QString& path) = 0;
  virtual void SetDocName(const QString& name) = 0;
  // The copies a job draws itself: 1 when the printer makes them.
  virtual int CopiesToDraw() = 0;
  virtual bool NewPage() = 0;
  virtual bool InError() = 0;
  virtual bool Aborted() = 0;
  virtual void Abort() = 0;
  // Choosing the printer: a PDF file named without asking; the print dialog (setup: as Print
  // Setup, answering false when cancelled); a printer by name, else any (false: none).
  virtual void PrintToPdf(const QString& path) = 0;
  virtual bool Choose(QWidget* parent, bool setup) = 0;
  virtual bool Select(const QString& name) = 0;
};

// A new printer (the user's default); nullptr when the print module cannot be loaded (the
// reason is on standard error).
PrintTarget* NewPrintTarget();

}  // namespace platform::qt

// The print module's entry.
extern "C" platform::qt::PrintTarget* QuilvaneNewPrintTarget();
