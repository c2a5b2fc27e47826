// Every command and control number that the menu, the dialog templates and the code share.
#pragma once

// Menu commands (FILEMENU).
inline constexpr int IDM_OPEN = 101;
inline constexpr int IDM_EXIT = 102;
inline constexpr int IDM_ABOUT = 103;
inline constexpr int IDM_SETUPCOLORS = 104;
inline constexpr int IDM_FIND = 106;
inline constexpr int IDM_FINDNEXT = 107;
inline constexpr int IDM_PRINTTOEND = 109;
inline constexpr int IDM_PRINTPAGE = 110;
inline constexpr int IDM_PRINTBLOCK = 111;
inline constexpr int IDM_PRINTFILE = 112;
inline constexpr int IDM_HEXDISPLAY = 117;
inline constexpr int IDM_TEXTDISPLAY = 118;
inline constexpr int IDM_COPYBLOCK = 120;
inline constexpr int IDM_BEGINMARK = 122;
inline constexpr int IDM_MARKEND = 124;
inline constexpr int IDM_UNMARK = 125;
inline constexpr int IDM_COPYPAGE = 126;
inline constexpr int IDM_DISPLAYMODE = 130;
inline constexpr int IDM_SETUPPRINTER = 132;
inline constexpr int IDM_HELPINDEX = 301;
inline constexpr int IDM_GOTO = 140;
inline constexpr int IDM_RELOAD = 141;
inline constexpr int IDM_FOLLOWEND = 142;
// The recent files, the newest first: IDM_RECENTFIRST + 0 ... + kRecentFiles - 1.
inline constexpr int IDM_RECENTFIRST = 150;
inline constexpr int kRecentFiles = 4;
// Options, Character Set: the set the text document is shown in, IDM_CHARSETFIRST + the
// CharacterSet's value (state/viewer.h), in its order: OEM, UTF-8, UTF-16LE, UTF-16BE, Latin-1,
// Windows-1252, ISO 8859-15, Windows-1251, KOI8-R, Shift_JIS, GBK.
inline constexpr int IDM_CHARSETFIRST = 160;
inline constexpr int kCharacterSetItems = 11;
// Options, "Show Compressed &Bytes": a compressed file shown as its own bytes instead of what
// decompressing them gives (&C is Setup Colors).
inline constexpr int IDM_SHOWCOMPRESSED = 144;
inline constexpr int IDM_FINDPREVIOUS = 148;  // Search: Find Next the other way
// Options: the display font a step larger, a step smaller, its normal size.
inline constexpr int IDM_ZOOMIN = 145;
inline constexpr int IDM_ZOOMOUT = 146;
inline constexpr int IDM_ZOOMNORMAL = 147;
inline constexpr int IDM_WRAPLINES = 149;         // Options: long lines go on in the rows below
inline constexpr int IDM_HIGHLIGHTMATCHES = 156;  // Options: mark every match on the page
inline constexpr int IDM_LINENUMBERS = 157;       // Options: the line number column
// Search: a view of only the lines that match (FILTER), and the view of every line again.
inline constexpr int IDM_FILTER = 158;
inline constexpr int IDM_SHOWALLLINES = 159;

// FILEMENU's popups by position (WM_INITMENUPOPUP's index).
inline constexpr int IDP_FILE = 0;
inline constexpr int IDP_OPTIONS = 1;
inline constexpr int IDP_MARK = 2;
inline constexpr int IDP_PRINT = 3;
inline constexpr int IDP_CLIPBOARD = 4;
inline constexpr int IDP_SEARCH = 5;
inline constexpr int IDP_HELP = 6;

