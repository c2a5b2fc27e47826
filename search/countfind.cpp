// One pass for a first Find: the count's reads, searched as the count makes them.
#include "search/countfind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "display/counting.h"
#include "fileaccess/alignedbytes.h"
#include "fileaccess/document.h"
#include "fileaccess/lineends.h"
#include "fileaccess/linefind.h"
#include "fileaccess/loading.h"
#include "fileaccess/source.h"
#include "resources/qvdlg.h"

namespace {

constexpr uint64_t kReadBlocks = 8;          // a count step of one read
constexpr uint64_t kStepsBetweenLooks = 32;  // 4 MB: progress and a look for Esc
constexpr size_t kPiece = kReadBlocks * kBlockSize;
constexpr size_t kSlots = 16;  // pieces read ahead at most: 2 MB
constexpr unsigned kMostReaders = 4;
constexpr DWORD kWaitMs = 20;  // between looks at the slot while no reader posts
constexpr size_t kNoHit = SIZE_MAX;
// The part the count has passed is searched here up to this long, by the workers beyond.
constexpr uint64_t kSearchedHere = 16 << 20;

// The file read ahead of the count by threads of their own, in pieces of one count read, each
// through a descriptor of its own (opened again, so that its reads go through the same checks
// as the count's): a reader counts the line ends of its piece's blocks and looks for the
// first match wholly inside it while the bytes are fresh in its cache, and the pieces are
// handed over in file order. The count and the search then take what the readers found. A
// read that comes short (the end, a failure) ends the reading ahead there; the count reads
// that piece itself, which tells the failure as always. With a window, a reader posts it a
// message for each piece it has read, and the window's thread waits for those posts.
class ReadAhead {
 public:
  struct Piece {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    const uint16_t* ends = nullptr;  // the line ends of each block
    size_t hit = kNoHit;             // the first match wholly inside, from bytes
  };

  // Reading from offset from (the count's end, a whole block) up to end; matches before
  // floor are not looked for. Null where the document is not a plain file or it cannot be
  // opened again.
  static std::unique_ptr<ReadAhead> Start(HWND window, const Document& doc, const Pattern& pattern,
                                          uint64_t from, uint64_t end, uint64_t floor) {
    if (doc.raw == nullptr || doc.source != doc.raw.get() || doc.window.snapshot != nullptr ||
        doc.fileHandle == HFILE_ERROR || from >= end || from % kBlockSize != 0) {
      return nullptr;
    }
    const unsigned readers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostReaders);
    std::unique_ptr<ReadAhead> ahead(
        new ReadAhead(window, pattern, LineEndsOf(doc.characterSet), from, end, floor));
    const std::string self = "/proc/self/fd/" + std::to_string(doc.fileHandle);
    for (unsigned k = 0; k < readers; ++k) {
      const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return nullptr;
      ahead->files_.push_back(fd);
    }
    // Without the memory or a thread the count reads as it always does (the threads begun
    // are ended with the object).
    try {
      for (Slot& slot : ahead->slots_) slot.bytes.resize(kPiece);
      for (unsigned k = 0; k < readers; ++k) {
        ahead->threads_.emplace_back([raw = ahead.get(), k] { raw->Read(k); });
      }
    } catch (const std::bad_alloc&) {
      return nullptr;
    } catch (const std::system_error&) {
      return nullptr;
    }
    return ahead;
  }

  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (int fd : files_) ::close(fd);
    if (window_ != nullptr) {
      // What the readers posted before they ended goes with them.
      MSG msg;
      while (PeekMessage(&msg, window_, QVM_FINDPROGRESS, QVM_FINDPROGRESS, PM_REMOVE)) {
      }
      EndBackgroundWork();
    }
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next piece, once read: the one handed before is done with. False when it came short
  // or the end is reached: the count goes on reading itself from there.
  bool Next(Piece* piece) {
    if (window_ != nullptr) {
      // The readers' posts only wake the window's thread: what they read is in the slots.
      MSG msg;
      while (PeekMessage(&msg, window_, QVM_FINDPROGRESS, QVM_FINDPROGRESS, PM_REMOVE)) {
      }
    }
    std::unique_lock<std::mutex> hold(lock_);
    done_ = next_;
    changed_.notify_all();
    if (next_ >= pieces_) return false;
    Slot& slot = slots_[next_ % kSlots];
    if (window_ == nullptr) {
      changed_.wait(hold, [&] { return slot.piece == next_; });
    } else {
      while (slot.piece != next_) {
        hold.unlock();
        WaitForWorkers(kWaitMs);
        MSG msg;
        while (PeekMessage(&msg, window_, QVM_FINDPROGRESS, QVM_FINDPROGRESS, PM_REMOVE)) {
        }
        hold.lock();
      }
    }
    if (slot.got < Wanted(next_)) return false;
    piece->bytes = slot.bytes.data();
    piece->count = slot.got;
    piece->ends = slot.ends;
    piece->hit = slot.hit;
    ++next_;
    return true;
  }

