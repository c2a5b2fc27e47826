// One pass for a first Find: the count's reads, searched as the count makes them.
#include "search/countfind.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/counting.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/linefind.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "search/needle.h"

namespace {

constexpr uint64_t kReadBlocks = 8;          // a count step of one read
constexpr uint64_t kStepsBetweenLooks = 32;  // 4 MB: progress and a look for Esc

// The search over pieces of the document that follow one another: a hit may begin in the
// bytes kept from the piece before.
class PieceSearch {
 public:
  PieceSearch(const std::string& needle, bool fold)
      : needle_(reinterpret_cast<const uint8_t*>(needle.data())), n_(needle.size()), fold_(fold) {}

  // The piece at file offset at; answers the offset of the first hit, or -1.
  int64_t Next(const uint8_t* bytes, size_t count, int64_t at) {
    int64_t hit = -1;
    if (!kept_.empty() && n_ > 1) {
      // Across the seam: the kept bytes and the piece's first n - 1.
      std::vector<uint8_t> seam(kept_);
      seam.insert(seam.end(), bytes, bytes + std::min(count, n_ - 1));
      if (const uint8_t* p = FindNeedle(seam.data(), seam.size(), needle_, n_, fold_, false)) {
        hit = keptAt_ + (p - seam.data());
      }
    }
    if (hit < 0) {
      if (const uint8_t* p = FindNeedle(bytes, count, needle_, n_, fold_, false)) {
        hit = at + (p - bytes);
      }
    }
    // The last n - 1 bytes seen wait for the next piece.
    const size_t keep = n_ > 0 ? n_ - 1 : 0;
    if (count >= keep) {
      kept_.assign(bytes + count - keep, bytes + count);
      keptAt_ = at + static_cast<int64_t>(count - keep);
    } else {
      if (kept_.empty()) keptAt_ = at;
      kept_.insert(kept_.end(), bytes, bytes + count);
      const size_t drop = kept_.size() > keep ? kept_.size() - keep : 0;
      kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(drop));
      keptAt_ += static_cast<int64_t>(drop);
    }
    return hit;
  }

 private:
  const uint8_t* needle_;
  size_t n_;
  bool fold_;
  std::vector<uint8_t> kept_;
  int64_t keptAt_ = -1;
};

CountFindResult Found(Document& doc, int64_t hit) {
  CountFindResult result;
  LineNumber line;
  const int64_t start = LineStartAt(doc, hit);
  if (start >= 0 && LineOfStart(doc, start, &line)) result.found = line;
  return result;
}

}  // namespace

bool FindsWithTheCount(const Document& doc, const SearchState& search) {
  const FileWindow& w = doc.window;
  return search.searchForward == 1 && search.searchText[0] != '\0' && doc.fileLoaded == 1 &&
         w.rowScheme == RowScheme::lines && w.buffer != nullptr &&
         (w.countDone == 0 || w.countStopped == 1);
}

CountFindResult CountAndFind(HWND window, Document& doc, const SearchState& search,
                             const std::string& needle, LineNumber startLine) {
  const bool resumed = ResumeCount(doc);
  CountFindResult result;
  int64_t at = LineFileOffset(doc, startLine).get();
  PieceSearch pieces(needle, search.ignoreCase == 1);
  // What the count has read already: from the window where it holds it, else read again.
  static uint8_t piece[kBlockSize * 2];
  while (at < static_cast<int64_t>(doc.count.countedBytes)) {
    const auto want = static_cast<size_t>(
        std::min<int64_t>(sizeof piece, static_cast<int64_t>(doc.count.countedBytes) - at));
    const size_t got = ReadDocumentBytes(doc, FileOffset(at), piece, want);
    if (got == 0) break;
    const int64_t hit = pieces.Next(piece, got, at);
    if (hit >= 0) return Found(doc, hit);
    at += static_cast<int64_t>(got);
  }
  if (doc.window.countDone == 1) return result;  // the whole document was counted: no hit
  if (window != nullptr) SendMessage(window, QVM_WAITCURSOR, 0, 0);
  std::vector<MSG> kept;
  uint64_t steps = 0;
  for (bool more = true; more;) {
    const uint64_t before = doc.count.countedBytes;
    more = CountStep(doc, kReadBlocks);
    const uint64_t got = doc.count.countedBytes - before;
    if (got > 0) {
      const int64_t hit = pieces.Next(doc.count.buffer.data(), static_cast<size_t>(got),
                                      static_cast<int64_t>(before));
      if (hit >= 0) {
        result = Found(doc, hit);
        break;
      }
    }
    if (more && window != nullptr && ++steps % kStepsBetweenLooks == 0) {
      SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
      if (EscapePressed(window, &kept)) {
        StopCount(doc);
        result.stopped = true;
        break;
      }
    }
  }
  if (window != nullptr) {
    SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
    SendMessage(window, QVM_ARROWCURSOR, 0, 0);
    // The count goes on in the background from where the search left it; one stopped
    // before had no steps queued any more.
    if (resumed && doc.window.countDone == 0) CountInBackground(window, doc);
  }
  for (const MSG& msg : kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return result;
}
