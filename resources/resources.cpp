// The program's resources as data: the menu, the dialog templates (positions and sizes in
// dialog units) and the icon. Every number comes from qvdlg.h.
#include "resources/resources.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace {

// Builds fixed tables at compile time and hands them out through one object, kProgramResources, at
// the end. Item arrays are wrapped by Popup and control arrays by Dialog, which add each array's
// length. The results are collected in kMenus and kDialogs, while DrawIcon paints the pixels that
// kIcons points to. The tables refer to each other by pointer, so each is declared before the one
// that uses it and lives as long as the program. Static assertions check the links that depend on
// position or count.
constexpr DWORD kTab = WS_TABSTOP;
// A control with this style begins a group that runs to the next control carrying it, and an
// automatic radio button clears the others in its group. In GETTEXT it stands on "Text" and again
// on "Forward"; without the second one, choosing a direction would clear the choice of kind. Keep
// this in mind when controls are reordered.
constexpr DWORD kGroup = WS_GROUP;

// FILEMENU ------------------------------------------------------------------------------------
constexpr MenuItemTemplate kSeparator{0, nullptr, MF_SEPARATOR};

// An ampersand marks the letter that picks the item, and a tab moves the key name to a right-hand
// column. The key names are label text only: changing one here does not change which key works.
constexpr MenuItemTemplate kFileItems[] = {
    {IDM_OPEN, "&Open...\tCtrl+O", 0},
    {IDM_RELOAD, "&Reload  Ctrl+R", MF_GRAYED},
    kSeparator,
    {IDM_EXIT, "E&xit\tCtrl+Q", 0},
};
// Each row carries its own command number, so a set is known by that number and not by its row:
// KOI8-R is 160 + 8 = 168 wherever it stands. The underlined letters differ from row to row;
// Latin-1 uses t because L belongs to UTF-16LE.
constexpr MenuItemTemplate kCharacterSetMenu[] = {
    {IDM_CHARSETFIRST + 0, "&OEM (code page 437)", 0},
    {IDM_CHARSETFIRST + 1, "&UTF-8", 0},
    {IDM_CHARSETFIRST + 2, "UTF-16&LE", 0},
    {IDM_CHARSETFIRST + 3, "UTF-16&BE", 0},
    {IDM_CHARSETFIRST + 4, "La&tin-1 (ISO 8859-1)", 0},
    {IDM_CHARSETFIRST + 5, "&Windows-1252", 0},
    {IDM_CHARSETFIRST + 6, "&ISO 8859-15", 0},
    {IDM_CHARSETFIRST + 7, "Windows-125&1 (Cyrillic)", 0},
    {IDM_CHARSETFIRST + 8, "&KOI8-R", 0},
    {IDM_CHARSETFIRST + 9, "&Shift_JIS", 0},
    {IDM_CHARSETFIRST + 10, "&GBK", 0},
};
// The Options menu passes kCharacterSetItems as this submenu's length. A shorter table would be
// read past its end, and the last rows of a longer one would be left out.
static_assert(std::size(kCharacterSetMenu) == kCharacterSetItems);
// The Character Set row has command number 0 like the separators; MF_POPUP tells it apart, and its
// last two fields give the submenu and its length. The flags are the state each item starts in, so
// Highlight Matches starts checked, and the starting state of what it switches has to agree.
constexpr MenuItemTemplate kOptionsItems[] = {
    {IDM_TEXTDISPLAY, "&Text Display", 0},
    {IDM_HEXDISPLAY, "&Hex Display", 0},
    {0, "Character &Set", MF_POPUP, kCharacterSetMenu, kCharacterSetItems},
    {IDM_SHOWCOMPRESSED, "Show Compressed &Bytes", MF_GRAYED},  // checked while shown
    {IDM_WRAPLINES, "&Wrap Lines", 0},                          // checked while it is on
    {IDM_ZOOMIN, "Zoom &In\tCtrl++", 0},
    {IDM_ZOOMOUT, "Zoom &Out\tCtrl+-", 0},
    {IDM_ZOOMNORMAL, "&Normal Size\tCtrl+0", 0},
    {IDM_HIGHLIGHTMATCHES, "Highlight &Matches", MF_CHECKED},
    {IDM_LINENUMBERS, "Line &Numbers", 0},
    kSeparator,
    {IDM_DISPLAYMODE, "&Display Mode...", 0},
    {IDM_FOLLOWEND, "&Follow End", MF_GRAYED},  // checked while it is on
    kSeparator,
    {IDM_SETUPCOLORS, "Setup &Colors...", 0},
};
// All three commands start grey, so they cannot be chosen until code enables them.
constexpr MenuItemTemplate kMarkItems[] = {
    {IDM_BEGINMARK, "&Begin Mark Block  F2", MF_GRAYED},
    {IDM_MARKEND, "Mark Block &End    F3", MF_GRAYED},
    kSeparator,
    {IDM_UNMARK, "&UnMark Block      F5", MF_GRAYED},
};
// The four print commands start grey, as PrintCommand works on a Document. Setup Printer needs
// only a window and a PRINTDLG record, so it is available from the start.
constexpr MenuItemTemplate kPrintItems[] = {
    {IDM_PRINTFILE, "Print &File....\tCtrl+P", MF_GRAYED},
    kSeparator,
    {IDM_PRINTPAGE, "Print &Page", MF_GRAYED},
    {IDM_PRINTTOEND, "Print to &End", MF_GRAYED},
    {IDM_PRINTBLOCK, "Print &Block  F7", MF_GRAYED},
    kSeparator,
    {IDM_SETUPPRINTER, "&Setup Printer...", 0},
};
constexpr MenuItemTemplate kClipboardItems[] = {
    {IDM_COPYPAGE, "Copy &Page", MF_GRAYED},
    {IDM_COPYBLOCK, "Copy &Block  F6", MF_GRAYED},
};
// Show All Lines starts grey while Filter can be chosen at once. Filter is picked with i because F
// already belongs to Find.
constexpr MenuItemTemplate kSearchItems[] = {
    {IDM_FIND, "&Find....  F8\tCtrl+F", 0},
    {IDM_FINDNEXT, "Find &Next F9", 0},
    {IDM_FINDPREVIOUS, "Find &Previous\tShift+F9", 0},
    {IDM_GOTO, "&Go To...  Ctrl+G", 0},
    kSeparator,
    {IDM_FILTER, "F&ilter...", 0},
    {IDM_SHOWALLLINES, "Show &All Lines", MF_GRAYED},
};
constexpr MenuItemTemplate kHelpItems[] = {
    {IDM_HELPINDEX, "&Help Index\tF1", 0},
    kSeparator,
    {IDM_ABOUT, "&About Quilvane...", 0},
};

