// Installation and the program's run, cursors, icons, system metrics, help, message boxes,
// the common dialogs and the clipboard.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/core/core.h"
#include "platform/core/failures.h"
#include "platform/core/spool.h"

namespace platform::core {
namespace {

// The static record gives the cursor one lasting address, and cursors are told apart by address
// alone.
CursorRec& ArrowCursor() {
  static CursorRec arrow{false};
  return arrow;
}

CursorRec& WaitCursor() {
  static CursorRec wait{true};
  return wait;
}

// Comparing the pointers first lets two nulls match, and strcmp never gets a null.
bool SameName(const char* a, const char* b) {
  return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// A native piece is modal: the owner takes no input while it is up.
template <typename Call>
auto WithOwnerDisabled(HWND owner, Call call) {
  HWND top = Alive(owner) ? TopLevelOf(owner) : nullptr;
  // Only a window that was enabled is disabled and later enabled again. An owner already disabled,
  // say by an outer modal, stays so afterwards.
  const bool disable = Alive(top) && top->enabled;
  if (disable) EnableWindow(top, FALSE);
  ModalOpening(top);
  auto result = call();
  // The owner is tested again because it may have been destroyed during the call. It is enabled
  // before ModalClosed, so its activation message reaches a window that takes input.
  if (disable && Alive(top)) EnableWindow(top, TRUE);
  ModalClosed(top);
  return result;
}

// The buttons and the icon of a message box are decided here, once, from its MB_ style.
platform::MessageBoxRequest MessageBoxFor(const char* text, const char* caption, UINT style) {
  struct ButtonSet {
    UINT type;
    std::array<int, 3> ids;  // in order; 0 ends
  };
  static constexpr ButtonSet kSets[] = {
      {MB_OK, {IDOK, 0, 0}},
      {MB_OKCANCEL, {IDOK, IDCANCEL, 0}},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
      {MB_YESNO, {IDYES, IDNO, 0}},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}},
  };
  // A button type missing from the table keeps this default, a box with just OK.
  const ButtonSet* set = &kSets[0];
  // The low four bits of the style choose the buttons and the next four the icon, so MB_YESNO |
  // MB_ICONQUESTION is read as two separate choices.
  for (const ButtonSet& s : kSets)
    if (s.type == (style & 0x0F)) set = &s;
  platform::MessageBoxRequest box;
  box.text = text != nullptr ? text : "";
  box.caption = caption != nullptr ? caption : "Error";
  switch (style & 0xF0) {
    case MB_ICONSTOP:
      box.icon = platform::MessageIcon::Stop;
      break;
    case MB_ICONQUESTION:
      box.icon = platform::MessageIcon::Question;
      break;
    case MB_ICONEXCLAMATION:
      box.icon = platform::MessageIcon::Exclamation;
      break;
    case MB_ICONINFORMATION:
      box.icon = platform::MessageIcon::Information;
      break;
    default:
      box.icon = platform::MessageIcon::None;
      break;
  }
  // The outer loop runs over the set's ids, so the buttons come in the set's order and not in that
  // of kMessageButtons.
  for (const int id : set->ids) {
    for (const platform::MessageButton& button : platform::kMessageButtons)
      if (id != 0 && button.id == id) box.buttons.push_back(button);
  }
  // Esc answers Cancel where there is one, the only button of a box with one.
  box.escape = 0;
  for (const platform::MessageButton& button : box.buttons)
    if (button.id == IDCANCEL) box.escape = IDCANCEL;
  if (box.buttons.size() == 1) box.escape = box.buttons.front().id;
  // A Yes/No or Abort/Retry/Ignore box has neither a Cancel nor a single button, so Esc yields
  // IDCANCEL although no button carries it. A plain OK box yields IDOK.
  if (box.escape == 0) box.escape = IDCANCEL;
  return box;
}

// A text of the record up to its NUL, never past size bytes.
std::string RecordText(const char* text, size_t size) {
  // The bounded length matters for a buffer that holds no NUL within its size.
  return text != nullptr ? std::string(text, strnlen(text, size)) : std::string();
}

platform::OpenFileRequest OpenRequestFor(const OPENFILENAME& record) {
  platform::OpenFileRequest request;
  request.title = record.lpstrTitle != nullptr ? record.lpstrTitle : "Open";
  request.file = RecordText(record.lpstrFile, record.nMaxFile);
  request.initialDir = record.lpstrInitialDir != nullptr ? record.lpstrInitialDir : "";
  // Pairs of NUL-ended texts, ended by an empty one: "Text\0*.txt;*.doc\0All\0*.*\0\0".
  for (const char* p = record.lpstrFilter; p != nullptr && *p != '\0';) {
    platform::OpenFileRequest::Filter filter;
    filter.name = p;
    p += std::strlen(p) + 1;
    std::string patterns = p;
    // Steps over the patterns and their NUL. When the patterns are empty, p stays on that NUL and
    // the outer loop ends there, so a list cut short as "Text\0\0" is not read past its end.
    p += std::strlen(p) + (*p != '\0' ? 1 : 0);
    size_t start = 0;
    // Splits at semicolons and blanks: "*.txt;*.doc" gives 0..5, then 6..11, and start becomes 12,
    // past the size of 11. The empty piece between the two separators of "*.txt; *.doc" is
    // dropped.
    while (start <= patterns.size()) {
      size_t end = patterns.find_first_of("; ", start);
      if (end == std::string::npos) end = patterns.size();
      if (end > start) filter.patterns.push_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    request.filters.push_back(std::move(filter));
  }
  // The record counts filters from 1 and the request from 0. An index of 0 or beyond the list
  // leaves the request's default.
  if (record.nFilterIndex >= 1 && record.nFilterIndex <= request.filters.size())
    request.filter = static_cast<int>(record.nFilterIndex) - 1;
  return request;
}

// The chosen path into the record: its name's offset, its extension's (after the name's last
// dot, or the path's end), and the name alone. A path that does not fit is refused.
bool FillOpenRecord(const platform::OpenFileAnswer& answer, OPENFILENAME* record) {
  const std::string& path = answer.path;
  // The extra byte is for the NUL, and the second limit keeps both offsets within a WORD. The test
  // precedes every write, so a refused path leaves the record as it was.
  if (path.size() + 1 > record->nMaxFile || path.size() > 0xFFFF) return false;
  std::memcpy(record->lpstrFile, path.c_str(), path.size() + 1);
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  record->nFileOffset = static_cast<WORD>(name);
  // The dot must lie in the name, not in a directory: "/docs/a.b/readme.txt" gives name 10 and
  // extension 17, while "/docs/a.b/readme" has its last dot at 7, before the name, and gives the
  // path's length, 16.
  record->nFileExtension =
      static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : path.size());
  if (record->lpstrFileTitle != nullptr && record->nMaxFileTitle > 0) {
    // A long name is cut to leave room for the NUL: with nMaxFileTitle 8, "readme.txt" becomes
    // "readme.".
    const size_t n = std::min<size_t>(path.size() - name, record->nMaxFileTitle - 1);
    std::memcpy(record->lpstrFileTitle, path.data() + name, n);
    record->lpstrFileTitle[n] = '\0';
  }
  // Back to counting from 1; a negative answer leaves the caller's index alone.
  if (answer.filter >= 0) record->nFilterIndex = static_cast<DWORD>(answer.filter + 1);
  return true;
}

bool IsFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The help a program asks for by its help file's path (FOLDER/NAME.EXT): that file when it
// exists, otherwise the program's help text as built beside it (FOLDER/NAME-help.txt) or as
// installed (FOLDER/../share/NAME/help.txt); the path asked for when there is none.
std::string HelpToShow(const std::string& asked) {
  if (asked.empty() || IsFile(asked)) return asked;
  const size_t slash = asked.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : asked.substr(0, slash);
  std::string name = slash == std::string::npos ? asked : asked.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (const std::string& text :
       {folder + "/" + name + "-help.txt", folder + "/../share/" + name + "/help.txt"}) {
    if (IsFile(text)) return text;
  }
  return asked;
}

}  // namespace

