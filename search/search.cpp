// Find: the Find dialog (FINDDLG) with what the text is (a text, a regular expression, hex
// bytes) and the last searches, Find and Find Next, and the search of the raw file bytes on
// worker threads (search/engine) from the match before on.
#include "search/search.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/dialogs.h"
#include "display/counting.h"
#include "display/viewlines.h"
#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "fileaccess/scan.h"
#include "fileaccess/source.h"
#include "fileaccess/utf8.h"
#include "resources/qvdlg.h"
#include "search/countfind.h"
#include "search/engine/needle.h"
#include "search/findrun.h"
#include "search/history.h"

namespace {

constexpr size_t kSearchTextLimit = 1024;

// Kinds in the dialog's order of radio buttons.
PatternKind KindOf(uint16_t kind) {
  return kind == 1 ? PatternKind::regex : kind == 2 ? PatternKind::hex : PatternKind::text;
}

uint16_t KindNumber(PatternKind kind) {
  return kind == PatternKind::regex ? 1 : kind == PatternKind::hex ? 2 : 0;
}

int KindButton(uint16_t kind) {
  return IDC_FIND_KINDTEXT + std::min<uint16_t>(kind, 2);
}

uint16_t CheckedKind(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_FIND_KINDREGEX)) return 1;
  if (IsDlgButtonChecked(dialog, IDC_FIND_KINDHEX)) return 2;
  return 0;
}

// How a search of the last kind is written in the list of the last searches.
std::string HistoryItem(const FindEntry& e) {
  switch (e.kind) {
    case PatternKind::regex:
      return "Regular expression: " + e.text;
    case PatternKind::hex:
      return "Hex bytes: " + e.text;
    case PatternKind::text:
      break;
  }
  return "Text: " + e.text;
}

// The text is cut to the limit. In UTF-8 a character the cut falls into is dropped whole: its
// first bytes alone would find other characters that begin with them. A text that itself ends
// in the first bytes of a sequence is searched for as those bytes.
void KeepSearchLimit(char* text, bool utf8) {
  if (std::strlen(text) <= kSearchTextLimit) return;
  size_t keep = kSearchTextLimit;
  if (utf8) {
    // At most three bytes back: a longer run of continuation bytes is no character.
    while (keep > kSearchTextLimit - 3 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  text[keep] = '\0';
}

bool Utf8(const Document& doc) {
  return doc.characterSet == CharacterSet::utf8;
}

// Whether the match at offset begins a character of the document's set (every byte does in a
// one-byte set and in UTF-8, where PCRE2 and the needle keep to characters themselves). A
// double-byte set is walked from the line's start, or from up to 64 KB before the match.
bool BeginsCharacter(Document& doc, LineNumber line, uint64_t offset) {
  const CharacterSet set = doc.characterSet;
  if (IsSingleByteSet(set) || set == CharacterSet::utf8 || set == CharacterSet::oem) return true;
  const auto lineStart = static_cast<uint64_t>(LineFileOffset(doc, line).get());
  const uint64_t from = std::max(lineStart, offset > 65536 ? offset - 65536 : 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(offset - from) + 2);
  const size_t got =
      ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(from)), bytes.data(), bytes.size());
  if (got < static_cast<size_t>(offset - from) + 1) return true;
  return StartsCharacter(set, bytes.data(), bytes.data() + (offset - from), offset);
}

unsigned Workers() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

// The document's own source, lent to one worker while the window's thread waits for it: a
// decompressing source keeps a decoder's state, so it is never read by two threads at once.
class LentSource final : public ScanSource {
 public:
  explicit LentSource(ByteSource* source) : source_(source) {}
  int64_t Read(uint64_t offset, uint8_t* dest, size_t count) override {
    const SourceRead r = source_->Read(offset, dest, count);
    if (r.status == SourceStatus::ok || r.status == SourceStatus::end ||
        r.status == SourceStatus::incomplete) {
      return static_cast<int64_t>(r.bytes);
    }
    return r.status == SourceStatus::readFailed && r.error != 0 ? -r.error : -EIO;
  }