// Taking the array by reference lets the compiler deduce N, so the length follows the table when
// rows are added or removed. A plain pointer parameter would lose it.
template <size_t N>
constexpr PopupTemplate Popup(const char* text, const MenuItemTemplate (&items)[N]) {
  return PopupTemplate{text, items, static_cast<int>(N)};
}

// The order is the menu bar's order from left to right. A popup inserted before the end shifts
// those after it, so its IDP_ number and theirs must change too.
constexpr PopupTemplate kFilePopups[] = {
    Popup("&File", kFileItems),           Popup("&Options", kOptionsItems),
    Popup("&Mark", kMarkItems),           Popup("&Print", kPrintItems),
    Popup("&Clipboard", kClipboardItems), Popup("&Search", kSearchItems),
    Popup("&Help", kHelpItems),
};

// The popups' positions are their IDP_ numbers.
static_assert(kFilePopups[IDP_FILE].items == kFileItems &&
              kFilePopups[IDP_OPTIONS].items == kOptionsItems &&
              kFilePopups[IDP_MARK].items == kMarkItems &&
              kFilePopups[IDP_PRINT].items == kPrintItems &&
              kFilePopups[IDP_CLIPBOARD].items == kClipboardItems &&
              kFilePopups[IDP_SEARCH].items == kSearchItems &&
              kFilePopups[IDP_HELP].items == kHelpItems);