  uint64_t offset() const { return from_ + next_ * kPiece; }  // of the next piece

 private:
  struct Slot {
    AlignedBytes bytes;
    uint16_t ends[kReadBlocks] = {};
    size_t hit = kNoHit;
    uint64_t piece = UINT64_MAX;  // the piece it holds, once read
    size_t got = 0;
  };

  ReadAhead(HWND window, const Pattern& pattern, LineEnds lineEnds, uint64_t from, uint64_t end,
            uint64_t floor)
      : window_(window),
        pattern_(pattern),
        lineEnds_(lineEnds),
        from_(from),
        end_(end),
        floor_(floor),
        pieces_((end - from + kPiece - 1) / kPiece),
        slots_(kSlots) {
    if (window_ != nullptr) BeginBackgroundWork();
  }

  size_t Wanted(uint64_t piece) const {
    return static_cast<size_t>(std::min<uint64_t>(kPiece, end_ - (from_ + piece * kPiece)));
  }

  // Reader k of the threads: the pieces k, k + readers, ... as their slots come free.
  void Read(unsigned k) {
    FileSource file(files_[k]);
    Matcher matcher(pattern_);
    const size_t readers = files_.size();
    for (uint64_t piece = k; piece < pieces_; piece += readers) {
      Slot& slot = slots_[piece % kSlots];
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return stop_ || piece < done_ + kSlots; });
        if (stop_) return;
      }
      const size_t want = Wanted(piece);
      const uint64_t at = from_ + piece * kPiece;
      const SourceRead r = file.Read(at, slot.bytes.data(), want);
      uint16_t ends[kReadBlocks] = {};
      size_t hit = kNoHit;
      if (r.bytes == want) {
        const uint8_t* b = slot.bytes.data();
        for (size_t i = 0; i * kBlockSize < want; ++i) {
          const size_t length = std::min<size_t>(kBlockSize, want - i * kBlockSize);
          ends[i] = static_cast<uint16_t>(
              CountLineEnds(lineEnds_, b + i * kBlockSize, length, at + i * kBlockSize));
        }
        const size_t skip =
            floor_ > at ? static_cast<size_t>(std::min<uint64_t>(floor_ - at, want)) : 0;
        size_t found = 0;
        if (matcher.FindFixed(b + skip, want - skip, false, &found) == MatchStatus::found) {
          hit = skip + found;
        }
      }
      {
        std::lock_guard<std::mutex> hold(lock_);
        std::copy(ends, ends + kReadBlocks, slot.ends);
        slot.hit = hit;
        slot.got = r.bytes;
        slot.piece = piece;
      }
      changed_.notify_all();
      if (window_ != nullptr) PostMessage(window_, QVM_FINDPROGRESS, 0, 0);
      if (r.bytes < want) return;  // the piece ends the reading ahead
    }
  }

  const HWND window_;
  const Pattern& pattern_;
  const LineEnds lineEnds_;
  const uint64_t from_;
  const uint64_t end_;
  const uint64_t floor_;
  const uint64_t pieces_;
  std::vector<int> files_;
  std::vector<Slot> slots_;
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t next_ = 0;  // the piece Next hands out next
  uint64_t done_ = 0;  // the pieces before it are done with: their slots may be read into
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The search over pieces of the document that follow one another, with the matcher the
// workers use: a hit may begin in the bytes kept from the piece before. Starts before from
// are not looked at.
class PieceSearch {
 public:
  PieceSearch(const Pattern& pattern, uint64_t from)
      : matcher_(pattern), n_(pattern.fixedLength()), from_(from) {}