 private:
  ByteSource* source_;
};

// Where the workers read the document: a plain file through a descriptor of each one's own, the
// snapshot of a file the system gives no size for from memory, and decompressed bytes through
// the document's source, by one worker.
FindRequest RequestFor(Document& doc, std::shared_ptr<const Pattern> pattern) {
  FindRequest r;
  r.pattern = std::move(pattern);
  const FileWindow& w = doc.window;
  r.workers = Workers();
  if (w.snapshot != nullptr) {
    const uint8_t* bytes = w.snapshot;
    const uint64_t size = w.snapshotSize;
    r.openSource = [bytes, size] { return std::make_unique<ScanMemorySource>(bytes, size); };
  } else if (doc.source != nullptr && doc.source != doc.raw.get()) {
    ByteSource* source = doc.source;
    r.openSource = [source] { return std::make_unique<LentSource>(source); };
    r.workers = 1;
  } else {
    const HFILE fd = doc.fileHandle;
    r.openSource = [fd]() -> std::unique_ptr<ScanSource> {
      auto source = std::make_unique<ScanFileSource>(fd);
      if (!source->ok()) return nullptr;
      return source;
    };
  }
  r.documentSize = w.documentSize;
  return r;
}

// The display line of a match: the window goes to the block of its last byte (or the block
// after its first, for a longer one), as the slides of a search would have left it.
LineNumber LineOfMatch(Document& doc, const Match& m) {
  FileWindow& w = doc.window;
  const uint64_t first = m.offset / kBlockSize;
  const uint64_t last = (m.offset + std::max<uint32_t>(m.length, 1) - 1) / kBlockSize;
  LoadWindowAt(doc, std::max<uint64_t>(std::min(last, first + 1), 1));
  return LineAtAddress(doc, w.buffer + (m.offset - w.bufferFileOffset));
}

// The window holds the page the user sees again (a search moves it anywhere).
void BringBackPage(Document& doc, const View& view) {
  if (doc.window.buffer != nullptr && doc.fileLoaded != 0) {
    LoadFirstWindow(doc);
    PositionWindow(doc, DocumentLine(doc, view, view.topLine));
  }
}

ScanResult Search(HWND window, Document& doc, const std::shared_ptr<const Pattern>& pattern,
                  uint64_t from, uint64_t to, bool backward, int* stoppedAt, const char* title) {
  FindRequest r = RequestFor(doc, pattern);
  r.from = from;
  r.to = to;
  r.backward = backward;
  const FindRunResult run = RunFind(window, std::move(r), title != nullptr ? title : "");
  *stoppedAt = run.stoppedAt;
  return run.result;
}

}  // namespace

std::shared_ptr<const Pattern> DocumentPattern(HWND window, const Document& doc, uint16_t kind,
                                               const char* text, bool ignoreCase,
                                               std::string* bytes) {
  // A text or an expression typed is looked for as the document's bytes: the scanners keep
  // their speed. Hex bytes are bytes already.
  std::string needle = text;
  const CharacterSet set = doc.characterSet;
  if (kind == 1 && !IsSingleByteSet(set) && set != CharacterSet::oem && set != CharacterSet::utf8) {
    MessageBox(window,
               "A regular expression searches a document in OEM, UTF-8 or a one-byte character "
               "set only.",
               "Quilvane", MB_ICONEXCLAMATION);
    return nullptr;
  }
  if (kind != 2 && !SearchBytes(doc, text, &needle)) {
    MessageBox(window, "The text has characters the document's character set does not have.",
               "Quilvane", MB_ICONEXCLAMATION);
    return nullptr;
  }
  const CompiledPattern c = CompilePattern(KindOf(kind), needle, ignoreCase, Utf8(doc));
  if (c.error) {
    // The character set changed since the dialog: the expression no longer reads as one.
    MessageBox(window, c.error.message.c_str(), "Quilvane", MB_ICONEXCLAMATION);
    return nullptr;
  }
  if (bytes != nullptr) *bytes = std::move(needle);
  return c.pattern;
}

