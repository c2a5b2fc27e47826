// A dialog built from its template with real widgets: each control of the core's dialog gets
// the native widget of its kind, placed at its dialog-unit position converted with the dialog
// font's base units. Clicks, typing, selections and bar actions go to the core, which decides
// the controls' states; the widgets then show those states.
#pragma once

#include <QKeyEvent>
#include <QWidget>
#include <vector>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace platform::qt {

class QtBackend;

// Dialog base units of font: pixels per 4 horizontal and per 8 vertical dialog units.
struct BaseUnits {
  int x = 8, y = 16;
};
BaseUnits DialogBaseUnits(const QFont& font);
QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy);
// The width a window needs for its title bar to show caption whole: the text and room for the
// window manager's icon and buttons.
int CaptionWidth(const QString& caption, const QFont& font);

class DialogWindow : public QWidget {
  Q_OBJECT
 public:
  DialogWindow(QtBackend* backend, HWND dialog, QWidget* parent);
  void Sync();
  HWND Handle() const { return dialog_; }
  QWidget* ControlWidget(HWND control) const;
  void Opened();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Control {
    HWND window = nullptr;
    ControlKind kind = ControlKind::Static;
    QWidget* widget = nullptr;
    QWidget* overlay = nullptr;  // shows what the program draws on the control
    HWND target = nullptr;       // a static's or group box's mnemonic focuses this control
  };
  void LinkMnemonics(const std::vector<ControlInfo>& infos);
  // Hands a key to the core's dialog manager, with the modifiers held.
  void DialogKey(const QKeyEvent& key);
  void Build();
  QWidget* MakeWidget(const ControlInfo& info);
  void SyncControl(Control& control, const ControlInfo& info);
  QRect PlaceOf(size_t index, const ControlInfo& info) const;
  const DialogTemplate* Template() const;
  const Control* Find(const QObject* widget) const;

  QtBackend* backend_;
  HWND dialog_;
  std::vector<Control> controls_;
  BaseUnits units_;
  bool built_ = false;
  bool syncing_ = false;
  QSize clientSize_;
  RECT appliedOuter_{-1, -1, -1, -1};
};

}  // namespace platform::qt
