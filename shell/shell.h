// The shell: program entry, the profile, the main window procedure, marking and copying.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"
#include "state/linetypes.h"
#include "state/viewer.h"

struct ProgramPaths;
struct Viewer;

// Program entry: the main window's record lives as long as the program.
int QuilvaneMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// The module path, the help file and the profile as start-up finds them.
void FindProgramPaths(HINSTANCE instance, ProgramPaths* paths);
void LoadSettings(Viewer& viewer, HINSTANCE instance);
void SaveSettings(HWND window, Viewer& viewer);
// Start-up up to the first paint (no message loop): the main window, or null when the class
// or the window cannot be made.
HWND StartViewer(Viewer& viewer, HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                 int showCommand);
int RunMessageLoop();  // until the quit message; answers its exit code
// The view's font metrics from the window's context as it comes, before any paint selects the
// OEM font (start-up, before the window is moved or shown).
void MeasureDefaultFont(HWND window, Viewer& viewer);

// The highlight colours follow the normal ones: each with its 24 colour bits inverted. Called
// after the profile is read and after the colour dialog closes.
void UpdateHighlightColors(Viewer& viewer);

// Loading (opening.cpp): loads path into the main window's document with the wait cursor and
// the boxes of a load that fails or asks; 1 when it loaded. A read error met later is noticed
// (NoticeReadError posts QVM_READERROR once a document) and told (ShowReadError).
uint16_t LoadFile(Viewer& viewer, const char* path);
void NoticeReadError(HWND window, Viewer& viewer);
void ShowReadError(HWND window, Viewer& viewer);

// Main window.
LRESULT QUILVMAINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The menu commands the main window handles, by number.
struct CommandRow {
  UINT command;
  void (*handler)(HWND window, Viewer& viewer);
};
extern const CommandRow kCommandTable[];
extern const int kCommandTableSize;

// Block marking and clipboard copy.
void BeginMarkCommand(HWND window, Viewer& viewer);  // 122
void MarkEndCommand(HWND window, Viewer& viewer);    // 124
void UnMarkCommand(HWND window, Viewer& viewer);     // 125
void CopyPageCommand(HWND window, Viewer& viewer);   // 126
void CopyBlockCommand(HWND window, Viewer& viewer);  // 120
void MarkMouse(HWND window, Viewer& viewer, UINT message, WPARAM wParam, LPARAM lParam);
LineNumber LineAtPoint(Viewer& viewer, int16_t y);
void CopyLines(Viewer& viewer, LineNumber first, LineNumber last);
// Shift with Up, Down, Page Up or Page Down (code SB_LINEUP ... SB_PAGEDOWN): the block's end
// moves, its first line stays (QVM_EXTENDBLOCK).
void ExtendBlock(HWND window, Viewer& viewer, WPARAM code);
// A drag held past an edge: one line more (IDT_DRAGSCROLL).
void DragScrollTick(HWND window, Viewer& viewer);
// The marked block becomes the desktop's selection (the X PRIMARY, a middle click's paste).
void ShowBlockAsSelection(Viewer& viewer);
// Runs QVM_APPLYDOUBLECLICKS (resources/qvdlg.h).
void ApplyDoubleClickBlock(HWND window, Viewer& viewer);
// Clipboard texts above this many bytes (the NUL not counted) are refused.
inline constexpr uint64_t kMaxClipboardText = 64ull * 1024 * 1024;