constexpr MenuTemplate kMenus[] = {
    {"FILEMENU", kFilePopups, static_cast<int>(std::size(kFilePopups))},
};

// Dialog templates ----------------------------------------------------------------------------
using CC = ControlClass;

// ABOUTBX: the About box.
constexpr ControlTemplate kAboutControls[] = {
    {CC::Static, SS_CENTER, -1, "Quilvane, ver5.0", 8, 6, 144, 8},
    {CC::Static, SS_ICON, -1, "QUILVAN", 69, 20, 16, 16},
    {CC::Static, SS_CENTER, IDC_ABOUT_SUBTITLE, "a Text Browser for Windows 3.x", 23, 37, 117, 8},
    {CC::Button, BS_DEFPUSHBUTTON | kTab | kGroup, IDOK, "OK", 65, 78, 32, 14},
};

// GETTEXT: the text to find, what it is (a text, a regular expression, hex bytes), and the
// last searches to choose from. 156 units wide: 39 cells, so it fits a terminal of 40 columns.
constexpr ControlTemplate kFindControls[] = {
    {CC::Static, SS_LEFT, IDC_FIND_LABEL, "Enter &Text to find:", 3, 5, 88, 10},
    {CC::Edit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | kTab, IDC_FIND_TEXT, "", 2, 15, 152, 12},
    {CC::Static, SS_LEFT, IDC_FIND_HISTORYLABEL, "Rec&ent:", 3, 30, 28, 10},
    {CC::ComboBox, CBS_DROPDOWNLIST | kTab, IDC_FIND_HISTORY, "", 34, 30, 120, 80},
    {CC::Button, BS_AUTORADIOBUTTON | kGroup | kTab, IDC_FIND_KINDTEXT, "Te&xt", 4, 46, 40, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_FIND_KINDREGEX, "&Regular expression", 4, 57, 84, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_FIND_KINDHEX, "&Hex bytes", 4, 68, 50, 10},
    {CC::Button, BS_AUTORADIOBUTTON | kGroup | kTab, IDC_FIND_FORWARD, "&Forward", 96, 46, 51, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_FIND_BACKWARD, "&Backward", 96, 57, 51, 10},
    {CC::Button, BS_AUTOCHECKBOX | kGroup | kTab, IDC_FIND_IGNORECASE, "&Ignore Case", 96, 68, 58,
     10},
    {CC::Button, BS_DEFPUSHBUTTON | kGroup | kTab, IDOK, "&Search", 57, 84, 41, 13},
    {CC::Button, BS_PUSHBUTTON | kTab, IDCANCEL, "&Cancel", 105, 84, 41, 13},
};

// FILTER: what the lines shown hold, as in GETTEXT, and whether they are the lines that hold
// it or those that do not.
constexpr ControlTemplate kFilterControls[] = {
    {CC::Static, SS_LEFT, IDC_FIND_LABEL, "Show the &lines that hold:", 3, 5, 120, 10},
    {CC::Edit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | kTab, IDC_FIND_TEXT, "", 2, 15, 152, 12},
    {CC::Static, SS_LEFT, IDC_FIND_HISTORYLABEL, "Rec&ent:", 3, 30, 28, 10},
    {CC::ComboBox, CBS_DROPDOWNLIST | kTab, IDC_FIND_HISTORY, "", 34, 30, 120, 80},
    {CC::Button, BS_AUTORADIOBUTTON | kGroup | kTab, IDC_FIND_KINDTEXT, "Te&xt", 6, 46, 40, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_FIND_KINDREGEX, "&Regular expression", 6, 57, 84, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_FIND_KINDHEX, "&Hex bytes", 6, 68, 50, 10},
    {CC::Button, BS_AUTOCHECKBOX | kGroup | kTab, IDC_FIND_IGNORECASE, "&Ignore Case", 6, 82, 58,
     10},
    {CC::Button, BS_AUTOCHECKBOX | kTab, IDC_FILTER_INVERT, "Lines that do &not match", 6, 93, 100,
     10},
    {CC::Button, BS_DEFPUSHBUTTON | kGroup | kTab, IDOK, "&Filter", 57, 109, 41, 13},
    {CC::Button, BS_PUSHBUTTON | kTab, IDCANCEL, "&Cancel", 105, 109, 41, 13},
};