// Private main-window messages.
inline constexpr unsigned QVM_WAITCURSOR = 30465;   // 0x7701
inline constexpr unsigned QVM_ARROWCURSOR = 30475;  // 0x770B
// Posted by a right double-click, so that it runs after the UnMark its press posted: makes
// the double-clicked pair of lines the marked block.
inline constexpr unsigned QVM_APPLYDOUBLECLICKS = 30480;  // 0x7710
// The next step of the line count, and its progress (the title, the scroll range).
inline constexpr unsigned QVM_COUNTSTEP = 30482;      // 0x7712
inline constexpr unsigned QVM_COUNTPROGRESS = 30483;  // 0x7713
// Posted once a read of the document has failed: the box that says so.
inline constexpr unsigned QVM_READERROR = 30484;  // 0x7714
// Shift with a line or page key: the block grows or shrinks by wParam's scroll code.
inline constexpr unsigned QVM_EXTENDBLOCK = 30485;  // 0x7715
// Posted by a search's worker threads whenever a part of the file is searched.
inline constexpr unsigned QVM_FINDPROGRESS = 30486;  // 0x7716
// Posted by a filter's worker threads whenever a part of the file is filtered.
inline constexpr unsigned QVM_FILTERPROGRESS = 30487;  // 0x7717

// Main-window timers.
inline constexpr unsigned IDT_FOLLOWEND = 1;
inline constexpr unsigned IDT_DRAGSCROLL = 2;  // a drag held past the top or bottom edge

// ABOUTBX.
inline constexpr int IDC_ABOUT_SUBTITLE = 403;

// GETTEXT (Find).
inline constexpr int IDC_FIND_LABEL = 400;
inline constexpr int IDC_FIND_TEXT = 401;
inline constexpr int IDC_FIND_IGNORECASE = 134;
inline constexpr int IDC_FIND_FORWARD = 135;
inline constexpr int IDC_FIND_BACKWARD = 136;
// What the text is: one of three radio buttons, in this order.
inline constexpr int IDC_FIND_KINDTEXT = 137;
inline constexpr int IDC_FIND_KINDREGEX = 138;
inline constexpr int IDC_FIND_KINDHEX = 139;
inline constexpr int IDC_FIND_HISTORY = 402;  // the last searches: choosing one fills the field
inline constexpr int IDC_FIND_HISTORYLABEL = 404;

// FILTER: the Find dialog's text, kind, case and history controls, and what is shown.
inline constexpr int IDC_FILTER_INVERT = 405;  // "Lines that do not match"

// GOTOLINE (Go To).
inline constexpr int IDC_GOTO_LABEL = 410;
inline constexpr int IDC_GOTO_TEXT = 411;

// PRNTACTV (printing progress).
inline constexpr int IDC_PRINT_FILENAME = 200;

// QVOPTION (Display Mode).
inline constexpr int IDC_OPT_TITLE = 112;
inline constexpr int IDC_OPT_FILETYPE_GROUP = 220;
inline constexpr int IDC_OPT_DISPLAY_GROUP = 221;
inline constexpr int IDC_OPT_OK = 222;
inline constexpr int IDC_OPT_CANCEL = 223;
inline constexpr int IDC_OPT_WARNINGS = 224;
inline constexpr int IDC_OPT_AUTODETECT = 230;
inline constexpr int IDC_OPT_HEXTYPE = 231;
inline constexpr int IDC_OPT_TEXTTYPE = 232;
inline constexpr int IDC_OPT_HEXDISPLAY = 233;
inline constexpr int IDC_OPT_TEXTDISPLAY = 234;
inline constexpr int IDC_OPT_EXTENSIONS = 237;
inline constexpr int IDC_OPT_LISTCHOICE = 238;
inline constexpr int IDC_OPT_ASCIIFILTER = 240;
inline constexpr int IDC_OPT_EXT_LABEL = 113;
inline constexpr int IDC_OPT_SETTYPES_LABEL = 121;
inline constexpr int IDC_OPT_HELP = 302;

// SETTINGS (colours).
inline constexpr int IDC_CLR_RED = 500;
inline constexpr int IDC_CLR_BLUE = 501;
inline constexpr int IDC_CLR_GREEN = 502;
inline constexpr int IDC_CLR_SAMPLE = 510;
inline constexpr int IDC_CLR_TEXT = 516;
inline constexpr int IDC_CLR_BACKGROUND = 517;
inline constexpr int IDC_CLR_SAVE = 520;
inline constexpr int IDC_CLR_FRAME = 309;
inline constexpr int IDC_CLR_LABEL0 = 112;
inline constexpr int IDC_CLR_LABEL100 = 113;
inline constexpr unsigned QVM_DRAWSAMPLE = 1280;  // WM_USER + 256