// Tells the owner it is losing activation but leaves G().active as it is; ModalClosed sets that
// when it hands activation back.
void ModalOpening(HWND ownerTop) {
  if (Alive(ownerTop)) SendMessage(ownerTop, WM_ACTIVATE, 0, 0);
}

void ModalClosed(HWND ownerTop) {
  if (!Alive(ownerTop)) return;
  // Set before the message goes out, so the owner's procedure already finds itself active.
  G().active = ownerTop;
  SendMessage(ownerTop, WM_ACTIVATE, 1, 0);
}
}  // namespace platform::core

using namespace platform::core;
using platform::Change;

namespace platform {

// The fields are filled after Reset so that they hold the new values. Only the pointers are
// stored, so the backend and the resources must outlive their use here.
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

// The match is exact, case included, and the first of several equal names wins. The result points
// into the installed resources, as that of FindIcon does.
const DialogTemplate* FindDialogTemplate(const std::string& name) {
  const ResourceSet* res = G().resources;
  if (res == nullptr) return nullptr;
  for (int i = 0; i < res->dialogCount; ++i)
    if (res->dialogs[i].name != nullptr && name == res->dialogs[i].name) return &res->dialogs[i];
  return nullptr;
}

const IconResource* FindIcon(const std::string& name) {
  const ResourceSet* res = G().resources;
  if (res == nullptr) return nullptr;
  for (int i = 0; i < res->iconCount; ++i)
    if (res->icons[i].name != nullptr && name == res->icons[i].name) return &res->icons[i];
  return nullptr;
}

std::string ProgramName() {
  const ResourceSet* res = G().resources;
  return res != nullptr && res->programName != nullptr ? res->programName : "";
}

std::string ProgramProfile() {
  return G().profilePath;
}

int RunProgram(ProgramMain entry, const std::string& commandLine, int showCommand) {
  static InstanceRec instance;
  Core& g = G();
  g.programEnded = false;
  int code = 0;
  // A pipe named as the file is shown as the growing file its spool is.
  const std::string line = SpoolIfPipe(commandLine);
  code = AtProcedureEdge("the program's entry", [&] {
    return entry != nullptr ? entry(&instance, nullptr, line.c_str(), showCommand) : 0;
  });
  // As the system does when a program ends, take back the drawing objects it left behind,
  // its classes' background brushes among them.
  for (auto& named : g.classes) named.second->background = nullptr;
  g.objects.clear();
  g.programEnded = true;
  g.exitCode = code;
  return code;
}

bool IsWaitCursor(HCURSOR cursor) {
  return cursor == &WaitCursor();
}

}  // namespace platform

