// Files opened by name: the recent files on the File menu (kept in the profile) and files
// dropped on the window. Both open a file as Open does; a file that cannot be opened is said
// so as at Open, and the document shown stays.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/counting.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/pathname.h"
#include "state/profilenames.h"

namespace {

constexpr size_t kMenuNameLength = 60;  // longer paths show their end only

std::vector<std::string> recent;  // full paths, the newest first

std::string KeyFor(int index) {
  return kKeyRecentFilePrefix + std::to_string(index + 1);
}

// "&1 NAME": a '&' of the name is doubled so that it is no mnemonic.
std::string ItemText(int index, const std::string& path) {
  std::string name = path;
  if (name.size() > kMenuNameLength) name = "..." + name.substr(name.size() - kMenuNameLength + 3);
  std::string text = "&" + std::to_string(index + 1) + " ";
  for (const char c : name) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

// A path as the system opens it: a relative one from the current directory.
std::string FullPath(const std::string& path) {
  OFSTRUCT info;
  OpenFile(path.c_str(), &info, OF_EXIST);
  return info.szPathName;
}

HMENU FileMenu(HWND window) {
  return GetSubMenu(GetMenu(window), 0);
}

int PositionOf(HMENU menu, UINT id) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (GetMenuItemID(menu, i) == id) return i;
  }
  return -1;
}

