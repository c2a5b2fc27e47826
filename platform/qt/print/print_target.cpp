// The printer on Qt Print Support, in a module of its own (or linked into the tests).
#include "platform/qt/print_target.h"

#include <QAbstractPrintDialog>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>

namespace platform::qt {
namespace {

class QtPrintTarget : public PrintTarget {
 public:
  QPaintDevice* Device() override { return &printer_; }
  QRect PaintRect() override {
    return printer_.pageLayout().paintRectPixels(printer_.resolution());
  }
  bool ToFile() override {
    return printer_.outputFormat() == QPrinter::PdfFormat || !printer_.outputFileName().isEmpty();
  }
  QString OutputFileName() override { return printer_.outputFileName(); }
  void SetOutputFileName(const QString& path) override { printer_.setOutputFileName(path); }
  void SetDocName(const QString& name) override { printer_.setDocName(name); }
  int CopiesToDraw() override {
    return printer_.supportsMultipleCopies() ? 1 : std::max(1, printer_.copyCount());
  }
  bool NewPage() override { return printer_.newPage(); }
  bool InError() override { return printer_.printerState() == QPrinter::Error; }
  bool Aborted() override { return printer_.printerState() == QPrinter::Aborted; }
  void Abort() override { printer_.abort(); }

  void PrintToPdf(const QString& path) override {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
  }

  bool Choose(QWidget* parent, bool setup) override {
    // Set-up and printing both choose the printer (a printer, or a PDF file) with its
    // properties. The jobs print whole ranges of lines: the dialog offers no page range, and
    // copies are made by the printer or drawn again by the job.
    QPrintDialog dialog(&printer_, parent);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (setup) {
      dialog.setWindowTitle(QStringLiteral("Print Setup"));
      if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
          ok->setText(QStringLiteral("OK"));
      }
    }
    return dialog.exec() == QDialog::Accepted;
  }

  bool Select(const QString& name) override {
    if (printer_.outputFormat() == QPrinter::PdfFormat) return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (!info.isNull()) {
      printer_.setPrinterName(name);
    } else if (name.isEmpty() || name != printer_.printerName()) {
      if (QPrinterInfo::availablePrinters().isEmpty()) return false;
    }
    return true;
  }

 private:
  QPrinter printer_{QPrinter::HighResolution};
};

}  // namespace
}  // namespace platform::qt

extern "C" __attribute__((visibility("default"))) platform::qt::PrintTarget*
QuilvaneNewPrintTarget() {
  return new platform::qt::QtPrintTarget;
}
