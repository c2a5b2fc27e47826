// Dialogs built from their templates: the modal loop of DialogBox, modeless CreateDialog, the
// dialog manager's keyboard in IsDialogMessage (Enter, Esc, Tab and Shift+Tab, arrows in radio
// groups, mnemonics) for every backend, and the control calls.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/failures.h"

namespace platform::core {

namespace {

const DialogTemplate* FindTemplate(const char* name) {
  return name != nullptr ? FindDialogTemplate(name) : nullptr;
}

// The low four bits of the style pick the variant within a static or button class; the other
// classes ignore them. A button type not listed becomes a plain push button.
ControlKind KindOf(const ControlTemplate& t) {
  const DWORD type = t.style & 0x0F;
  switch (t.controlClass) {
    case ControlClass::Static:
      if (type == SS_CENTER) return ControlKind::StaticCenter;
      if (type == SS_RIGHT) return ControlKind::StaticRight;
      if (type == SS_ICON) return ControlKind::Icon;
      if (type == SS_BLACKFRAME) return ControlKind::BlackFrame;
      return ControlKind::Static;
    case ControlClass::Button:
      switch (type) {
        case BS_DEFPUSHBUTTON:
          return ControlKind::DefPushButton;
        case BS_CHECKBOX:
          return ControlKind::CheckBox;
        case BS_AUTOCHECKBOX:
          return ControlKind::AutoCheckBox;
        case BS_RADIOBUTTON:
          return ControlKind::RadioButton;
        case BS_GROUPBOX:
          return ControlKind::GroupBox;
        case BS_AUTORADIOBUTTON:
          return ControlKind::AutoRadioButton;
        default:
          return ControlKind::PushButton;
      }
    case ControlClass::Edit:
      return ControlKind::Edit;
    case ControlClass::ComboBox:
      return ControlKind::ComboBox;
    case ControlClass::ScrollBar:
      return ControlKind::ScrollBar;
  }
  return ControlKind::Static;
}

// Needs ComputeClient to have run, since the surface takes its size from the client area. Without
// a backend the window simply has no surface.
void AttachSurface(HWND w) {
  if (B() == nullptr) return;
  w->surface.reset(B()->CreateSurface(w));
  if (w->surface) w->surface->Resize(w->clientWidth, w->clientHeight);
}

// Creates the dialog and then its controls, without sending WM_INITDIALOG or showing anything;
// Open does that. An owner that is no longer alive is dropped.
HWND Build(const DialogTemplate* t, HWND owner, DLGPROC proc, bool modal) {
  constexpr int u = kDialogUnitPixels;
  // Both edges are scaled from dialog units: x 10 with cx 50 gives left 20 and right 120. WS_CHILD
  // is stripped below because the dialog is a top-level window, whatever its template says.
  const RECT outer{t->x * u, t->y * u, (t->x + t->cx) * u, (t->y + t->cy) * u};
  HWND d = MakeWindow(nullptr, DialogWindowProc, t->caption, t->style & ~WS_CHILD, outer,
                      Alive(owner) ? owner : nullptr);
  d->isDialog = true;
  d->dialogName = t->name;
  d->dialogProc = proc;
  d->modal = modal;
  d->sized = true;
  ComputeClient(d);
  AttachSurface(d);
  // The backend hears of a window only once its fields are filled in, and of the dialog before its
  // controls.
  Notify(d, Change::Created);
  for (int i = 0; i < t->controlCount; ++i) {
    const ControlTemplate& ct = t->controls[i];
    const RECT r{ct.x * u, ct.y * u, (ct.x + ct.cx) * u, (ct.y + ct.cy) * u};
    const ControlKind kind = KindOf(ct);
    // An icon control's text names a resource, so it is not kept as window text; it is used below
    // to load the icon.
    const char* text = kind == ControlKind::Icon ? "" : ct.text;
    HWND c = MakeWindow(nullptr, ControlProcOf(kind), text, ct.style | WS_CHILD, r, d);
    c->isControl = true;
    c->kind = kind;
    c->id = ct.id;
    c->shown = true;  // template controls show with their dialog
    c->sized = true;
    if (kind == ControlKind::Icon && ct.text != nullptr) c->icon = LoadIcon(nullptr, ct.text);
    ComputeClient(c);
    AttachSurface(c);
    Notify(c, Change::Created);
  }
  return d;
}

HWND FirstTabStop(HWND d) {
  for (HWND c : d->children) {
    if ((c->style & WS_TABSTOP) != 0 && c->enabled) return c;
  }
  return nullptr;
}

// Initialises a built dialog: WM_INITDIALOG, the first focus, showing, then tells the backend.
void Open(HWND d, bool show) {
  const LRESULT answer = SendMessage(d, WM_INITDIALOG, 0, 0);
  // The dialog procedure may destroy the dialog while initialising it, and showing it can run
  // program code too, hence the same check after ShowWindow.
  if (!Alive(d)) return;
  // A zero answer means the procedure has placed the focus itself, so it is left alone.
  if (answer != 0) {
    if (HWND first = FirstTabStop(d)) SetFocus(first);
  }
  if (show) ShowWindow(d, SW_SHOW);
  if (!Alive(d)) return;
  // If the focus is still outside, a visible dialog takes it itself.
  if (G().focus == nullptr || TopLevelOf(G().focus) != d) {
    if (d->shown) SetFocus(d);
  }
  if (B() != nullptr) B()->DialogOpened(d, d->dialogName);
}

// A focused push button takes Enter ahead of the template's default button. Null means the dialog
// has neither.
HWND DefaultButton(HWND d) {
  HWND focus = G().focus;
  if (Alive(focus) && focus->parent == d &&
      (focus->kind == ControlKind::PushButton || focus->kind == ControlKind::DefPushButton)) {
    return focus;
  }
  for (HWND c : d->children) {
    if (c->kind == ControlKind::DefPushButton) return c;
  }
  return nullptr;
}

// The tab stop after the focus in the template's order (before it, backward), wrapping; from
// a control that is no tab stop itself (a radio button an arrow reached) the search starts
// where it stands.
void NextTabStop(HWND d, bool backward) {
  const std::vector<HWND>& all = d->children;
  const auto stop = [](HWND c) { return (c->style & WS_TABSTOP) != 0 && c->enabled && c->shown; };
  if (std::none_of(all.begin(), all.end(), stop)) return;
  const size_t n = all.size();
  const auto at = std::find(all.begin(), all.end(), G().focus);
  // Without a focused control the first stop forward (the last backward) comes first.
  size_t i = at != all.end() ? static_cast<size_t>(at - all.begin()) : backward ? 0 : n - 1;
  for (size_t k = 0; k < n; ++k) {
    i = backward ? (i + n - 1) % n : (i + 1) % n;
    if (stop(all[i])) {
      SetFocus(all[i]);
      return;
    }
  }
}

bool IsRadio(HWND c) {
  return c->kind == ControlKind::RadioButton || c->kind == ControlKind::AutoRadioButton;
}

bool Usable(HWND c) {
  return c->enabled && c->shown;
}

// An arrow on a radio button moves to the next (or the one before) of its group's radio
// buttons, wrapping within the group, and clicks it as the dialog manager does (an automatic
// one is checked). False when the focus is on no radio button of d.
bool MoveInGroup(HWND d, bool forward) {
  HWND focus = G().focus;
  if (!Alive(focus) || focus->parent != d || !IsRadio(focus)) return false;
  std::vector<HWND> radios;
  for (HWND c : GroupOf(focus))
    if (c == focus || (IsRadio(c) && Usable(c))) radios.push_back(c);
  const auto at = std::find(radios.begin(), radios.end(), focus);
  const size_t i = static_cast<size_t>(at - radios.begin());
  const size_t next = forward ? (i + 1) % radios.size() : (i + radios.size() - 1) % radios.size();
  if (radios[next] != focus) ClickControl(radios[next]);
  return true;
}

// Controls that take typed characters themselves, so that a letter alone is no mnemonic there.
bool WantsCharacters(HWND c) {
  return Alive(c) && c->isControl && c->kind == ControlKind::Edit;
}

bool IsLabel(HWND c) {
  return c->kind == ControlKind::Static || c->kind == ControlKind::StaticCenter ||
         c->kind == ControlKind::StaticRight || c->kind == ControlKind::GroupBox;
}

// The control letter names: a button is clicked (taking the focus), a label gives the focus to
// the control after it that takes the focus (of a group of radio buttons, the checked one).
// The search starts after the focus, so that a letter that two controls share reaches both in
// turn. False when no control has the letter.
bool Mnemonic(HWND d, char letter) {
  const std::vector<HWND>& all = d->children;
  const size_t n = all.size();
  size_t start = 0;
  if (const auto at = std::find(all.begin(), all.end(), G().focus); at != all.end())
    start = static_cast<size_t>(at - all.begin()) + 1;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    HWND c = all[i];
    if (!Usable(c) || MnemonicOf(c->text) != letter) continue;
    if (IsButton(c->kind)) {
      ClickControl(c);
      return true;
    }
    if (!IsLabel(c)) continue;
    for (size_t j = i + 1; j < n; ++j) {
      HWND next = all[j];
      if (!Usable(next) || !(TakesFocus(next) || next->kind == ControlKind::ScrollBar)) continue;
      if (IsRadio(next)) {
        for (HWND member : GroupOf(next))
          if (IsRadio(member) && member->checked && Usable(member)) next = member;
      }
      SetFocus(next);
      return true;
    }
  }
  return false;
}

}  // namespace

