// Dialogs on Qt Widgets.
#include "platform/qt/dialog_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/qt/fonts.h"
#include "platform/qt/keys.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/surface.h"
#include "platform/qt/text_codec.h"

namespace platform::qt {

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetricsF fm(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  BaseUnits units;
  units.x = std::max(1, static_cast<int>(std::lround(fm.horizontalAdvance(letters) / 52.0)));
  units.y = std::max(1, static_cast<int>(std::ceil(fm.ascent() + fm.descent())));
  return units;
}

QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
  return QRect(x * units.x / 4, y * units.y / 8, cx * units.x / 4, cy * units.y / 8);
}

int CaptionWidth(const QString& caption, const QFont& font) {
  const QFontMetrics fm(font);
  return fm.horizontalAdvance(caption) + 5 * fm.height() + 16;
}

namespace {

QString Text(const std::string& bytes) {
  return DesktopText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Typed text as the field holds it: UTF-8, or the OEM byte of each character that has one.
std::string Bytes(const QString& text, bool utf8) {
  if (utf8) return text.toUtf8().toStdString();
  std::string bytes;
  for (char32_t c : text.toUcs4()) {
    const int b = OemByteFor(c);
    if (b >= 0) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

// Statics and group boxes without a buddy show their text as the core reads it ("&&" as one
// '&', a single '&' as nothing).
QString WithoutMnemonics(const std::string& text) {
  return Text(ShownText(text));
}

bool HasMnemonic(const std::string& text) {
  return MnemonicOf(text) != 0;
}

bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::RadioButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::ScrollBar:
      return true;
    default:
      return false;
  }
}

bool IsRadio(ControlKind kind) {
  return kind == ControlKind::RadioButton || kind == ControlKind::AutoRadioButton;
}

// Alt with a letter or digit: a dialog's mnemonic.
bool IsAltMnemonic(const QKeyEvent& key) {
  const int k = key.key();
  return (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier &&
         ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9));
}

// The keys the core's dialog manager takes from a control of kind (or, as a static, from the
// dialog itself): Enter, Esc, Tab and Shift+Tab, the mnemonics (Alt with the letter, or the
// letter alone where no typing goes), and the arrows on a radio button. The rest is the
// widget's own (typing, a list's keys, Space on a button).
bool ForDialogManager(const QKeyEvent& key, ControlKind kind) {
  const int k = key.key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab ||
      k == Qt::Key_Backtab) {
    return true;
  }
  if (IsAltMnemonic(key)) return true;
  const bool plain = (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == 0;
  if (plain && IsRadio(kind) &&
      (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right)) {
    return true;
  }
  const bool letter = (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
  const bool typing = kind == ControlKind::Edit || kind == ControlKind::ComboBox;
  return plain && letter && !typing;
}

QPixmap IconPixmap(const std::string& name) {
  const IconResource* icon = FindIcon(name);
  if (!icon) return {};
  QImage image(reinterpret_cast<const uchar*>(icon->pixels), icon->width, icon->height,
               icon->width * 4, QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

// What the program draws on a control (GetDC on it), over the native control.
class Overlay : public QWidget {
 public:
  Overlay(QtBackend* backend, HWND control, QWidget* parent)
      : QWidget(parent), backend_(backend), control_(control) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (ImageSurface* surface = backend_->SurfaceOf(control_)) {
      QPainter painter(this);
      painter.drawImage(QPoint(0, 0), surface->Image());
    }
  }

 private:
  QtBackend* backend_;
  HWND control_;
};

WPARAM ScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
      return SB_THUMBTRACK;
    default:
      return SB_ENDSCROLL;
  }
}

// A template without a caption still gets a title bar from the window manager: it names the
// program rather than showing the executable's name.
QString DialogCaption(const std::string& text) {
  QString title = Text(text);
  if (title.trimmed().isEmpty()) title = Text(ProgramName());
  return title;
}

}  // namespace

