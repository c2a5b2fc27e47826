// Installation and the program's run, cursors, icons, system metrics, help, message boxes,
// the common dialogs and the clipboard.
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/failures.h"

namespace platform::core {
namespace {

CursorRec& ArrowCursor() {
  static CursorRec arrow{false};
  return arrow;
}

CursorRec& WaitCursor() {
  static CursorRec wait{true};
  return wait;
}

bool SameName(const char* a, const char* b) {
  return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// A native piece is modal: the owner takes no input while it is up.
template <typename Call>
auto WithOwnerDisabled(HWND owner, Call call) {
  HWND top = Alive(owner) ? TopLevelOf(owner) : nullptr;
  const bool disable = Alive(top) && top->enabled;
  if (disable) EnableWindow(top, FALSE);
  ModalOpening(top);
  auto result = call();
  if (disable && Alive(top)) EnableWindow(top, TRUE);
  ModalClosed(top);
  return result;
}

}  // namespace

void ModalOpening(HWND ownerTop) {
  if (Alive(ownerTop)) SendMessage(ownerTop, WM_ACTIVATE, 0, 0);
}

void ModalClosed(HWND ownerTop) {
  if (!Alive(ownerTop)) return;
  G().active = ownerTop;
  SendMessage(ownerTop, WM_ACTIVATE, 1, 0);
}
}  // namespace platform::core

using namespace platform::core;
using platform::Change;

namespace platform {

void Install(Backend* backend, const ResourceSet* resources) {
  Reset();
  G().backend = backend;
  G().resources = resources;
  G().cursor = &ArrowCursor();
}

Backend* CurrentBackend() {
  return G().backend;
}

const ResourceSet* Resources() {
  return G().resources;
}

int RunProgram(ProgramMain entry, const std::string& commandLine, int showCommand) {
  static InstanceRec instance;
  Core& g = G();
  g.programEnded = false;
  int code = 0;
  try {
    code = entry != nullptr ? entry(&instance, nullptr, commandLine.c_str(), showCommand) : 0;
  } catch (...) {
    code = 1;
  }
  // As the system does when a program ends, take back the drawing objects it left behind,
  // its classes' background brushes among them.
  for (auto& named : g.classes) named.second->background = nullptr;
  for (HGDIOBJ object : g.objects) delete object;
  g.objects.clear();
  g.programEnded = true;
  g.exitCode = code;
  return code;
}

bool IsWaitCursor(HCURSOR cursor) {
  return cursor == &WaitCursor();
}

}  // namespace platform

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  (void)instance;
  if (SameName(name, IDC_WAIT)) return &WaitCursor();
  if (SameName(name, IDC_ARROW)) return &ArrowCursor();
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = G().cursor;
  if (cursor != old) {
    G().cursor = cursor;
    Notify(nullptr, Change::Cursor);
  }
  return old;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  (void)instance;
  static std::map<const IconResource*, IconRec> icons;
  const ResourceSet* res = platform::Resources();
  if (res == nullptr || name == nullptr) return nullptr;
  for (int i = 0; i < res->iconCount; ++i) {
    if (SameName(res->icons[i].name, name)) {
      IconRec& rec = icons[&res->icons[i]];
      rec.resource = &res->icons[i];
      return &rec;
    }
  }
  return nullptr;
}

int GetSystemMetrics(int index) {
  return Sys(index);
}

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data) {
  (void)data;
  if (B() == nullptr) return FALSE;
  B()->Help(window, helpFile != nullptr ? helpFile : "", command);
  return TRUE;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  if (B() == nullptr) return 0;
  const std::string t = text != nullptr ? text : "";
  const std::string c = caption != nullptr ? caption : "Error";
  return WithOwnerDisabled(owner, [&] { return B()->MessageBox(owner, t, c, style); });
}

BOOL GetOpenFileName(OPENFILENAME* record) {
  if (B() == nullptr || record == nullptr) return FALSE;
  return WithOwnerDisabled(record->hwndOwner, [&] { return B()->GetOpenFileName(record); });
}

// The chosen printer is kept under a name of our own; DEVNAMES carries that name and CreateDC
// hands the kept device out again.
BOOL PrintDlg(PRINTDLG* record) {
  if (B() == nullptr || record == nullptr) return FALSE;
  const bool setup = (record->Flags & PD_PRINTSETUP) != 0;
  platform::PrinterDevice* device =
      WithOwnerDisabled(record->hwndOwner, [&] { return B()->PrintDialog(setup); });
  if (device == nullptr) return FALSE;
  Core& g = G();
  const std::string name = "Printer " + std::to_string(++g.printersChosen);
  if (record->hDevNames != nullptr) {
    GlobalFree(record->hDevNames);
    record->hDevNames = nullptr;
  }
  const size_t header = sizeof(DEVNAMES);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header + name.size() + 3);
  if (block != nullptr) {
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (bytes != nullptr) {
      DEVNAMES names;
      names.wDriverOffset = static_cast<WORD>(header);  // "" for the driver
      names.wDeviceOffset = static_cast<WORD>(header + 1);
      names.wOutputOffset = static_cast<WORD>(header + 2 + name.size());  // "" for the port
      std::memcpy(bytes, &names, header);
      bytes[header] = '\0';
      std::memcpy(bytes + header + 1, name.c_str(), name.size() + 1);
      bytes[header + 2 + name.size()] = '\0';
      GlobalUnlock(block);
      record->hDevNames = block;
    } else {
      GlobalFree(block);
    }
  }
  if ((record->Flags & PD_RETURNDC) != 0) {
    HDC dc = MakeDC(nullptr, {});
    dc->printer = device;
    record->hDC = dc;
  } else {
    g.chosenPrinters[name] = device;
  }
  return TRUE;
}

BOOL OpenClipboard(HWND window) {
  Core& g = G();
  if (platform::TakeFailure("openclipboard")) return FALSE;
  if (g.clipboardOpen && g.clipboardOwner != window) return FALSE;
  g.clipboardOpen = true;
  g.clipboardOwner = window;
  return TRUE;
}

BOOL EmptyClipboard() {
  return G().clipboardOpen ? TRUE : FALSE;
}

void* SetClipboardData(UINT format, HGLOBAL block) {
  if (block == nullptr) return nullptr;
  if (!G().clipboardOpen || format != CF_TEXT) {
    GlobalFree(block);  // the clipboard owns what it is given, even what it cannot take
    return nullptr;
  }
  const size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  // The whole block goes over: its size is what the clipboard holds; the text ends at its NUL.
  if (B() != nullptr) B()->SetClipboardText(bytes, size);
  GlobalUnlock(block);
  GlobalFree(block);
  return block;
}

BOOL CloseClipboard() {
  Core& g = G();
  if (!g.clipboardOpen) return FALSE;
  g.clipboardOpen = false;
  g.clipboardOwner = nullptr;
  return TRUE;
}
