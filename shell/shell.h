// The shell: program entry, the profile, the main window procedure, marking and copying.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

struct ProgramPaths;

// Program entry.
int QuilvaneMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// The module path, the help file and the profile as start-up finds them.
void FindProgramPaths(HINSTANCE instance, ProgramPaths* paths);
void LoadSettings(HINSTANCE instance);
void SaveSettings(HWND window);
// Start-up up to the first paint (no message loop): the main window, or null when the class
// or the window cannot be made.
HWND StartViewer(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
int RunMessageLoop();  // until the quit message; answers its exit code
// The view's font metrics from the window's context as it comes, before any paint selects the
// OEM font (start-up, before the window is moved or shown).
void MeasureDefaultFont(HWND window);

// The highlight colours follow the normal ones: each with its 24 colour bits inverted. Called
// after the profile is read and after the colour dialog closes.
void UpdateHighlightColors();

// Main window.
LRESULT QUILVMAINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The menu commands the main window handles, by number.
struct CommandRow {
  UINT command;
  void (*handler)(HWND window);
};
extern const CommandRow kCommandTable[];
extern const int kCommandTableSize;

// Block marking and clipboard copy.
void BeginMarkCommand(HWND window);  // 122
void MarkEndCommand(HWND window);    // 124
void UnMarkCommand(HWND window);     // 125
void CopyPageCommand(HWND window);   // 126
void CopyBlockCommand(HWND window);  // 120
void MarkMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LineNumber LineAtPoint(int16_t y);
void CopyLines(LineNumber first, LineNumber last);
// Runs QVM_APPLYDOUBLECLICKS (resources/qvdlg.h).
void ApplyDoubleClickBlock(HWND window);
// Clipboard texts above this many bytes (the NUL not counted) are refused.
inline constexpr uint64_t kMaxClipboardText = 64ull * 1024 * 1024;

// The main window's titles: "lines" after Open or in text display, "bytes" in hex display.
void ComposeLinesTitle(const char* name);
void ComposeBytesTitle(const char* name, bool afterOpen);
// The title Open gives the document loaded, by its file title (the name part of its path).
void ComposeOpenedTitle();
// The file title of path as the Open dialog gives it: the name part.
void SetFileTitle(const char* path);
// After a new document has loaded in place of the old one: the mark and the found line go,
// the title names it, and the view starts at its first line.
void ShowOpenedDocument(HWND window);

// Getting around and keeping up (goto.cpp, reload.cpp, recent.cpp).
void GoToCommand(HWND window);       // IDM_GOTO
void ReloadCommand(HWND window);     // IDM_RELOAD
void FollowEndCommand(HWND window);  // IDM_FOLLOWEND
bool FollowEndOn();
void OnFollowTimer(HWND window, WPARAM id);
void StartFollowEnd(HWND window);  // sets the timer when Follow End is on
// The profile's FollowEnd and File1 ... File4, read at start-up; at Exit the keys to write
// go with the others into the one write.
void LoadFollowEnd();
void AddFollowEndKey(std::vector<std::string>* keys, std::vector<std::string>* values);
void LoadRecentFiles();
void AddRecentFileKeys(std::vector<std::string>* keys, std::vector<std::string>* values);
// The command-line file has been loaded (or not) while the window was being created: the
// window takes dropped files, the recent files show on the File menu and Follow End starts.
void StartGettingAround(HWND window);
void OpenRecentFile(HWND window, int index);  // index 0 is the newest
void OpenDroppedFiles(HWND window, HDROP drop);
// A named file was loaded: it goes to the top of the recent files.
void NoteRecentFile(HWND window, const char* path);

// The automation mode's `state NAME` report for ViewerState and FileWindow fields: the value as
// the report writes it, or with *text set a text's bytes for the report to quote.
bool ReportStateField(const std::string& name, std::string* value, bool* text);
