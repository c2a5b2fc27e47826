// Program entry and exit: the command line, the profile (placement, extension lists, colours),
// the main window class and window, the two common-dialog records, the start-up font
// measurement, the message loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/loading.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/pathname.h"
#include "state/profilenames.h"

namespace {

// The Open dialog's filter: pairs of description and pattern, ended by an extra NUL.
constexpr char kOpenFilter[] =
    "All Files (*.*)\0*.*\0"
    "Text Files (*.TXT)\0*.TXT\0"
    "Documents (*.DOC)\0*.doc\0"
    "Init Files (*.INI)\0*.ini\0";

// Copies text into a field of size bytes, cut to fit, always NUL-terminated.
void CopyField(char* field, size_t size, const char* text) {
  std::snprintf(field, size, "%s", text);
}

// Decimal text to a colour: leading blanks skipped, an optional sign, digits up to the first
// other character (none gives 0); beyond the signed 32-bit range the value is held at its end.
COLORREF ParseColor(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > limit) value = limit;
  }
  const int32_t signedValue = static_cast<int32_t>(negative ? -value : value);
  return static_cast<COLORREF>(signedValue);
}

void ReadColor(Viewer& viewer, const char* key, COLORREF* color) {
  char defaultText[20];
  std::snprintf(defaultText, sizeof defaultText, "%lu", static_cast<unsigned long>(*color));
  char text[20] = {};
  GetPrivateProfileString(kProfileSection, key, defaultText, text, sizeof text,
                          viewer.paths.profilePath);
  *color = ParseColor(text);
}

int16_t ReadPlacement(Viewer& viewer, const char* key, int16_t defaultValue) {
  return static_cast<int16_t>(
      GetPrivateProfileInt(kProfileSection, key, defaultValue, viewer.paths.profilePath));
}

BOOL RegisterMainClass(Viewer& viewer, HINSTANCE instance) {
  WNDCLASS wc;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = QUILVMAINPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, "QUILVAN");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(viewer.view.colors.backgroundColor);
  wc.lpszMenuName = "FILEMENU";
  wc.lpszClassName = kMainClassName;
  return RegisterClass(&wc);
}

void FillDialogRecords(Viewer& viewer) {
  ShellState& shell = viewer.shell;
  shell.openDialogRecord = OPENFILENAME{};
  OPENFILENAME& open = shell.openDialogRecord;
  open.lStructSize = 72;
  open.hwndOwner = shell.mainWindow;
  open.lpstrFilter = kOpenFilter;
  open.lpstrCustomFilter = nullptr;
  open.nMaxCustFilter = 0;
  open.nFilterIndex = 1;
  open.lpstrFile = shell.openPath;
  open.nMaxFile = sizeof shell.openPath;
  open.lpstrFileTitle = viewer.document.fileTitle;
  open.nMaxFileTitle = sizeof viewer.document.fileTitle;
  open.lpstrInitialDir = nullptr;
  open.lpstrTitle = "Quilvane Open File";
  open.Flags = 0;
  open.lpstrDefExt = "*";

  shell.printDialogRecord = PRINTDLG{};
  PRINTDLG& print = shell.printDialogRecord;
  print.lStructSize = 52;
  print.hwndOwner = shell.mainWindow;
  print.hDevMode = nullptr;
  print.hDevNames = nullptr;
  print.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  print.nCopies = 1;
}

}  // namespace

// The metrics of the window's context as it comes, before any paint selects the OEM font;
// sizing divides by fontHeight, so this must happen before the window is moved or shown.
void MeasureDefaultFont(HWND window, Viewer& viewer) {
  HDC dc = GetDC(window);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(window, dc);
  View& view = viewer.view;
  view.charWidth = static_cast<int16_t>(tm.tmAveCharWidth);
  view.lineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
  view.fontHeight = static_cast<int16_t>(tm.tmHeight);
  view.maxScrollLines = view.lineHeight > 0 ? static_cast<int16_t>(32767 / view.lineHeight) : 0;
}

void FindProgramPaths(HINSTANCE instance, ProgramPaths* paths) {
  // Both paths are the module path with its name's extension replaced.
  GetModuleFileName(instance, paths->modulePath, sizeof paths->modulePath);
  paths->modulePath[sizeof paths->modulePath - 1] = '\0';
  char stem[kPathSize];
  CopyField(stem, sizeof stem, paths->modulePath);
  stem[PathStemLength(stem)] = '\0';
  std::snprintf(paths->helpPath, sizeof paths->helpPath, "%.*s.hlp",
                static_cast<int>(sizeof paths->helpPath - 5), stem);
  std::snprintf(paths->profilePath, sizeof paths->profilePath, "%.*s.ini",
                static_cast<int>(sizeof paths->profilePath - 5), stem);
  // A program whose folder the user cannot write keeps its profile in the user's own folder.
  LocateProfile(paths->profilePath, sizeof paths->profilePath, kProfileFolder);
}