  // The piece at file offset at; answers the offset of the first hit, or -1. inside: the
  // first hit wholly inside the piece where it was looked for already (kNoHit: none), else
  // null.
  int64_t Next(const uint8_t* bytes, size_t count, uint64_t at, const size_t* inside = nullptr) {
    if (at < from_) {
      if (at + count <= from_) return -1;
      const auto skip = static_cast<size_t>(from_ - at);
      bytes += skip;
      count -= skip;
      at = from_;
      if (inside != nullptr && *inside != kNoHit) {
        if (*inside < skip) return -1;  // cannot be: the reader skipped the same bytes
        scratch_ = *inside - skip;
        inside = &scratch_;
      }
    }
    size_t found = 0;
    if (!kept_.empty() && n_ > 1) {
      // Across the seam: the kept bytes and the piece's first n - 1.
      seam_.assign(kept_.begin(), kept_.end());
      seam_.insert(seam_.end(), bytes, bytes + std::min(count, n_ - 1));
      if (matcher_.FindFixed(seam_.data(), seam_.size(), false, &found) == MatchStatus::found) {
        return static_cast<int64_t>(keptAt_ + found);
      }
    }
    if (inside != nullptr) {
      if (*inside != kNoHit && *inside + n_ <= count) return static_cast<int64_t>(at + *inside);
    } else if (matcher_.FindFixed(bytes, count, false, &found) == MatchStatus::found) {
      return static_cast<int64_t>(at + found);
    }
    // The last n - 1 bytes seen wait for the next piece.
    const size_t keep = n_ > 0 ? n_ - 1 : 0;
    if (count >= keep) {
      kept_.assign(bytes + count - keep, bytes + count);
      keptAt_ = at + (count - keep);
    } else {
      if (kept_.empty()) keptAt_ = at;
      kept_.insert(kept_.end(), bytes, bytes + count);
      const size_t drop = kept_.size() > keep ? kept_.size() - keep : 0;
      kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(drop));
      keptAt_ += drop;
    }
    return -1;
  }

 private:
  Matcher matcher_;
  size_t n_;
  uint64_t from_;
  std::vector<uint8_t> kept_;
  std::vector<uint8_t> seam_;
  uint64_t keptAt_ = 0;
  size_t scratch_ = 0;
};

CountFindResult Found(Document& doc, const Pattern& pattern, uint64_t hit) {
  CountFindResult result;
  result.result.end = ScanEnd::found;
  result.result.match = Match{hit, static_cast<uint32_t>(pattern.fixedLength())};
  LineNumber line;
  const int64_t start = LineStartAt(doc, static_cast<int64_t>(hit));
  if (start >= 0 && LineOfStart(doc, start, &line)) result.line = line;
  return result;
}

}  // namespace

bool FindsWithTheCount(const Document& doc, const SearchState& search) {
  const FileWindow& w = doc.window;
  return search.searchForward == 1 && search.searchText[0] != '\0' && doc.fileLoaded == 1 &&
         w.rowScheme == RowScheme::lines && w.buffer != nullptr &&
         (w.countDone == 0 || w.countStopped == 1);
}

CountFindResult CountAndFind(HWND window, Document& doc, const Pattern& pattern, uint64_t from,
                             const CountedSearch& searchCounted) {
  const bool resumed = ResumeCount(doc);
  CountFindResult result;
  // What the count has passed was read before this Find: a long stretch is searched as any
  // Find is, by the workers; a short one (the first window) here.
  const uint64_t counted = doc.count.countedBytes;
  uint64_t floor = std::max(from, counted);
  if (from < counted && counted - from > kSearchedHere) {
    result.result = searchCounted(from, counted);
    if (result.result.end == ScanEnd::found) {
      return Found(doc, pattern, result.result.match.offset);
    }
    if (result.result.end != ScanEnd::none) {
      // The search was stopped (or could not go on): a count it went on with stops again.
      if (resumed) StopCount(doc);
      return result;
    }
  } else if (from < counted) {
    floor = from;
  }
  if (doc.window.countDone == 1 && floor >= counted) return result;  // counted whole: no hit
  PieceSearch pieces(pattern, floor);
  for (uint64_t at = floor; at < counted;) {
    const auto want = static_cast<size_t>(std::min<uint64_t>(kPiece, counted - at));
    const size_t got =
        ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(at)), doc.count.buffer.data(), want);
    if (got == 0) break;
    const int64_t hit = pieces.Next(doc.count.buffer.data(), got, at);
    if (hit >= 0) return Found(doc, pattern, static_cast<uint64_t>(hit));
    at += got;
  }
  if (doc.window.countDone == 1) return result;  // the whole document was counted: no hit
  if (window != nullptr) SendMessage(window, QVM_WAITCURSOR, 0, 0);
  std::vector<MSG> kept;
  uint64_t steps = 0;
  std::unique_ptr<ReadAhead> ahead =
      ReadAhead::Start(window, doc, pattern, doc.count.countedBytes, doc.window.documentSize,
                       std::max(floor, counted));
  for (bool more = true; more;) {
    const uint64_t before = doc.count.countedBytes;
    ReadAhead::Piece piece;
    int64_t hit = -1;
    if (ahead != nullptr && ahead->offset() == before && ahead->Next(&piece)) {
      more = CountReadBytes(doc, piece.bytes, piece.count, piece.ends);
      const uint64_t got = doc.count.countedBytes - before;
      if (got > 0) hit = pieces.Next(piece.bytes, static_cast<size_t>(got), before, &piece.hit);
    } else {
      ahead.reset();
      more = CountStep(doc, kReadBlocks);
      const uint64_t got = doc.count.countedBytes - before;
      if (got > 0) hit = pieces.Next(doc.count.buffer.data(), static_cast<size_t>(got), before);
    }
    if (hit >= 0) {
      result = Found(doc, pattern, static_cast<uint64_t>(hit));
      break;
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
  ahead.reset();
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