LRESULT DialogWindowProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (d->dialogProc != nullptr) {
    handled = AtProcedureEdge(ProcedureName(d, message),
                              [&] { return d->dialogProc(d, message, wParam, lParam); });
  }
  if (message == WM_INITDIALOG || !Alive(d)) return handled;
  if (handled) return handled;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(d, &ps);
      EndPaint(d, &ps);
      return 0;
    }
    case WM_CLOSE:
      SendMessage(d, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), MAKELPARAM(IDCANCEL, BN_CLICKED));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure) {
  return DialogBoxParam(instance, templateName, owner, procedure, nullptr);
}

int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                   void* param) {
  (void)instance;
  const DialogTemplate* t = FindTemplate(templateName);
  if (t == nullptr) return -1;
  Core& g = G();
  HWND d = Build(t, owner, procedure, true);
  d->data = param;
  const std::string name = d->dialogName;
  HWND ownerTop = Alive(owner) ? TopLevelOf(owner) : nullptr;
  const bool ownerWasEnabled = Alive(ownerTop) && ownerTop->enabled;
  if (ownerWasEnabled) EnableWindow(ownerTop, FALSE);
  ModalOpening(ownerTop);
  g.modalStack.push_back(d);
  Open(d, true);
  bool quit = false;
  int quitCode = 0;
  while (Alive(d) && !d->ended) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (B() == nullptr || !B()->WaitForInput()) {
        // No input will ever come: the dialog is cancelled as Esc would.
        SendMessage(d, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), MAKELPARAM(IDCANCEL, BN_CLICKED));
        if (Alive(d) && !d->ended) EndDialog(d, IDCANCEL);
      }
      continue;
    }
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (!IsDialogMessage(d, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  const int result = Alive(d) ? d->result : 0;
  std::erase(g.modalStack, d);
  if (ownerWasEnabled && Alive(ownerTop)) EnableWindow(ownerTop, TRUE);
  if (Alive(ownerTop)) {
    g.active = ownerTop;
    if (g.focus == nullptr || TopLevelOf(g.focus) == d) g.focus = ownerTop;
  }
  if (B() != nullptr) B()->DialogClosed(d, name, result);
  if (Alive(d)) DestroyWindow(d);
  ModalClosed(ownerTop);
  if (quit) PostQuitMessage(quitCode);  // the program's own loop sees it next
  return result;
}

HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure) {
  return CreateDialogParam(instance, templateName, owner, procedure, nullptr);
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                       void* param) {
  (void)instance;
  const DialogTemplate* t = FindTemplate(templateName);
  if (t == nullptr) return nullptr;
  if (platform::TakeFailure(platform::Failure::CreateDialog)) return nullptr;
  HWND d = Build(t, owner, procedure, false);
  d->data = param;
  Open(d, (t->style & WS_VISIBLE) != 0);
  return Alive(d) ? d : nullptr;
}