DialogWindow::DialogWindow(QtBackend* backend, HWND dialog, QWidget* parent)
    // Customized hints: a window manager then offers a close button, not minimize or maximize
    // buttons a modal dialog of fixed size has no use for.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      backend_(backend),
      dialog_(dialog),
      units_(DialogBaseUnits(DefaultFont())) {
  // A modal dialog says so to the window manager, which then treats it as part of its owner.
  if (ActiveModal() == dialog) setWindowModality(Qt::WindowModal);
}

const DialogTemplate* DialogWindow::Template() const {
  return FindDialogTemplate(GetWindowInfo(dialog_).className);
}

QRect DialogWindow::PlaceOf(size_t index, const ControlInfo& info) const {
  // The template's dialog units with this font's base units; the core's pixels otherwise.
  const DialogTemplate* dialog = Template();
  if (dialog && static_cast<int>(index) < dialog->controlCount &&
      static_cast<int>(controls_.size()) <= dialog->controlCount) {
    const ControlTemplate& t = dialog->controls[index];
    if (t.id == info.id) return DialogUnitsToPixels(units_, t.x, t.y, t.cx, t.cy);
  }
  return QRect(info.rect.left, info.rect.top, info.rect.right - info.rect.left,
               info.rect.bottom - info.rect.top);
}

QWidget* DialogWindow::MakeWidget(const ControlInfo& info) {
  const HWND control = info.window;
  switch (info.kind) {
    case ControlKind::Static:
    case ControlKind::StaticCenter:
    case ControlKind::StaticRight: {
      auto* label = new QLabel(this);
      label->setAlignment(Qt::AlignTop | (info.kind == ControlKind::StaticCenter  ? Qt::AlignHCenter
                                          : info.kind == ControlKind::StaticRight ? Qt::AlignRight
                                                                                  : Qt::AlignLeft));
      label->setWordWrap(true);
      return label;
    }
    case ControlKind::GroupBox:
      return new QGroupBox(this);
    case ControlKind::BlackFrame: {
      auto* frame = new QFrame(this);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      QPalette palette = frame->palette();
      palette.setColor(QPalette::WindowText, Qt::black);
      frame->setPalette(palette);
      return frame;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(this);
      label->setPixmap(IconPixmap(info.text));
      return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* button = new QPushButton(this);
      button->setAutoDefault(false);
      button->setDefault(info.kind == ControlKind::DefPushButton);
      connect(button, &QPushButton::clicked, this, [this, control] {
        InputClick(control);
        backend_->InputArrived();
      });
      return button;
    }
    case ControlKind::RadioButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox: {
      QAbstractButton* button = nullptr;
      if (info.kind == ControlKind::RadioButton || info.kind == ControlKind::AutoRadioButton) {
        button = new QRadioButton(this);
      } else {
        button = new QCheckBox(this);
      }
      button->setAutoExclusive(false);  // the core checks and unchecks the group
      connect(button, &QAbstractButton::clicked, this, [this, control] {
        InputClick(control);
        backend_->InputArrived();
        Sync();
      });
      return button;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(this);
      connect(edit, &QLineEdit::textEdited, this, [this, control](const QString& text) {
        InputSetText(control, Bytes(text, GetControl(control).utf8Text));
        backend_->InputArrived();
      });
      return edit;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(this);
      connect(combo, &QComboBox::activated, this, [this, control](int index) {
        InputSelect(control, index);
        backend_->InputArrived();
      });
      return combo;
    }
    case ControlKind::ScrollBar: {
      auto* bar = new QScrollBar(Qt::Horizontal, this);
      connect(bar, &QScrollBar::actionTriggered, this, [this, control, bar](int action) {
        if (syncing_) return;
        const WPARAM code = ScrollCode(action);
        if (code == SB_ENDSCROLL) return;
        const int position = bar->sliderPosition();
        if (code != SB_THUMBTRACK) bar->setSliderPosition(bar->value());
        InputControlScroll(control, code, code == SB_THUMBTRACK ? position : 0);
        backend_->InputArrived();
      });
      connect(bar, &QScrollBar::sliderReleased, this, [this, control, bar] {
        InputControlScroll(control, SB_THUMBPOSITION, bar->sliderPosition());
        InputControlScroll(control, SB_ENDSCROLL, 0);
        backend_->InputArrived();
      });
      return bar;
    }
  }
  return new QWidget(this);
}