// Knows two names, and any other gives null. Repeated loads return the same handle, which is what
// lets IsWaitCursor compare addresses.
HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  (void)instance;
  if (SameName(name, IDC_WAIT)) return &WaitCursor();
  if (SameName(name, IDC_ARROW)) return &ArrowCursor();
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = G().cursor;
  // Setting the cursor already in place sends no notification, so a program may call this on every
  // mouse move at little cost.
  if (cursor != old) {
    G().cursor = cursor;
    Notify(nullptr, Change::Cursor);
  }
  return old;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  (void)instance;
  // One record per icon resource, so loading a name twice gives the same handle. A std::map does
  // not move its elements, so earlier handles survive later insertions.
  static std::map<const IconResource*, IconRec> icons;
  const IconResource* icon = name != nullptr ? platform::FindIcon(name) : nullptr;
  if (icon == nullptr) return nullptr;
  IconRec& rec = icons[icon];
  rec.resource = icon;
  return &rec;
}

int GetSystemMetrics(int index) {
  return Sys(index);
}

void SetProgramProfile(const char* path) {
  G().profilePath = path != nullptr ? path : "";
}

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data) {
  (void)data;
  if (B() == nullptr) return FALSE;
  B()->Help(window, HelpToShow(helpFile != nullptr ? helpFile : ""), command);
  return TRUE;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  if (B() == nullptr) return 0;
  const platform::MessageBoxRequest box = MessageBoxFor(text, caption, style);
  const int pressed = WithOwnerDisabled(owner, [&] { return B()->MessageBox(owner, box); });
  // An answer counts only if the box has that button. Anything else, such as 0 for a box that was
  // closed, becomes the escape value chosen in MessageBoxFor.
  for (const platform::MessageButton& button : box.buttons)
    if (button.id == pressed) return pressed;
  return box.escape;
}

BOOL GetOpenFileName(OPENFILENAME* record) {
  if (B() == nullptr || record == nullptr || record->lpstrFile == nullptr || record->nMaxFile == 0)
    return FALSE;
  const platform::OpenFileRequest request = OpenRequestFor(*record);
  platform::OpenFileAnswer answer;
  const bool chosen = WithOwnerDisabled(
      record->hwndOwner, [&] { return B()->OpenFileDialog(record->hwndOwner, request, &answer); });
  // The record is written only after a choice was made, so cancelling leaves it unchanged. A path
  // too long for the buffer reports FALSE, just as a cancel does.
  return chosen && FillOpenRecord(answer, record) ? TRUE : FALSE;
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
  // The counter goes up with each printer chosen, so "Printer 1" and "Printer 2" never share a
  // name within a count.
  const std::string name = "Printer " + std::to_string(++g.printersChosen);
  // The caller's old block is freed only once a printer has been chosen; after a cancel the record
  // still holds it.
  if (record->hDevNames != nullptr) {
    GlobalFree(record->hDevNames);
    record->hDevNames = nullptr;
  }
  const size_t header = sizeof(DEVNAMES);
  // The 3 extra bytes are the NULs of the driver, the device and the port. With a header of 8 and
  // "Printer 1", the driver is at 8, the name at 9 with its NUL at 18, and the port at 19, 20
  // bytes in all.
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
  // With PD_RETURNDC the device goes straight into a new DC and is not filed under its name;
  // otherwise it waits in chosenPrinters.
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
  if (platform::TakeFailure(platform::Failure::OpenClipboard)) return FALSE;
  // The window that holds the clipboard may open it again; a different one is refused until
  // CloseClipboard.
  if (g.clipboardOpen && g.clipboardOwner != window) return FALSE;
  g.clipboardOpen = true;
  g.clipboardOwner = window;
  return TRUE;
}

BOOL EmptyClipboard() {
  return G().clipboardOpen ? TRUE : FALSE;
}

// Takes over any block it is given, and every path past the null check frees it. The returned
// handle therefore only signals success and must not be locked or freed by the caller.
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

// Takes no window, so whoever calls it ends the current opening; a second call in a row returns
// FALSE.
BOOL CloseClipboard() {
  Core& g = G();
  if (!g.clipboardOpen) return FALSE;
  g.clipboardOpen = false;
  g.clipboardOwner = nullptr;
  return TRUE;
}

void SetSelectionText(const uint8_t* bytes, size_t size) {
  if (platform::CurrentBackend() != nullptr)
    platform::CurrentBackend()->SetSelectionText(bytes, size);
}

BOOL SetDisplayFontStep(int step) {
  platform::Backend* backend = platform::CurrentBackend();
  return backend != nullptr && backend->SetFontStep(step) ? TRUE : FALSE;
}