// GOTOLINE: the line number (text display) or the offset (hex display) to go to. The label
// is set to say which, with the range, when the dialog opens.
constexpr ControlTemplate kGoToControls[] = {
    {CC::Static, SS_LEFT, IDC_GOTO_LABEL, "&Line number:", 6, 6, 124, 10},
    {CC::Edit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | kTab, IDC_GOTO_TEXT, "", 6, 18, 124, 12},
    {CC::Button, BS_DEFPUSHBUTTON | kGroup | kTab, IDOK, "OK", 26, 38, 40, 14},
    {CC::Button, BS_PUSHBUTTON | kTab, IDCANCEL, "Cancel", 72, 38, 40, 14},
};

// PRNTACTV: the printing progress dialog with its Cancel button.
constexpr ControlTemplate kPrintControls[] = {
    {CC::Button, BS_DEFPUSHBUTTON | kTab, IDCANCEL, "Cancel", 29, 44, 32, 14},
    {CC::Static, SS_CENTER, -1, "Sending", 0, 8, 90, 8},
    {CC::Static, SS_CENTER, IDC_PRINT_FILENAME, "text", 0, 18, 90, 8},
    {CC::Static, SS_CENTER, -1, "to print spooler.", 0, 28, 90, 8},
};

// QVOPTION: Display Mode. New groups start at 112, 220, 221, 113, 121 and 222.
constexpr ControlTemplate kOptionControls[] = {
    {CC::Static, SS_LEFT | kGroup, IDC_OPT_TITLE, "Quilvane Options", 59, 2, 61, 8},
    {CC::Button, BS_GROUPBOX | kGroup, IDC_OPT_FILETYPE_GROUP, "&FileType", 10, 13, 72, 86},
    {CC::Button, BS_AUTORADIOBUTTON | kTab, IDC_OPT_AUTODETECT, "Auto detect", 18, 29, 54, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_OPT_HEXTYPE, "Hex (binary)", 18, 49, 51, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_OPT_TEXTTYPE, "Text", 18, 66, 39, 10},
    {CC::Button, BS_AUTOCHECKBOX | kTab, IDC_OPT_WARNINGS, "Warnings ON", 17, 84, 59, 10},
    {CC::Button, BS_GROUPBOX | kGroup, IDC_OPT_DISPLAY_GROUP, "&Display", 93, 12, 67, 76},
    {CC::Button, BS_AUTORADIOBUTTON | kTab, IDC_OPT_HEXDISPLAY, "HEX", 102, 29, 39, 10},
    {CC::Button, BS_AUTORADIOBUTTON, IDC_OPT_TEXTDISPLAY, "TEXT", 102, 49, 39, 10},
    {CC::Button, BS_AUTOCHECKBOX | kTab, IDC_OPT_ASCIIFILTER, "ASCII Filter", 102, 66, 55, 10},
    {CC::Static, SS_LEFT | kGroup, IDC_OPT_EXT_LABEL, "File &Extensions", 9, 108, 61, 10},
    {CC::Edit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | kTab, IDC_OPT_EXTENSIONS, "", 9, 118, 149,
     15},
    {CC::Static, SS_LEFT | kGroup, IDC_OPT_SETTYPES_LABEL, "&Set File Types", 9, 141, 59, 8},
    {CC::ComboBox, CBS_DROPDOWNLIST | kTab, IDC_OPT_LISTCHOICE, "", 9, 150, 60, 37},
    {CC::Button, BS_PUSHBUTTON | kTab, IDC_OPT_HELP, "Help", 123, 146, 40, 14},
    {CC::Button, BS_DEFPUSHBUTTON | kGroup | kTab, IDC_OPT_OK, "OK", 123, 164, 40, 14},
    {CC::Button, BS_PUSHBUTTON | kTab, IDC_OPT_CANCEL, "Cancel", 123, 182, 40, 14},
};