void DialogWindow::Build() {
  const std::vector<ControlInfo> infos = GetControls(dialog_);
  for (size_t i = 0; i < infos.size(); ++i) {
    Control control;
    control.window = infos[i].window;
    control.kind = infos[i].kind;
    control.widget = MakeWidget(infos[i]);
    QRect place = PlaceOf(i, infos[i]);
    if (infos[i].kind == ControlKind::ComboBox) {
      // The template's height includes the dropped-down list.
      place.setHeight(control.widget->sizeHint().height());
    } else if (infos[i].kind == ControlKind::RadioButton ||
               infos[i].kind == ControlKind::AutoRadioButton ||
               infos[i].kind == ControlKind::CheckBox ||
               infos[i].kind == ControlKind::AutoCheckBox) {
      // Native indicators are wider than the template allowed for: keep the whole label.
      static_cast<QAbstractButton*>(control.widget)->setText(Text(infos[i].text));
      place.setWidth(std::max(place.width(), control.widget->sizeHint().width()));
    }
    control.widget->setGeometry(place);
    if (infos[i].kind == ControlKind::Icon) {
      // The template names the icon; the control's own text is empty.
      const DialogTemplate* dialog = Template();
      if (dialog && static_cast<int>(i) < dialog->controlCount && dialog->controls[i].text) {
        static_cast<QLabel*>(control.widget)->setPixmap(IconPixmap(dialog->controls[i].text));
      }
    }
    control.widget->installEventFilter(this);
    if (!(infos[i].kind == ControlKind::PushButton || infos[i].kind == ControlKind::DefPushButton ||
          infos[i].kind == ControlKind::RadioButton ||
          infos[i].kind == ControlKind::AutoRadioButton || infos[i].kind == ControlKind::CheckBox ||
          infos[i].kind == ControlKind::AutoCheckBox || infos[i].kind == ControlKind::Edit ||
          infos[i].kind == ControlKind::ComboBox || infos[i].kind == ControlKind::ScrollBar)) {
      control.widget->setFocusPolicy(Qt::NoFocus);
    }
    control.overlay = new Overlay(backend_, control.window, control.widget);
    control.overlay->setGeometry(control.widget->rect());
    if (ImageSurface* surface = backend_->SurfaceOf(control.window)) {
      surface->MakeTransparent();
    }
    controls_.push_back(control);
  }
  LinkMnemonics(infos);
  const DialogTemplate* dialog = Template();
  const WindowInfo info = GetWindowInfo(dialog_);
  if (dialog) {
    clientSize_ = DialogUnitsToPixels(units_, 0, 0, dialog->cx, dialog->cy).size();
  } else {
    clientSize_ = QSize(info.clientWidth, info.clientHeight);
  }
  // The dialog widens to its caption, its controls staying centred.
  const int captionWidth = CaptionWidth(DialogCaption(info.text), font());
  if (captionWidth > clientSize_.width()) {
    const int shift = (captionWidth - clientSize_.width()) / 2;
    for (Control& control : controls_)
      control.widget->move(control.widget->pos() + QPoint(shift, 0));
    clientSize_.setWidth(captionWidth);
  }
  setFixedSize(clientSize_);
  built_ = true;
}