// Destroys nothing. DialogBox sees the flag and cleans up, while a modeless dialog is only hidden
// and stays alive until its program destroys it.
void EndDialog(HWND d, int result) {
  if (!Alive(d) || !d->isDialog) return;
  d->ended = true;
  d->result = result;
  if (!d->modal && d->shown) ShowWindow(d, SW_HIDE);
}

BOOL IsDialogMessage(HWND d, MSG* msg) {
  if (!Alive(d) || msg == nullptr || !Alive(msg->hwnd)) return FALSE;
  if (msg->hwnd != d && TopLevelOf(msg->hwnd) != d) return FALSE;
  const bool shift = (G().keyModifiers & platform::kKeyShift) != 0;
  const WPARAM key = msg->wParam;
  switch (msg->message) {
    case WM_KEYDOWN:
      switch (key) {
        case VK_RETURN: {
          HWND button = DefaultButton(d);
          if (button == nullptr) {
            SendMessage(d, WM_COMMAND, static_cast<WPARAM>(IDOK), MAKELPARAM(IDOK, BN_CLICKED));
          } else if (AcceptsInput(button)) {
            NotifyParent(button, BN_CLICKED);
          }
          return TRUE;
        }
        case VK_ESCAPE:
          SendMessage(d, WM_COMMAND, static_cast<WPARAM>(IDCANCEL),
                      MAKELPARAM(IDCANCEL, BN_CLICKED));
          return TRUE;
        case VK_TAB:
          NextTabStop(d, shift);
          return TRUE;
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
          if (MoveInGroup(d, key == VK_DOWN || key == VK_RIGHT)) return TRUE;
          break;
        default:
          break;
      }
      break;
    case WM_SYSKEYDOWN:
      // Alt with a letter or digit is the dialog's mnemonic wherever the focus is.
      if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        Mnemonic(d, static_cast<char>(key));
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      return TRUE;  // its key was handled above
    case WM_CHAR:
      if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) return TRUE;
      // A letter alone is a mnemonic where the focus takes no typing.
      if (key > 0x20 && key < 0x7F && (G().keyModifiers & platform::kKeyControl) == 0 &&
          !WantsCharacters(G().focus) &&
          Mnemonic(d, static_cast<char>(std::toupper(static_cast<int>(key))))) {
        return TRUE;
      }
      break;
    default:
      break;
  }
  DispatchMessage(msg);
  return TRUE;
}