FilterRequest FilterRequestFor(Document& doc, std::shared_ptr<const Pattern> pattern) {
  FindRequest find = RequestFor(doc, std::move(pattern));
  FilterRequest r;
  r.pattern = std::move(find.pattern);
  r.openSource = std::move(find.openSource);
  r.documentSize = find.documentSize;
  r.workers = find.workers;
  return r;
}

bool LendsDocumentSource(const Document& doc) {
  return doc.window.snapshot == nullptr && doc.source != nullptr && doc.source != doc.raw.get();
}

bool SearchBytes(const Document& doc, const char* text, std::string* bytes) {
  const CharacterSet set = doc.characterSet;
  // OEM text is typed as OEM bytes; a UTF-8 text is its bytes, an incomplete last sequence
  // included.
  if (set == CharacterSet::oem || set == CharacterSet::utf8) {
    *bytes = text;
    return true;
  }
  return EncodeText(set, text, bytes);
}

void UpperCaseBytes(uint8_t* address, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = address[i];
    address[i] = static_cast<uint8_t>(b - (static_cast<uint8_t>(b - 'a') < 26 ? 0x20 : 0));
  }
}

int32_t SearchRegion(const SearchState& search, const uint8_t* region, const char* text,
                     uint16_t length) {
  const uint8_t* hit =
      FindNeedle(region, length, reinterpret_cast<const uint8_t*>(text), std::strlen(text),
                 search.ignoreCase == 1, search.searchForward == 0);
  return hit == nullptr ? -1 : static_cast<int32_t>(hit - region);
}

LineNumber FindLine(HWND window, Document& doc, const SearchState& search, const char* text,
                    LineNumber startLine) {
  return FindLine(window, doc, search, text, std::strlen(text), startLine);
}

LineNumber FindLine(HWND window, Document& doc, const SearchState& search, const char* text,
                    size_t length, LineNumber startLine) {
  if (doc.window.buffer == nullptr || doc.fileLoaded == 0 || length == 0) return kNoLine;
  const CompiledPattern c = CompilePattern(PatternKind::text, std::string_view(text, length),
                                           search.ignoreCase == 1, false);
  if (!c.pattern) return kNoLine;
  uint64_t start = static_cast<uint64_t>(LineFileOffset(doc, startLine).get());
  const bool forward = search.searchForward != 0;
  // Backward, an occurrence ends before the start line.
  uint64_t before = start >= length - 1 ? start - (length - 1) : 0;
  for (;;) {
    int stoppedAt = 0;
    const ScanResult r =
        Search(window, doc, c.pattern, forward ? start : 0,
               forward ? doc.window.documentSize : before, !forward, &stoppedAt, nullptr);
    if (r.end != ScanEnd::found) return kNoLine;
    const LineNumber line = LineOfMatch(doc, r.match);
    // A match inside a character of a wider set is none: the search goes on past it.
    if (BeginsCharacter(doc, line, r.match.offset)) return LineOfMatch(doc, r.match);
    if (forward) {
      start = r.match.offset + 1;
    } else {
      before = r.match.offset;
    }
  }
}

namespace {

// The fields Find and Filter share: the text (held as UTF-8 when utf8), what it is, and the
// last searches, which fill both when one is chosen.
void SetUpSearchFields(HWND dialog, bool utf8, const char* text, uint16_t kind) {
  CheckRadioButton(dialog, IDC_FIND_KINDTEXT, IDC_FIND_KINDHEX, KindButton(kind));
  // What is typed is searched for in the bytes the document's character set gives it.
  SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_SETUTF8, utf8 ? 1 : 0, 0);
  SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_LIMITTEXT, kSearchTextLimit, 0);
  if (text[0] != '\0') SetDlgItemText(dialog, IDC_FIND_TEXT, text);
  for (const FindEntry& e : FindHistory()) {
    const std::string item = HistoryItem(e);
    SendDlgItemMessage(dialog, IDC_FIND_HISTORY, CB_ADDSTRING, 0, TextParam(item.c_str()));
  }
  SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
}