// Search, Filter and Show All Lines (filter.cpp). While a filter is shown, viewer.view is its
// view and viewer.fullView the view of every line.
void FilterCommand(HWND window, Viewer& viewer);        // IDM_FILTER
void ShowAllLinesCommand(HWND window, Viewer& viewer);  // IDM_SHOWALLLINES
void OnFilterProgress(HWND window, Viewer& viewer);     // QVM_FILTERPROGRESS
bool FilterShown(const Viewer& viewer);
// Whether Filter can be chosen: a text document shown as text.
bool FilterAvailable(const Viewer& viewer);
// Esc: a filter still finding its lines stops, keeping those found; false when none runs.
bool StopFilter(HWND window, Viewer& viewer);
// The view of every line again, with the line that was on top (hex display, Show All Lines).
void EndFilter(HWND window, Viewer& viewer);
// Another document: the filter goes, without a word.
void DropFilter(HWND window, Viewer& viewer);
// Reading the file again (Reload, Follow End): the filter is held while the view of every
// line reads it, then found again in what was read (grown: only in the lines added).
struct FilterHold {
  bool held = false;
  LineNumber top;          // the document's line that was on top
  bool endInView = false;  // the filter's last line was on the page
  bool complete = false;   // the filter had reached the document's end
};
FilterHold HoldFilter(HWND window, Viewer& viewer);
void ApplyFilterAgain(HWND window, Viewer& viewer, const FilterHold& hold, bool grown);
// The filter's text, its lines and how far it is, after a title.
void AppendFilterState(Viewer& viewer);
// A count, a search, a print or a filter has just ended: an Esc soon after was meant for it.
void NoteWorkEnded(ShellState& shell);

// The main window's titles: "lines" after Open or in text display, "bytes" in hex display.
void ComposeLinesTitle(Viewer& viewer, const char* name);
void ComposeBytesTitle(Viewer& viewer, const char* name, bool afterOpen);
// The title Open gives the document loaded, by its file title (the name part of its path).
void ComposeOpenedTitle(Viewer& viewer);
// The file title of path as the Open dialog gives it: the name part.
void SetFileTitle(Viewer& viewer, const char* path);
// After a new document has loaded in place of the old one: the mark and the found line go,
// the title names it, and the view starts at its first line.
void ShowOpenedDocument(HWND window, Viewer& viewer);

// Getting around and keeping up (goto.cpp, reload.cpp, recent.cpp).
void GoToCommand(HWND window, Viewer& viewer);    // IDM_GOTO
void ReloadCommand(HWND window, Viewer& viewer);  // IDM_RELOAD
// Reads the document again to show it in set (whose lines end otherwise), from its first line.
void ReadAgainInCharacterSet(HWND window, Viewer& viewer, CharacterSet set);
void FollowEndCommand(HWND window, Viewer& viewer);  // IDM_FOLLOWEND
// Reads a compressed file again as its own bytes, or back as its decompressed ones.
void ShowCompressedCommand(HWND window, Viewer& viewer);  // IDM_SHOWCOMPRESSED
bool FollowEndOn(const Viewer& viewer);
void OnFollowTimer(HWND window, Viewer& viewer, WPARAM id);
void StartFollowEnd(HWND window, const Viewer& viewer);  // sets the timer when Follow End is on
// The profile's FollowEnd and File1 ... File4, read at start-up; at Exit the keys to write
// go with the others into the one write.
void LoadFollowEnd(Viewer& viewer);
void AddFollowEndKey(Viewer& viewer, std::vector<std::string>* keys,
                     std::vector<std::string>* values);
// Options, Wrap Lines (wraplines.cpp), and its profile key as Follow End's.
void WrapLinesCommand(HWND window, Viewer& viewer);  // IDM_WRAPLINES
bool WrapLinesOn(const Viewer& viewer);
void LoadWrapLines(Viewer& viewer);
void AddWrapLinesKey(Viewer& viewer, std::vector<std::string>* keys,
                     std::vector<std::string>* values);
void LoadRecentFiles(Viewer& viewer);
void AddRecentFileKeys(Viewer& viewer, std::vector<std::string>* keys,
                       std::vector<std::string>* values);
// The command-line file has been loaded (or not) while the window was being created: the
// window takes dropped files, the recent files show on the File menu and Follow End starts.
void StartGettingAround(HWND window, Viewer& viewer);
void OpenRecentFile(HWND window, Viewer& viewer, int index);  // index 0 is the newest
void OpenDroppedFiles(HWND window, Viewer& viewer, HDROP drop);
// A named file was loaded: it goes to the top of the recent files.
void NoteRecentFile(HWND window, const char* path);

// The automation mode's `state NAME` report of the main window's record: the value as the report
// writes it, or with *text set a text's bytes for the report to quote. Before the main window
// is made and after it is gone, a new record's values.
bool ReportStateField(const std::string& name, std::string* value, bool* text);
