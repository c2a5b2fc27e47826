// What the user sees of a load: the wait cursor while the file layer loads, the Open prompt of a
// file that cannot be opened, the box of a load that fails or must ask, and a read error of the
// document once it is met.
#include <cstdio>
#include <cstring>
#include <string>

#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/pathname.h"

namespace {

constexpr const char* kCaption = "Quilvane";
constexpr const char* kBuffersFailed = "Fatal Error Initializing File Buffers!";
constexpr const char* kForcedText =
    "Warning!\n\nYou have forced Text mode\nand Quilvane detects a non-Text file.";

// A box with OK and Cancel; warningCancelled says which was chosen.
void ShowWarning(HWND owner, Document& doc, const char* text) {
  doc.warningCancelled = 0;
  if (MessageBox(owner, text, kCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
    doc.warningCancelled = 1;
  }
}

void ShowUnreadable(HWND owner, const char* path, int error) {
  const std::string text =
      std::string("Cannot read the file\n") + ShownPath(path) + "\n\n" + std::strerror(error) + ".";
  MessageBox(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

uint16_t LoadFile(Viewer& viewer, const char* path) {
  Document& doc = viewer.document;
  // While the main window is being made there is none to show the cursor.
  const HWND main = viewer.shell.mainWindow;
  if (main != nullptr) SendMessage(main, QVM_WAITCURSOR, 0, 0);
  viewer.readErrorShown = false;
  // Another file's wait is told anew.
  if (path == nullptr || viewer.waitToldPath != path) viewer.waitToldPath.clear();
  // Another document: a filter of the one shown goes (a reading again holds its own).
  if (!viewer.reloading) DropFilter(main, viewer);
  if (InitFileBuffers(doc) == 0) {
    if (main != nullptr) SendMessage(main, QVM_ARROWCURSOR, 0, 0);
    ShowWarning(main, doc, kBuffersFailed);
    return 0;
  }
  TakeNextCharacterSet(doc);
  LoadResult result{LoadStatus::notOpened};
  if (path != nullptr && path[0] != '\0') {
    CloseDocumentFile(doc);
    // A file that cannot be opened: the system's box says why and offers Retry.
    OFSTRUCT info;
    const HFILE file = OpenFile(path, &info, OF_READ | OF_SHARE_DENY_WRITE | OF_CANCEL | OF_PROMPT);
    result = LoadOpenedFile(doc, file, viewer.options, viewer.view.hexDisplay, path);
  }
  if (result.status == LoadStatus::notText) {
    ShowWarning(main, doc, kForcedText);
    if (doc.warningCancelled == 1) {
      doc.fileLoaded = 0;
      result.status = LoadStatus::notOpened;
    } else {
      result = LoadAsText(doc, viewer.options, viewer.view.hexDisplay);
    }
  }
  if (result.status == LoadStatus::noMemory) ShowWarning(main, doc, kBuffersFailed);
  if (result.status == LoadStatus::unreadable) ShowUnreadable(main, path, result.error);
  if (main != nullptr) SendMessage(main, QVM_ARROWCURSOR, 0, 0);
  return result.status == LoadStatus::loaded ? 1 : 0;
}

void NoticeReadError(HWND window, Viewer& viewer) {
  const Document& doc = viewer.document;
  const bool waited = doc.readError == 0 && doc.snapshotWaited && doc.fileLoaded == 1 &&
                      viewer.waitToldPath != doc.fileName;
  if ((doc.readError == 0 && !waited) || viewer.readErrorShown || window == nullptr) return;
  viewer.readErrorShown = true;
  if (waited) viewer.waitToldPath = doc.fileName;
  PostMessage(window, QVM_READERROR, 0, 0);
}

void ShowReadError(HWND window, Viewer& viewer) {
  const Document& doc = viewer.document;
  char text[kPathSize + 200];
  if (doc.readError == 0) {
    // A pseudo-file that waits for more: what it gave is shown, and nothing waits for the rest.
    std::snprintf(text, sizeof text,
                  "The file\n%s\n\ngave no more bytes without waiting for them.\n\nIt is shown "
                  "as far as it was read: %llu bytes.",
                  ShownPath(doc.fileName),
                  static_cast<unsigned long long>(doc.window.snapshotSize));
    MessageBox(window, text, kCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::snprintf(text, sizeof text,
                "Cannot read the file\n%s\n\n%s.\n\nIt is shown as far as it could be read: "
                "%llu bytes.",
                ShownPath(doc.fileName), std::strerror(doc.readError),
                static_cast<unsigned long long>(doc.readErrorAt));
  MessageBox(window, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}