// A search chosen from the list fills the text and its kind; false for any other message.
bool ChoseLastSearch(HWND dialog, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != IDC_FIND_HISTORY || HIWORD(lParam) != CBN_SELCHANGE) return false;
  const LRESULT at = SendDlgItemMessage(dialog, IDC_FIND_HISTORY, CB_GETCURSEL, 0, 0);
  const std::vector<FindEntry>& history = FindHistory();
  if (at >= 0 && static_cast<size_t>(at) < history.size()) {
    const FindEntry& e = history[static_cast<size_t>(at)];
    SetDlgItemText(dialog, IDC_FIND_TEXT, e.text.c_str());
    CheckRadioButton(dialog, IDC_FIND_KINDTEXT, IDC_FIND_KINDHEX, KindButton(KindNumber(e.kind)));
  }
  return true;
}

// What the fields hold, once OK is chosen: the text cut to its limit of bytes, its kind and
// Ignore Case. A fault in the text is told here and answers false: the dialog stays for the
// correction. A text that is not empty goes to the last searches.
struct SearchFields {
  // Room for what the field holds (up to its limit of characters, 4 bytes each in UTF-8).
  char text[kSearchTextLimit * 4 + 1] = {};
  uint16_t kind = 0;
  bool ignoreCase = false;
};
bool ReadSearchFields(HWND dialog, bool utf8, SearchFields* fields) {
  GetDlgItemText(dialog, IDC_FIND_TEXT, fields->text, sizeof fields->text);
  KeepSearchLimit(fields->text, utf8);
  fields->kind = CheckedKind(dialog);
  fields->ignoreCase = IsDlgButtonChecked(dialog, IDC_FIND_IGNORECASE) != 0;
  if (fields->text[0] == '\0') return true;
  const CompiledPattern c =
      CompilePattern(KindOf(fields->kind), fields->text, fields->ignoreCase, utf8);
  if (c.error) {
    MessageBox(dialog, c.error.message.c_str(), "Quilvane", MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
    return false;
  }
  NoteFindHistory({KindOf(fields->kind), fields->text});
  return true;
}

// The text kept, at most the buffer's 1024 bytes and its NUL.
template <size_t N>
void KeepText(char (&kept)[N], const char* text) {
  std::memcpy(kept, text, N - 1);
  kept[N - 1] = '\0';
}

}  // namespace