void DialogWindow::LinkMnemonics(const std::vector<ControlInfo>& infos) {
  // A static's or group box's mnemonic goes to the control after it that takes the focus
  // (of a row of radio buttons, the checked one), as the dialog manager does.
  for (size_t i = 0; i < infos.size() && i < controls_.size(); ++i) {
    const ControlKind kind = infos[i].kind;
    const bool label = kind == ControlKind::Static || kind == ControlKind::StaticRight ||
                       kind == ControlKind::StaticCenter || kind == ControlKind::GroupBox;
    if (!label || !HasMnemonic(infos[i].text)) continue;
    size_t j = i + 1;
    while (j < infos.size() && !TakesFocus(infos[j].kind)) ++j;
    if (j >= infos.size()) continue;
    size_t chosen = j;
    for (size_t k = j; k < infos.size() && IsRadio(infos[k].kind); ++k) {
      if (infos[k].checked) chosen = k;
    }
    controls_[i].target = infos[chosen].window;
    if (kind != ControlKind::GroupBox) {
      // The buddy makes the label show its mnemonic and take the shortcut.
      static_cast<QLabel*>(controls_[i].widget)->setBuddy(controls_[chosen].widget);
    }
  }
}

QWidget* DialogWindow::ControlWidget(HWND control) const {
  for (const Control& c : controls_) {
    if (c.window == control) return c.widget;
  }
  return nullptr;
}

const DialogWindow::Control* DialogWindow::Find(const QObject* widget) const {
  for (const Control& c : controls_) {
    if (c.widget == widget) return &c;
  }
  return nullptr;
}

void DialogWindow::SyncControl(Control& control, const ControlInfo& info) {
  QWidget* w = control.widget;
  const QString text = Text(info.text);
  w->setEnabled(info.enabled);
  switch (control.kind) {
    case ControlKind::Static:
    case ControlKind::StaticCenter:
    case ControlKind::StaticRight:
      static_cast<QLabel*>(w)->setText(control.target ? text : WithoutMnemonics(info.text));
      break;
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(w)->setTitle(control.target ? text : WithoutMnemonics(info.text));
      break;
    case ControlKind::BlackFrame:
    case ControlKind::Icon:
      break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      static_cast<QPushButton*>(w)->setText(text);
      break;
    case ControlKind::RadioButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox: {
      auto* button = static_cast<QAbstractButton*>(w);
      button->setText(text);
      button->setChecked(info.checked);
      break;
    }
    case ControlKind::Edit: {
      auto* edit = static_cast<QLineEdit*>(w);
      if (info.textLimit > 0) edit->setMaxLength(info.textLimit);
      if (edit->text() != text) edit->setText(text);
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      QStringList items;
      for (const std::string& item : info.items) items.append(Text(item));
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown.append(combo->itemText(i));
      if (shown != items) {
        combo->clear();
        combo->addItems(items);
      }
      combo->setCurrentIndex(info.selection);
      break;
    }
    case ControlKind::ScrollBar: {
      auto* bar = static_cast<QScrollBar*>(w);
      bar->setRange(info.rangeMin, std::max(info.rangeMin, info.rangeMax));
      bar->setPageStep(std::max(1, (info.rangeMax - info.rangeMin) / 16));
      if (!bar->isSliderDown()) bar->setValue(info.position);
      break;
    }
  }
  if (info.focused && !w->hasFocus() && isVisible()) w->setFocus(Qt::OtherFocusReason);
  control.overlay->setGeometry(w->rect());
  control.overlay->raise();
  control.overlay->update();
}