// SETTINGS: the colours. The bars are red 500, green 502, blue 501 from top to bottom.
constexpr ControlTemplate kColorControls[] = {
    {CC::Button, BS_GROUPBOX, -1, "Display Color Settings", 6, 2, 156, 92},
    {CC::Static, SS_RIGHT, -1, "Red", 19, 24, 16, 8},
    {CC::Static, SS_RIGHT, -1, "Green", 13, 35, 22, 8},
    {CC::Static, SS_RIGHT, -1, "Blue", 19, 46, 16, 8},
    {CC::ScrollBar, SBS_HORZ | kTab, IDC_CLR_RED, "", 47, 25, 104, 9},
    {CC::ScrollBar, SBS_HORZ | kTab, IDC_CLR_GREEN, "", 47, 36, 104, 9},
    {CC::ScrollBar, SBS_HORZ | kTab, IDC_CLR_BLUE, "", 47, 47, 104, 9},
    {CC::Static, SS_LEFT, IDC_CLR_LABEL0, "0%", 53, 14, 16, 8},
    {CC::Static, SS_LEFT, IDC_CLR_LABEL100, "100%", 132, 14, 20, 8},
    {CC::Button, BS_RADIOBUTTON | kTab, IDC_CLR_TEXT, "Text Color", 28, 62, 52, 12},
    {CC::Button, BS_RADIOBUTTON | kTab, IDC_CLR_BACKGROUND, "Background", 100, 62, 47, 12},
    {CC::Static, SS_BLACKFRAME, IDC_CLR_FRAME, "", 24, 76, 122, 10},
    {CC::Static, SS_LEFT, IDC_CLR_SAMPLE, "Displayed text will look like this...", 28, 77, 117, 8},
    {CC::Button, BS_PUSHBUTTON | kTab, IDC_CLR_SAVE, "Save as Default", 32, 105, 64, 14},
    {CC::Button, BS_PUSHBUTTON | kTab, IDCANCEL, "Cancel", 113, 96, 43, 14},
    {CC::Button, BS_DEFPUSHBUTTON | kTab, IDOK, "OK", 113, 113, 43, 14},
};

// As with Popup, N comes from the control array itself. A dialog that names no font passes nullptr
// and 0 points together; QVOPTION is the one that asks for its own.
template <size_t N>
constexpr DialogTemplate Dialog(const char* name, DWORD style, int x, int y, int cx, int cy,
                                const char* caption, const char* font, int points,
                                const ControlTemplate (&controls)[N]) {
  return DialogTemplate{
      name, style, x, y, cx, cy, caption, font, points, controls, static_cast<int>(N)};
}

// The sizes must leave room for the lowest control: in GETTEXT the buttons end at 84 + 13 = 97 of
// 101 units. FILTER's buttons sit 25 units lower, so it is 126 high. PRNTACTV has WS_VISIBLE,
// which shows it on creation without a ShowWindow call. QVOPTION has no WS_CAPTION, so its title
// is a control, IDC_OPT_TITLE.
constexpr DialogTemplate kDialogs[] = {
    Dialog("ABOUTBX", 0x80C80080, 84, 45, 160, 94, "About Quilvane", nullptr, 0, kAboutControls),
    Dialog("GETTEXT", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 84, 33, 156, 101, "Quilvane", nullptr,
           0, kFindControls),
    Dialog("FILTER", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 84, 33, 156, 126, "Filter", nullptr, 0,
           kFilterControls),
    Dialog("GOTOLINE", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 84, 33, 136, 58, "Go To", nullptr, 0,
           kGoToControls),
    Dialog("PRNTACTV", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 108, 47, 90,
           64, "PrintFile", nullptr, 0, kPrintControls),
    Dialog("QVOPTION", WS_POPUP | WS_DLGFRAME, 129, 34, 166, 199, "", "Helv", 8, kOptionControls),
    Dialog("SETTINGS", WS_POPUP | WS_CAPTION, 81, 19, 167, 131, "Quilvane Colors", nullptr, 0,
           kColorControls),
};