// The recent items and the separator after them go just above Exit.
void UpdateRecentMenu(HWND window) {
  HMENU menu = FileMenu(window);
  if (menu == nullptr) return;
  bool shown = false;
  for (int i = 0; i < kRecentFiles; ++i) {
    shown = DeleteMenu(menu, static_cast<UINT>(IDM_RECENTFIRST + i), MF_BYCOMMAND) || shown;
  }
  if (shown) {
    const int exit = PositionOf(menu, IDM_EXIT);
    if (exit > 0 && GetMenuItemID(menu, exit - 1) == 0) {
      DeleteMenu(menu, static_cast<UINT>(exit - 1), MF_BYPOSITION);
    }
  }
  if (recent.empty()) return;
  for (size_t i = 0; i < recent.size(); ++i) {
    const int index = static_cast<int>(i);
    InsertMenu(menu, IDM_EXIT, MF_BYCOMMAND, static_cast<UINT>(IDM_RECENTFIRST + index),
               ItemText(index, recent[i]).c_str());
  }
  InsertMenu(menu, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

// Opens path in place of the document; false when the file could not be opened at all, in
// which case the document shown stays.
bool OpenPath(HWND window, Viewer& viewer, const std::string& path) {
  if (path.size() >= sizeof viewer.document.fileName) {
    const std::string text = "Cannot open the file\n" + path + "\n\nFile name too long.";
    MessageBox(window, text.c_str(), "Quilvane", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  OFSTRUCT info;
  const HFILE probe =
      OpenFile(path.c_str(), &info, OF_READ | OF_SHARE_DENY_WRITE | OF_PROMPT | OF_CANCEL);
  if (probe == HFILE_ERROR) return false;
  _lclose(probe);
  std::snprintf(viewer.document.fileName, sizeof viewer.document.fileName, "%s", path.c_str());
  // The Open dialog starts at the file shown.
  std::snprintf(viewer.shell.openPath, sizeof viewer.shell.openPath, "%s", path.c_str());
  SetFileTitle(viewer, path.c_str());
  if (LoadFile(viewer, viewer.document.fileName) == 0) {
    InvalidateRect(window, nullptr, TRUE);  // a failed load leaves no document to show
    return true;
  }
  CountInBackground(window, viewer.document);
  NoteRecentFile(window, viewer.document.fileName);
  ShowOpenedDocument(window, viewer);
  return true;
}

}  // namespace

void SetFileTitle(Viewer& viewer, const char* path) {
  // A pipe's name says what it is only whole ("standard input", `/dev/fd/63`).
  if (IsStandardInput(path) || GetSpoolState(path) != SPOOL_NONE) {
    std::snprintf(viewer.document.fileTitle, sizeof viewer.document.fileTitle, "%s",
                  ShownPath(path));
    return;
  }
  const char* slash = std::strrchr(path, '/');
  std::snprintf(viewer.document.fileTitle, sizeof viewer.document.fileTitle, "%s",
                slash != nullptr ? slash + 1 : path);
}

void LoadRecentFiles(Viewer& viewer) {
  recent.clear();
  for (int i = 0; i < kRecentFiles; ++i) {
    char path[kPathSize] = {};
    GetPrivateProfileString(kProfileSection, KeyFor(i).c_str(), "", path, sizeof path,
                            viewer.paths.profilePath);
    if (path[0] != '\0' && std::find(recent.begin(), recent.end(), path) == recent.end()) {
      recent.push_back(path);
    }
  }
}

// Keys past the list are emptied only where the profile holds a file: a profile that never
// had recent files gets none of their keys.
void AddRecentFileKeys(Viewer& viewer, std::vector<std::string>* keys,
                       std::vector<std::string>* values) {
  for (int i = 0; i < kRecentFiles; ++i) {
    const size_t at = static_cast<size_t>(i);
    const std::string key = KeyFor(i);
    if (at >= recent.size()) {
      char old[2] = {};
      GetPrivateProfileString(kProfileSection, key.c_str(), "", old, sizeof old,
                              viewer.paths.profilePath);
      if (old[0] == '\0') continue;
    }
    keys->push_back(key);
    values->push_back(at < recent.size() ? recent[at] : "");
  }
}

namespace {

// The list goes to the profile as soon as it changes: a window closed otherwise than by Exit
// (its title bar's button, Esc) keeps it too.
void WriteRecentFiles(HWND window) {
  Viewer* viewer = ViewerOf(window);
  if (viewer == nullptr || viewer->paths.profilePath[0] == '\0') return;
  std::vector<std::string> keys, values;
  AddRecentFileKeys(*viewer, &keys, &values);
  if (keys.empty()) return;
  std::vector<const char*> keyTexts, valueTexts;
  for (size_t i = 0; i < keys.size(); ++i) {
    keyTexts.push_back(keys[i].c_str());
    valueTexts.push_back(values[i].c_str());
  }
  WritePrivateProfileKeys(kProfileSection, keyTexts.data(), valueTexts.data(),
                          static_cast<int>(keys.size()), viewer->paths.profilePath);
}

}  // namespace

void NoteRecentFile(HWND window, const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  // A pipe's spool is gone when the program ends, and standard input with it: no file to
  // open again.
  if (GetSpoolState(path) != SPOOL_NONE || IsStandardInput(path)) {
    UpdateRecentMenu(window);
    return;
  }
  // The full path, so that the entry still names the file from another folder.
  const std::string full = FullPath(path);
  const std::vector<std::string> before = recent;
  std::erase_if(recent, [&full](const std::string& entry) { return FullPath(entry) == full; });
  recent.insert(recent.begin(), full);
  if (recent.size() > static_cast<size_t>(kRecentFiles)) recent.resize(kRecentFiles);
  UpdateRecentMenu(window);
  if (recent != before) WriteRecentFiles(window);
}

void StartGettingAround(HWND window, Viewer& viewer) {
  DragAcceptFiles(window, TRUE);
  if (viewer.document.fileLoaded == 1) {
    NoteRecentFile(window, viewer.document.fileName);
  } else {
    UpdateRecentMenu(window);
  }
  StartFollowEnd(window, viewer);
}

void OpenRecentFile(HWND window, Viewer& viewer, int index) {
  if (index < 0 || static_cast<size_t>(index) >= recent.size()) return;
  const std::string path = recent[static_cast<size_t>(index)];
  if (OpenPath(window, viewer, path)) return;
  // A file that is no longer there leaves the list.
  std::erase(recent, path);
  UpdateRecentMenu(window);
  WriteRecentFiles(window);
}

void OpenDroppedFiles(HWND window, Viewer& viewer, HDROP drop) {
  const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  std::string path;
  if (count > 0) {
    path.resize(DragQueryFile(drop, 0, nullptr, 0) + 1);
    path.resize(DragQueryFile(drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  DragFinish(drop);
  if (!path.empty()) OpenPath(window, viewer, path);
}