void DialogWindow::Sync() {
  if (!IsWindow(dialog_)) return;
  syncing_ = true;
  if (!built_) Build();
  const WindowInfo info = GetWindowInfo(dialog_);
  const QString title = DialogCaption(info.text);
  if (windowTitle() != title) setWindowTitle(title);
  const std::vector<ControlInfo> infos = GetControls(dialog_);
  for (const ControlInfo& ci : infos) {
    for (Control& control : controls_) {
      if (control.window != ci.window) continue;
      const QSignalBlocker block(control.widget);
      SyncControl(control, ci);
    }
  }
  // The native dialog is sized by its own font, the core's by fixed units: the native one
  // takes the place of the core's with the same centre, so a centred dialog stays centred.
  const RECT& r = info.outer;
  if (r.left != appliedOuter_.left || r.top != appliedOuter_.top ||
      r.right != appliedOuter_.right || r.bottom != appliedOuter_.bottom) {
    appliedOuter_ = r;
    const QSize outer = frameGeometry().size();
    move(r.left + (r.right - r.left - outer.width()) / 2,
         r.top + (r.bottom - r.top - outer.height()) / 2);
  }
  if (info.shown != isVisible()) setVisible(info.shown);
  syncing_ = false;
}

void DialogWindow::Opened() {
  Sync();
  raise();
  activateWindow();
  // The window may not be mapped yet: take the keyboard again once it is.
  QTimer::singleShot(50, this, [this] {
    raise();
    activateWindow();
  });
  for (const ControlInfo& ci : GetControls(dialog_)) {
    if (!ci.focused) continue;
    if (QWidget* w = ControlWidget(ci.window)) w->setFocus(Qt::OtherFocusReason);
  }
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  const Control* control = Find(watched);
  if (!control) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn && !syncing_) {
    // The user moved the focus (a click, or the widget's own keys): the core follows.
    if (!GetControl(control->window).focused) {
      InputFocus(control->window);
      backend_->InputArrived();
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (ForDialogManager(*key, control->kind)) {
      DialogKey(*key);
      return true;
    }
  } else if (event->type() == QEvent::ShortcutOverride) {
    // Esc and the mnemonics are no shortcuts of Qt's: their key press comes here instead.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || IsAltMnemonic(*key)) {
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DialogWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window manager that offers to minimize a dialog anyway (its hints say there is no such
  // button) is refused: the dialog, and the owner the manager minimized with it, come back.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
    QTimer::singleShot(0, this, [this] {
      if (QWidget* owner = parentWidget(); owner && owner->isMinimized()) owner->showNormal();
      showNormal();
      raise();
      activateWindow();
      if (!IsWindow(dialog_)) return;
      for (const ControlInfo& ci : GetControls(dialog_)) {
        if (QWidget* w = ci.focused ? ControlWidget(ci.window) : nullptr) w->setFocus();
      }
    });
  }
}

bool DialogWindow::event(QEvent* event) {
  // With no control focused the dialog itself has the keyboard: Enter, Esc and Tab still
  // belong to the dialog manager, not to Qt's focus chain.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (ForDialogManager(*key, ControlKind::Static)) {
      DialogKey(*key);
      return true;
    }
  } else if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || IsAltMnemonic(*key)) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void DialogWindow::DialogKey(const QKeyEvent& key) {
  const KeyStroke stroke = TranslateKey(key);
  // The focus now moves by keyboard: the style shows where it lands, as after Qt's own Tab.
  if (stroke.virtualKey == VK_TAB) setAttribute(Qt::WA_KeyboardFocusChange);
  const Qt::KeyboardModifiers held = key.modifiers();
  UINT modifiers = 0;
  if ((held & Qt::ShiftModifier) || key.key() == Qt::Key_Backtab) modifiers |= kKeyShift;
  if (held & Qt::ControlModifier) modifiers |= kKeyControl;
  if (held & Qt::AltModifier) modifiers |= kKeyAlt;
  int character = stroke.character;
  if ((modifiers & kKeyAlt) != 0 && !key.text().isEmpty()) character = key.text().at(0).toLatin1();
  InputKey(stroke.virtualKey, character, modifiers);
  backend_->InputArrived();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (IsWindow(dialog_)) {
    InputClose(dialog_);
    backend_->InputArrived();
  }
}

}  // namespace platform::qt