// QUILVAN: a page of text under a magnifier, 32 × 32, 0xAARRGGBB.
constexpr int kIconSize = 32;
// Alpha 0 makes the pixel transparent; the six colours below have alpha FF and are opaque.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kInk = 0xFF202020;
// The first FF is alpha, which leaves red FF, green FF and blue F0: a white slightly toward
// yellow.
constexpr uint32_t kPaper = 0xFFFFFFF0;
constexpr uint32_t kLine = 0xFF7090C0;
constexpr uint32_t kGlass = 0xFFB8E0F8;
constexpr uint32_t kRim = 0xFF303848;
constexpr uint32_t kHandle = 0xFF8A5A2A;

// Paints back to front, each shape over the ones before: page, text lines, glass and rim, handle.
// Changing the order changes what is hidden. Being constexpr, it runs in the compiler, where an
// index outside the array is a compile error.
constexpr std::array<uint32_t, kIconSize * kIconSize> DrawIcon() {
  std::array<uint32_t, kIconSize * kIconSize> p{};
  for (auto& v : p) v = kClear;
  // Rows are stored from the top down, 32 pixels each, so (20, 18) is element 18 * 32 + 20 = 596.
  // Only the whole index is bounded: an x of 32 would land on the first pixel of the next row.
  auto at = [&p](int x, int y) -> uint32_t& { return p[y * kIconSize + x]; };
  // The page with a folded corner, and lines of text on it.
  for (int y = 2; y <= 29; ++y) {
    for (int x = 4; x <= 23; ++x) {
      // Row 2 loses x 18 to 23, each later row one pixel fewer, and row 7 only x 23. From row 8 on
      // nothing is cut.
      bool corner = x - 17 > y - 2;  // cut above the fold's diagonal
      if (corner) continue;
      // The last test inks the diagonal itself, which closes the outline where the corner was
      // removed.
      bool edge = x == 4 || x == 23 || y == 2 || y == 29 || x - 17 == y - 2;
      at(x, y) = edge ? kInk : kPaper;
    }
  }
  // Gives seven lines, at rows 7, 10, 13 and so on to 25; the next, 28, is past the limit.
  for (int y = 7; y <= 26; y += 3) {
    // Odd rows stop at x 17 and even rows at x 20, so the lines alternate between 11 and 14 pixels
    // like ragged text.
    for (int x = 7; x <= 20 - (y % 2) * 3; ++x) at(x, y) = kLine;
  }
  // The magnifier: a glass ring centred at (20, 18) and a handle toward the lower right.
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // The squared distance from the centre avoids a square root: 25 is radius 5 for the glass
      // and 49 is radius 7 for the rim. Pixels farther out keep what the page left there.
      int dx = x - 20, dy = y - 18, d = dx * dx + dy * dy;
      if (d <= 25) at(x, y) = kGlass;
      if (d > 25 && d <= 49) at(x, y) = kRim;
    }
  }
  for (int i = 0; i < 7; ++i) {
    for (int w = -1; w <= 1; ++w) {
      // Each step goes one pixel right and one down, three pixels wide. The first covers x 24 to
      // 26 on row 23, so it overlaps the rim and leaves no gap.
      int x = 25 + i + w, y = 23 + i;
      // The last step, i = 6, reaches x 32 on row 29. Without the test on x that pixel would
      // appear at the left edge of row 30.
      if (x < kIconSize && y < kIconSize) at(x, y) = kHandle;
    }
  }
  return p;
}

// A named object and not a temporary, because kIcons keeps a pointer to its pixels.
constexpr auto kIconPixels = DrawIcon();

// The name is also the text of the SS_ICON control in ABOUTBX, which is how that control names its
// icon; rename both together.
constexpr IconResource kIcons[] = {
    {"QUILVAN", kIconSize, kIconSize, kIconPixels.data()},
};

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern first.
// The declaration in resources.h does that, so the include must stay. Each pointer is followed by
// the length of its own table.
const ResourceSet kProgramResources = {
    kMenus, static_cast<int>(std::size(kMenus)), kDialogs,   static_cast<int>(std::size(kDialogs)),
    kIcons, static_cast<int>(std::size(kIcons)), "Quilvane",
};