BOOL FINDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = static_cast<FindDialogData*>(GetWindowData(dialog));
  if (data == nullptr) return FALSE;
  SearchState& search = *data->search;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      CheckDlgButton(dialog, IDC_FIND_IGNORECASE, search.ignoreCase);
      CheckRadioButton(dialog, IDC_FIND_FORWARD, IDC_FIND_BACKWARD,
                       search.searchForward == 1 ? IDC_FIND_FORWARD : IDC_FIND_BACKWARD);
      SetUpSearchFields(dialog, data->utf8, search.searchText,
                        data->hexDisplay ? search.hexDisplayKind : search.textDisplayKind);
      return FALSE;  // keeps the focus on the edit field
    case WM_COMMAND: {
      if (ChoseLastSearch(dialog, wParam, lParam)) return TRUE;
      if (wParam == IDOK) {
        SearchFields fields;
        if (!ReadSearchFields(dialog, data->utf8, &fields)) return TRUE;
        search.searchForward = IsDlgButtonChecked(dialog, IDC_FIND_FORWARD) ? 1 : 0;
        search.ignoreCase = fields.ignoreCase ? 1 : 0;
        search.searchKind = fields.kind;
        (data->hexDisplay ? search.hexDisplayKind : search.textDisplayKind) = fields.kind;
        KeepText(search.searchText, fields.text);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        search.searchText[0] = '\0';
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

BOOL FILTERDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = static_cast<FilterDialogData*>(GetWindowData(dialog));
  if (data == nullptr) return FALSE;
  FilterSettings& filter = *data->settings;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      CheckDlgButton(dialog, IDC_FIND_IGNORECASE, filter.ignoreCase);
      CheckDlgButton(dialog, IDC_FILTER_INVERT, filter.invert);
      SetUpSearchFields(dialog, data->utf8, filter.filterText, filter.filterKind);
      return FALSE;
    case WM_COMMAND: {
      if (ChoseLastSearch(dialog, wParam, lParam)) return TRUE;
      if (wParam == IDOK) {
        SearchFields fields;
        if (!ReadSearchFields(dialog, data->utf8, &fields)) return TRUE;
        // A filter of nothing would show every line: the dialog asks again.
        if (fields.text[0] == '\0') {
          MessageBox(dialog, "Enter the text that the lines shown hold.", "Quilvane",
                     MB_ICONEXCLAMATION);
          SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
          return TRUE;
        }
        filter.ignoreCase = fields.ignoreCase ? 1 : 0;
        filter.invert = IsDlgButtonChecked(dialog, IDC_FILTER_INVERT) != 0 ? 1 : 0;
        filter.filterKind = fields.kind;
        KeepText(filter.filterText, fields.text);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void FindCommand(HWND window, Document& doc, View& view, SearchState& search,
                 const ShellState& shell) {
  // Outside OEM the field holds UTF-8, which Find converts to the document's bytes.
  FindDialogData data{&search, doc.characterSet != CharacterSet::oem, view.hexDisplay == 1};
  DialogBoxParam(shell.instance, "GETTEXT", window, FINDDLG, &data);
  // A text is kept as it is searched for: a to z upper-cased when the case is ignored. An
  // expression or hex digits stay as typed.
  if (search.ignoreCase == 1 && search.searchKind == 0) {
    UpperCaseBytes(reinterpret_cast<uint8_t*>(search.searchText),
                   static_cast<uint32_t>(std::strlen(search.searchText)));
  }
  FindNextCommand(window, doc, view, search, shell.titleText);
}

void FindNextCommand(HWND window, Document& doc, View& view, SearchState& search,
                     const char* title) {
  if (search.searchText[0] == '\0') {
    view.foundLine = kNoLine;
    view.foundOffset = -1;
    view.foundColumn = -1;
    return;
  }
  ++search.searchesRun;
  const bool loaded = doc.window.buffer != nullptr && doc.fileLoaded != 0;
  std::string needle;
  const std::shared_ptr<const Pattern> pattern = DocumentPattern(
      window, doc, search.searchKind, search.searchText, search.ignoreCase == 1, &needle);
  if (pattern == nullptr) {
    view.highlightFound = 0;
    return;
  }
  view.lastPattern = pattern;
  // A match is told by its line: the lines must be counted as far as the search goes (below).
  const bool forward = search.searchForward == 1;
  const uint64_t size = loaded ? doc.window.documentSize : 0;
  // A last match below the page now shown starts over at the top line. Otherwise forward goes
  // on after the match (the next one may lie on the same line), backward before it; after Go
  // To, forward starts on the line it went to, so what lies there is found.
  // A filtered view's lines are the document's lines it shows.
  uint64_t start = 0;
  if (loaded) {
    start = static_cast<uint64_t>(LineFileOffset(doc, DocumentLine(doc, view, view.topLine)).get());
  }
  if (view.foundLine != kNoLine &&
      !(view.foundLine > view.topLine && view.foundLine >= view.bottomLine)) {
    const LineNumber foundLine = DocumentLine(doc, view, view.foundLine);
    if (view.searchFromFound == 1 || view.foundOffset < 0) {
      if (loaded) start = static_cast<uint64_t>(LineFileOffset(doc, foundLine).get());
      if (view.searchFromFound == 0 && forward) {
        start = static_cast<uint64_t>(LineFileOffset(doc, foundLine + 1).get());
      }
    } else {
      const auto at = static_cast<uint64_t>(view.foundOffset);
      // An expression's next match begins after this one; a text or hex bytes may overlap it.
      const bool after = search.searchKind == 1 && view.foundLength > 0;
      start = forward ? at + (after ? view.foundLength : 1) : at;
    }
  }
  view.searchFromFound = 0;
  // Forward, a text is looked for in the count's own reads while the lines are still being
  // counted (what the count has passed by the workers), so the file is read once up to the
  // match. Esc stops the count: the search then ends where the count stood.
  bool counted = true;
  int stoppedAt = 0;
  std::optional<ScanResult> passed;  // what the pass with the count answered
  if (loaded && forward && search.searchKind == 0 && !IsFiltered(view) &&
      FindsWithTheCount(doc, search)) {
    const CountFindResult pass =
        CountAndFind(window, doc, *pattern, std::min(start, size), [&](uint64_t a, uint64_t b) {
          return Search(window, doc, pattern, a, b, false, &stoppedAt, title);
        });
    counted = !pass.stopped;
    passed = pass.result;
  } else {
    counted = CountToEnd(window, doc) == 1;
  }
  const uint64_t searched = loaded ? doc.window.documentSize : 0;
  ScanResult r;
  uint64_t from = forward ? std::min(start, searched) : 0;
  uint64_t to = forward ? searched : std::min(start, searched);
  while (loaded) {
    if (passed.has_value()) {
      r = *passed;
      passed.reset();
    } else {
      r = Search(window, doc, pattern, from, to, !forward, &stoppedAt, title);
    }
    if (r.end != ScanEnd::found) break;
    // A match inside a character of a wider set is none: the search goes on past it. The
    // count may not have reached a match found past the pass's.
    if (doc.window.countDone == 0 && r.match.offset >= doc.count.countedBytes) {
      CountToEnd(window, doc);
    }
    const LineNumber line = LineOfMatch(doc, r.match);
    if (!BeginsCharacter(doc, line, r.match.offset)) {
      if (forward) {
        from = r.match.offset + 1;
      } else {
        to = r.match.offset;
      }
      continue;
    }
    if (!IsFiltered(view)) break;
    // A filtered view finds only in the lines it shows: the search goes on from the next of
    // them (backward, from the end of the one before).
    const LineNumber shown = ViewLineOf(doc, view, line);
    const LineNumber count = ViewLineCount(doc, view);
    if (shown < count && DocumentLine(doc, view, shown) == line) break;
    if (forward ? shown >= count : shown <= LineNumber(0)) {
      r.end = ScanEnd::none;
      break;
    }
    if (forward) {
      from = static_cast<uint64_t>(LineFileOffset(doc, DocumentLine(doc, view, shown)).get());
    } else {
      to = static_cast<uint64_t>(LineFileOffset(doc, DocumentLine(doc, view, shown - 1) + 1).get());
    }
  }
  if (r.end == ScanEnd::found) {
    const LineNumber found = LineOfMatch(doc, r.match);
    view.foundOffset = static_cast<int64_t>(r.match.offset);
    view.foundLength = r.match.length;
    view.foundColumn = view.foundOffset - LineFileOffset(doc, found).get();
    view.foundLine = ViewLineOf(doc, view, found);
    view.scrollToLine = view.foundLine;
    view.highlightFound = 1;
    InvalidateRect(window, nullptr, TRUE);
    SendMessage(window, WM_PAINT, 0, 0);
    return;
  }
  view.scrollToLine = kNoLine;
  std::string text = "Text not Found";
  if (r.end == ScanEnd::stopped) {
    text = "Search stopped at " + std::to_string(stoppedAt) +
           "% of the way: the text was not found before that point.";
  } else if (r.end == ScanEnd::tooCostly) {
    text =
        "The regular expression is too costly for this file: matching it needs more "
        "backtracking than a search may take. The search stopped there.";
  } else if (!counted && forward && doc.fileSize > 0) {
    text = "Search stopped at " +
           std::to_string(doc.window.documentSize * 100 / static_cast<uint64_t>(doc.fileSize)) +
           "% of the file with the count: the text was not found before that point.";
  } else if (r.end == ScanEnd::readError) {
    text = std::string("The search could not read the file: ") + std::strerror(r.error) + ".";
  }
  MessageBox(window, text.c_str(), "Quilvane", MB_ICONEXCLAMATION);
  view.highlightFound = 0;
  BringBackPage(doc, view);
}