// Searches direct children only and answers the first match, so with duplicate ids the later
// controls cannot be reached through the calls below.
HWND GetDlgItem(HWND d, int id) {
  if (!Alive(d)) return nullptr;
  for (HWND c : d->children) {
    if (c->id == id) return c;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND c) {
  return Alive(c) && c->isControl ? c->id : 0;
}

void SetDlgItemText(HWND d, int id, const char* text) {
  if (HWND c = GetDlgItem(d, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND d, int id, char* buffer, int size) {
  HWND c = GetDlgItem(d, id);
  if (c == nullptr) {
    // The buffer is emptied for a missing control, so the caller does not read old contents.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

void CheckDlgButton(HWND d, int id, UINT check) {
  if (HWND c = GetDlgItem(d, id)) SendMessage(c, BM_SETCHECK, check, 0);
}

// Every control whose id lies in the range gets BM_SETCHECK: with 101 to 103 and checkId 102, the
// second is set and the others cleared. A checkId outside the range clears them all.
void CheckRadioButton(HWND d, int firstId, int lastId, int checkId) {
  if (!Alive(d)) return;
  for (HWND c : d->children) {
    if (c->id >= firstId && c->id <= lastId) {
      SendMessage(c, BM_SETCHECK, c->id == checkId ? 1 : 0, 0);
    }
  }
}

// A missing control answers 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND d, int id) {
  HWND c = GetDlgItem(d, id);
  return c != nullptr ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// The 0 for a missing control cannot be told from a control that answers 0.
LRESULT SendDlgItemMessage(HWND d, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(d, id);
  return c != nullptr ? SendMessage(c, message, wParam, lParam) : 0;
}