void LoadSettings(Viewer& viewer, HINSTANCE instance) {
  WindowPlacement& place = viewer.placement;
  place.x = 10;
  place.y = 10;
  place.width =
      static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXBORDER) - 10);
  place.height =
      static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) -
                           (GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) +
                            GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER)));

  ProgramPaths& paths = viewer.paths;
  FindProgramPaths(instance, &paths);
  SetProgramProfile(paths.profilePath);

  const WindowPlacement defaults = place;
  place.x = ReadPlacement(viewer, kKeyXOrigin, place.x);
  place.y = ReadPlacement(viewer, kKeyYOrigin, place.y);
  place.width = ReadPlacement(viewer, kKeyXSize, place.width);
  place.height = ReadPlacement(viewer, kKeyYSize, place.height);
  // A placement no window can have is neither used nor, at Exit, written back.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (place.width <= 0 || place.height <= 0 || place.x >= screenWidth || place.y >= screenHeight ||
      place.x + place.width <= 0 || place.y + place.height <= 0) {
    place = defaults;
  }

  // Each list's built-in contents are its own default.
  DisplayOptions& options = viewer.options;
  char defaultList[sizeof options.textExtensions];
  CopyField(defaultList, sizeof defaultList, options.textExtensions);
  GetPrivateProfileString(kProfileSection, kKeyTextExtensions, defaultList, options.textExtensions,
                          sizeof options.textExtensions, paths.profilePath);
  CopyField(defaultList, sizeof defaultList, options.hexExtensions);
  GetPrivateProfileString(kProfileSection, kKeyHexExtensions, defaultList, options.hexExtensions,
                          sizeof options.hexExtensions, paths.profilePath);

  ColorSettings& colors = viewer.view.colors;
  ReadColor(viewer, kKeyBackgroundColor, &colors.backgroundColor);
  ReadColor(viewer, kKeyTextColor, &colors.textColor);
  UpdateHighlightColors(viewer);
  LoadRecentFiles(viewer);
  LoadFollowEnd(viewer);
  LoadWrapLines(viewer);
  // The zoom the user left: a number of steps, possibly below 0.
  char step[16] = {};
  GetPrivateProfileString(kProfileSection, kKeyFontStep, "0", step, sizeof step, paths.profilePath);
  viewer.shell.fontStep = std::clamp(std::atoi(step), -4, 8);
  SetDisplayFontStep(viewer.shell.fontStep);
}

void UpdateHighlightColors(Viewer& viewer) {
  ColorSettings& colors = viewer.view.colors;
  colors.highlightBackground = ~colors.backgroundColor & 0x00FFFFFF;
  colors.highlightText = ~colors.textColor & 0x00FFFFFF;
}

void SaveSettings(HWND window, Viewer& viewer) {
  if (IsIconic(window)) return;
  RECT rect;
  GetWindowRect(window, &rect);
  char numbers[4][16];
  const int placement[4] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  for (int i = 0; i < 4; ++i) std::snprintf(numbers[i], sizeof numbers[i], "%d", placement[i]);
  // All in one write, so that a profile never holds half of one exit's keys.
  std::vector<std::string> moreKeys, moreValues;
  AddRecentFileKeys(viewer, &moreKeys, &moreValues);
  AddFollowEndKey(viewer, &moreKeys, &moreValues);
  AddWrapLinesKey(viewer, &moreKeys, &moreValues);
  std::vector<const char*> keys = {kKeyXOrigin, kKeyYOrigin,        kKeyXSize,
                                   kKeyYSize,   kKeyTextExtensions, kKeyHexExtensions};
  std::vector<const char*> values = {numbers[0],
                                     numbers[1],
                                     numbers[2],
                                     numbers[3],
                                     viewer.options.textExtensions,
                                     viewer.options.hexExtensions};
  for (size_t i = 0; i < moreKeys.size(); ++i) {
    keys.push_back(moreKeys[i].c_str());
    values.push_back(moreValues[i].c_str());
  }
  WritePrivateProfileKeys(kProfileSection, keys.data(), values.data(),
                          static_cast<int>(keys.size()), viewer.paths.profilePath);
}

HWND StartViewer(Viewer& viewer, HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                 int showCommand) {
  // The whole command line is the file name, unsplit and untrimmed. A name the path buffer
  // cannot hold names no file we could open: cut, it would name another one.
  const char* name = commandLine != nullptr ? commandLine : "";
  const bool nameFits = std::strlen(name) < sizeof viewer.document.fileName;
  CopyField(viewer.document.fileName, sizeof viewer.document.fileName, nameFits ? name : "");
  if (!nameFits) {
    char text[160];
    std::snprintf(text, sizeof text, "Cannot open the file\n%.64s...\n\nFile name too long.", name);
    MessageBox(nullptr, text, "Quilvane", MB_OK | MB_ICONEXCLAMATION);
  }
  LoadSettings(viewer, instance);
  viewer.view.displayFont = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
  if (previous == nullptr && !RegisterMainClass(viewer, instance)) return nullptr;
  ShellState& shell = viewer.shell;
  shell.instance = instance;
  shell.arrowCursor = LoadCursor(nullptr, IDC_ARROW);
  shell.waitCursor = LoadCursor(nullptr, IDC_WAIT);

  // WM_CREATE loads the document while mainWindow is still null.
  HWND window =
      CreateWindow(kMainClassName, shell.windowTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                   viewer.placement.x, viewer.placement.y, viewer.placement.width,
                   viewer.placement.height, nullptr, nullptr, instance, &viewer);
  shell.mainWindow = window;
  if (window == nullptr) return nullptr;
  FillDialogRecords(viewer);
  MeasureDefaultFont(window, viewer);
  MoveWindow(window, viewer.placement.x, viewer.placement.y, viewer.placement.width,
             viewer.placement.height, FALSE);
  ShowWindow(window, showCommand);
  if (viewer.document.fileLoaded == 1) UpdateWindow(window);
  return window;
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return msg.wParam;
}

int QuilvaneMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  const auto viewer = std::make_unique<Viewer>();
  if (StartViewer(*viewer, instance, previous, commandLine, showCommand) == nullptr) return 0;
  return RunMessageLoop();
}
