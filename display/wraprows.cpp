// Wrapped rows of a text line: where each row starts, found by walking the line's bytes from
// its start or from the nearest checkpoint of a long line.
#include "display/wraprows.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "display/textcells.h"
#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"

namespace {

// A long line keeps a checkpoint every this many of its bytes, so that finding a row costs
// at most this much walking once the line has been walked past it.
constexpr int64_t kCheckpointBytes = int64_t{64} << 10;

int64_t NextTabStop(int64_t cell) {
  return (cell / 8 + 1) * 8;
}

// The line's bytes from a file offset on, a piece at a time: the window's bytes where it holds
// them, then the file's, up to the line's end.
class LineReader {
 public:
  LineReader(const WrapLine& line, int64_t offset)
      : doc_(line.bytes.document), ends_(LineEndsOf(line.set)) {
    const LineBytes& b = line.bytes;
    const int64_t skip = offset - line.start;
    at_ = offset;
    if (b.held != nullptr && skip >= 0 && skip < static_cast<int64_t>(b.heldLength)) {
      data_ = b.held + skip;
      size_ = b.heldLength - static_cast<size_t>(skip);
      final_ = !b.goesOn;
    } else {
      final_ = !b.goesOn || doc_ == nullptr;
    }
  }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  int64_t at() const { return at_; }
  bool final() const { return final_; }
  // The next piece after the current one, keeping its last `keep` bytes in front of it (a
  // character cut by the piece's end). False when the line has no more bytes.
  bool Next(size_t keep) {
    if (final_) return false;
    const int64_t from = at_ + static_cast<int64_t>(size_);
    if (keep > 0) std::memmove(buffer_, data_ + size_ - keep, keep);
    const size_t got = ReadDocumentBytes(*doc_, FileOffset(from), buffer_ + keep, kLineChunk);
    bool ended = got == 0;
    const size_t piece = got == 0 ? 0 : LinePiece(buffer_ + keep, got, &ended, from + keep, ends_);
    final_ = ended;
    at_ = from - static_cast<int64_t>(keep);
    data_ = buffer_;
    size_ = keep + piece;
    return true;
  }

 private:
  Document* doc_;
  LineEnds ends_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  int64_t at_ = 0;
  bool final_ = true;
  uint8_t buffer_[kLineChunk + 8];
};

// A walk over a line's characters from a character boundary.
class Walker {
 public:
  Walker(const WrapLine& line, const WrapRow& from, int64_t cells, bool filter)
      : reader_(line, from.offset),
        cell_(from.cell),
        cells_(cells),
        filter_(filter),
        set_(line.set) {}

  int64_t cell() const { return cell_; }
  int64_t offset() const { return reader_.at() + static_cast<int64_t>(i_); }

  // True while the line has a byte at the walk's place.
  bool More() {
    while (i_ >= reader_.size()) {
      if (!reader_.Next(0)) return false;
      i_ = 0;
    }
    return true;
  }

  // OEM: on to the character boundary at or before cell target (a tab that passes it stays
  // ahead). False when the line ends before target.
  bool AdvanceTo(int64_t target) {
    while (cell_ < target) {
      if (!More()) return false;
      const uint8_t* p = reader_.data() + i_;
      const size_t span =
          static_cast<size_t>(std::min<int64_t>(reader_.size() - i_, target - cell_));
      const auto* tab = filter_ ? static_cast<const uint8_t*>(std::memchr(p, '\t', span)) : nullptr;
      if (tab == nullptr) {
        i_ += span;
        cell_ += static_cast<int64_t>(span);
        continue;
      }
      const auto before = static_cast<size_t>(tab - p);
      i_ += before;
      cell_ += static_cast<int64_t>(before);
      const int64_t stop = NextTabStop(cell_);
      if (stop > target) return true;
      cell_ = stop;
      ++i_;
    }
    return true;
  }

  // OEM: on to the byte at file offset target (or the line's end).
  void AdvanceToOffset(int64_t target) {
    while (offset() < target && More()) {
      const uint8_t* p = reader_.data() + i_;
      const size_t span =
          static_cast<size_t>(std::min<int64_t>(reader_.size() - i_, target - offset()));
      const auto* tab = filter_ ? static_cast<const uint8_t*>(std::memchr(p, '\t', span)) : nullptr;
      if (tab == nullptr) {
        i_ += span;
        cell_ += static_cast<int64_t>(span);
        continue;
      }
      const auto before = static_cast<size_t>(tab - p);
      i_ += before + 1;
      cell_ = NextTabStop(cell_ + static_cast<int64_t>(before));
    }
  }

  // Outside OEM: the characters of the row that starts at cell first; *next is the next
  // row's first cell, the walk left at its boundary. False when the line ends in this row.
  bool StepRow(int64_t first, int64_t* next) {
    const int64_t end = first + cells_;
    for (;;) {
      if (set_ == CharacterSet::utf8 && cell_ < end && More()) {
        // A run of ASCII takes a cell a byte (but for the filter's tabs): walked at once.
        const size_t run = AsciiRun(static_cast<size_t>(end - cell_));
        if (run > 0) {
          i_ += run;
          cell_ += static_cast<int64_t>(run);
          continue;
        }
      }
      Unit u;
      if (!NextUnit(&u)) return false;
      if (u.tab) {
        const int64_t stop = NextTabStop(cell_);
        if (stop > end) {
          *next = end;
          return true;
        }
        cell_ = stop;
      } else if (u.cells > 0) {
        if (cell_ + u.cells > end && cell_ > first) {
          *next = cell_;
          return true;
        }
        cell_ += u.cells;
      }
      i_ += u.length;
    }
  }

  // UTF-8: whole rows of ASCII from the row that starts at first, the walk standing on its
  // first cell, passed at once: at most maxRows, each row's successor starting at an ASCII
  // byte the line has. Answers the rows passed.
  int64_t SkipAsciiRows(int64_t first, int64_t maxRows) {
    if (set_ != CharacterSet::utf8 || cell_ != first || maxRows <= 0 || !More()) return 0;
    const size_t left = reader_.size() - i_;
    const int64_t room = static_cast<int64_t>(left - 1) / cells_;
    const int64_t most = std::min(maxRows, room);
    if (most <= 0) return 0;
    const auto run = static_cast<int64_t>(AsciiRun(static_cast<size_t>(most * cells_)));
    // The byte after the rows must be ASCII too: a mark there would belong to the last row.
    int64_t rows = run / cells_;
    if (rows > 0 && rows * cells_ == run) --rows;
    i_ += static_cast<size_t>(rows * cells_);
    cell_ += rows * cells_;
    return rows;
  }

  // Outside OEM: on to the byte at file offset target (or the line's end).
  void StepToOffset(int64_t target) {
    Unit u;
    while (offset() < target && NextUnit(&u)) {
      cell_ = u.tab ? NextTabStop(cell_) : cell_ + u.cells;
      i_ += u.length;
    }
  }

 private:
  // Bytes below 0x80 from the walk's place on, at most limit, none of them a tab the filter
  // expands: eight at a time while a word holds no such byte.
  size_t AsciiRun(size_t limit) const {
    const uint8_t* p = reader_.data() + i_;
    size_t n = std::min(limit, reader_.size() - i_);
    if (filter_) {
      const auto* tab = static_cast<const uint8_t*>(std::memchr(p, '\t', n));
      if (tab != nullptr) n = static_cast<size_t>(tab - p);
    }
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t j = 0;
    while (j + 64 <= n) {
      uint64_t words[8];
      std::memcpy(words, p + j, sizeof words);
      const uint64_t any =
          words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7];
      if ((any & kHigh) != 0) break;
      j += 64;
    }
    while (j + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + j, 8);
      if ((word & kHigh) != 0) break;
      j += 8;
    }
    while (j < n && p[j] < 0x80) ++j;
    return j;
  }

  // The character at the walk's place: its bytes and cells, as the row's drawing counts them
  // (textcells.cpp).
  struct Unit {
    size_t length = 1;
    int cells = 1;
    bool tab = false;
  };
  bool NextUnit(Unit* u) {
    for (;;) {
      if (!More()) return false;
      const uint8_t* data = reader_.data();
      const size_t count = reader_.size();
      *u = Unit{};
      if (set_ == CharacterSet::utf8) {
        const uint8_t byte = data[i_];
        if (byte < 0x80) {
          u->tab = filter_ && byte == '\t';
          return true;
        }
        if (!reader_.final() && Utf8SequenceCut(data, i_, count)) {
          reader_.Next(count - i_);
          i_ = 0;
          continue;
        }
        const Utf8Character ch = Utf8CharacterAt(data, i_, count, cell_ == 0);
        u->length = ch.length;
        u->cells = ch.cells;
        return true;
      }
      const DecodedCharacter d = DecodeCharacter(set_, data + i_, count - i_);
      if (d.cut && !reader_.final()) {
        reader_.Next(count - i_);
        i_ = 0;
        continue;
      }
      u->length = d.length;
      const char32_t c = d.character;
      if (!d.valid || c < 0xA0) {
        u->tab = d.valid && filter_ && c == 0x09;
        return true;
      }
      u->cells = c < 0x300 ? 1 : GetCharCells(c);
      if (u->cells == 0 && cell_ == 0) u->cells = 1;
      return true;
    }
  }

  LineReader reader_;
  size_t i_ = 0;
  int64_t cell_;
  int64_t cells_;
  bool filter_;
  CharacterSet set_;
};

struct Layout {
  int64_t cells;
  bool filter;
  CharacterSet set;
  bool bytes() const { return set == CharacterSet::oem; }  // a cell a byte, but for tabs
};

Layout LayoutOf(const Document& doc, const View& view) {
  return Layout{WrapCells(view), view.wrap.filter, doc.characterSet};
}

// The checkpoints of a long line (one that goes on past the window), or null for a line the
// window holds whole: walking that from its start costs no more than a page.
WrappedLine* Checkpoints(View& view, const WrapLine& line, const Layout& layout) {
  if (!line.bytes.goesOn) return nullptr;
  WrapState& wrap = view.wrap;
  for (WrappedLine& kept : wrap.lines) {
    if (kept.start == line.start && kept.cells == layout.cells && kept.filter == layout.filter &&
        kept.set == layout.set) {
      return &kept;
    }
  }
  WrappedLine& slot = wrap.lines[wrap.next];
  wrap.next = (wrap.next + 1) % static_cast<int>(std::size(wrap.lines));
  slot = WrappedLine{};
  slot.start = line.start;
  slot.cells = layout.cells;
  slot.filter = layout.filter;
  slot.set = layout.set;
  return &slot;
}

// The checkpoint nearest before row (or row 0).
WrapRow NearestBefore(const WrappedLine* kept, const WrapLine& line, int64_t row) {
  WrapRow best = FirstWrapRow(line);
  if (kept == nullptr) return best;
  auto it = std::upper_bound(kept->points.begin(), kept->points.end(), row,
                             [](int64_t r, const WrapRow& p) { return r < p.row; });
  if (it != kept->points.begin()) best = *std::prev(it);
  if (kept->recent.row > best.row && kept->recent.row <= row) best = kept->recent;
  return best;
}

// The checkpoint nearest before the byte at offset.
WrapRow NearestBeforeOffset(const WrappedLine* kept, const WrapLine& line, int64_t offset) {
  WrapRow best = FirstWrapRow(line);
  if (kept == nullptr) return best;
  for (const WrapRow& p : kept->points) {
    if (p.offset > offset) break;
    best = p;
  }
  return best;
}

void NoteCheckpoint(WrappedLine* kept, const WrapRow& at) {
  if (kept == nullptr) return;
  kept->recent = at;
  if (!kept->points.empty()) {
    const WrapRow& last = kept->points.back();
    if (at.row <= last.row || at.offset - last.offset < kCheckpointBytes) return;
  }
  kept->points.push_back(at);
}

bool RowsKnown(const Document& doc, const WrappedLine* kept) {
  return kept != nullptr && kept->rows > 0 && kept->rowsAtSize == doc.window.documentSize;
}

// From `from` on to row `row` (or the line's last row): *at is where the walk stopped, and
// the answer whether it is row `row`. A walk that reached the line's end notes its rows.
bool WalkToRow(const Document& doc, const WrapLine& line, const Layout& layout, WrappedLine* kept,
               WrapRow from, int64_t row, WrapRow* at);

// The same with a walk that stands at `from` and goes on from where it stops.
bool WalkOn(Walker& walk, const Document& doc, const WrapLine& line, const Layout& layout,
            WrappedLine* kept, WrapRow from, int64_t row, WrapRow* at) {
  WrapRow here = from;
  if (layout.bytes()) {
    // Rows of the OEM set hold the same number of cells each: row r starts at r × cells.
    // Walked in steps of about kCheckpointBytes, noting a checkpoint after each.
    const int64_t step = std::max<int64_t>(1, kCheckpointBytes / layout.cells);
    while (here.row < row) {
      const int64_t next = std::min(row, here.row + step);
      const int64_t target = next * layout.cells;
      const bool reached = walk.AdvanceTo(target);
      if (!reached || (walk.cell() == target && !walk.More())) {
        // The line ends before row `next`: its last row is the one its last cell is in.
        const int64_t width = walk.cell();
        const int64_t rows = width <= 0 ? 1 : (width + layout.cells - 1) / layout.cells;
        if (kept != nullptr) {
          kept->rows = rows;
          kept->rowsAtSize = doc.window.documentSize;
        }
        if (rows - 1 <= here.row) {
          *at = here;
          return false;
        }
        // Walk again to the last row from where this walk began.
        WalkToRow(doc, line, layout, kept, here, rows - 1, at);
        return false;
      }
      here = WrapRow{next, target, walk.offset(), walk.cell()};
      NoteCheckpoint(kept, here);
    }
    *at = here;
    return true;
  }
  const int64_t skipStep = std::max<int64_t>(1, kCheckpointBytes / layout.cells);
  while (here.row < row) {
    if (const int64_t skipped =
            walk.SkipAsciiRows(here.first, std::min(row - here.row, skipStep))) {
      here = WrapRow{here.row + skipped, here.first + skipped * layout.cells, walk.offset(),
                     walk.cell()};
      NoteCheckpoint(kept, here);
      continue;
    }
    int64_t next = 0;
    if (!walk.StepRow(here.first, &next)) {
      if (kept != nullptr) {
        kept->rows = here.row + 1;
        kept->rowsAtSize = doc.window.documentSize;
      }
      *at = here;
      return false;
    }
    here = WrapRow{here.row + 1, next, walk.offset(), walk.cell()};
    NoteCheckpoint(kept, here);
  }
  *at = here;
  return true;
}

bool WalkToRow(const Document& doc, const WrapLine& line, const Layout& layout, WrappedLine* kept,
               WrapRow from, int64_t row, WrapRow* at) {
  Walker walk(line, from, layout.cells, layout.filter);
  return WalkOn(walk, doc, line, layout, kept, from, row, at);
}

}  // namespace

struct WrapRowCursor::Walk {
  Walk(const WrapLine& line, const WrapRow& from, const Layout& rows)
      : walker(line, from, rows.cells, rows.filter), layout(rows) {}
  Walker walker;
  Layout layout;
};

WrapRowCursor::WrapRowCursor(Document& doc, View& view, const WrapLine& line, const WrapRow& from)
    : doc_(doc), line_(line), row_(from) {
  const Layout layout = LayoutOf(doc, view);
  kept_ = Checkpoints(view, line, layout);
  walk_ = std::make_unique<Walk>(line, from, layout);
}

WrapRowCursor::~WrapRowCursor() = default;

bool WrapRowCursor::Next() {
  WrapRow next;
  if (!WalkOn(walk_->walker, doc_, line_, walk_->layout, kept_, row_, row_.row + 1, &next)) {
    return false;
  }
  row_ = next;
  return true;
}

bool WrapsRows(const Document& doc, const View& view) {
  // A filtered view keeps its lines whole, each beside its number.
  return view.wrapLines == 1 && view.hexDisplay == 0 && doc.lineBreakText == 1 &&
         doc.window.rowScheme == RowScheme::lines && view.shownLines == nullptr;
}

int64_t WrapCells(const View& view) {
  const int64_t columns = view.charWidth > 0 ? view.clientWidth / view.charWidth : 0;
  return std::max<int64_t>(columns - 1, 2);
}

WrapLine WrapLineAt(Document& doc, View& view, LineNumber line) {
  // From the line's first byte: a line that began before the window is not cut.
  PositionWindow(doc, line);
  int32_t length = 0;
  const uint8_t* address =
      FetchLine(doc, line, &length, doc.window.scrollDirection, view.pageLines);
  WrapLine w;
  w.bytes = TextLineBytes(doc, address, length);
  if (address != nullptr) {
    w.start = static_cast<int64_t>(doc.window.bufferFileOffset) + (address - doc.window.buffer);
  }
  w.contentStart = w.start;
  w.set = doc.characterSet;
  if (line == LineNumber(0) && address != nullptr) {
    w.contentStart +=
        static_cast<int64_t>(ByteOrderMarkBytes(doc.characterSet, address, w.bytes.heldLength));
  }
  return w;
}

LineBytes WrapRowBytes(const WrapLine& line, const WrapRow& row) {
  LineBytes b = line.bytes;
  const int64_t skip = row.offset - line.start;
  if (b.held != nullptr && skip < static_cast<int64_t>(b.heldLength)) {
    b.held += skip;
    b.heldLength -= static_cast<size_t>(skip);
  } else {
    b.held = nullptr;
    b.heldLength = 0;
    b.next = row.offset;
  }
  b.cell = row.cell;
  return b;
}

WrapRow FirstWrapRow(const WrapLine& line) {
  return WrapRow{0, 0, line.contentStart, 0};
}

bool WrapRowStart(Document& doc, View& view, const WrapLine& line, int64_t row, WrapRow* out) {
  if (row < 0) return false;
  const Layout layout = LayoutOf(doc, view);
  WrappedLine* kept = Checkpoints(view, line, layout);
  if (RowsKnown(doc, kept) && row >= kept->rows) return false;
  WrapRow at;
  if (!WalkToRow(doc, line, layout, kept, NearestBefore(kept, line, row), row, &at)) return false;
  *out = at;
  return true;
}

bool NextWrapRow(Document& doc, View& view, const WrapLine& line, WrapRow* at) {
  const Layout layout = LayoutOf(doc, view);
  WrappedLine* kept = line.bytes.goesOn ? Checkpoints(view, line, layout) : nullptr;
  WrapRow next;
  if (!WalkToRow(doc, line, layout, kept, *at, at->row + 1, &next)) return false;
  *at = next;
  return true;
}

int64_t WrapRowCount(Document& doc, View& view, const WrapLine& line) {
  const Layout layout = LayoutOf(doc, view);
  WrappedLine* kept = Checkpoints(view, line, layout);
  if (RowsKnown(doc, kept)) return kept->rows;
  const WrapRow from =
      kept != nullptr && !kept->points.empty() ? kept->points.back() : FirstWrapRow(line);
  WrapRow at;
  WalkToRow(doc, line, layout, kept, from, INT64_MAX / 2, &at);
  return at.row + 1;
}

int64_t WrapRowOfOffset(Document& doc, View& view, const WrapLine& line, int64_t offset) {
  const Layout layout = LayoutOf(doc, view);
  WrappedLine* kept = Checkpoints(view, line, layout);
  const WrapRow from = NearestBeforeOffset(kept, line, offset);
  Walker walk(line, from, layout.cells, layout.filter);
  if (layout.bytes()) {
    walk.AdvanceToOffset(offset);
    const int64_t row = walk.cell() / layout.cells;
    WrapRow at;
    if (WrapRowStart(doc, view, line, row, &at)) return row;
    return WrapRowCount(doc, view, line) - 1;
  }
  // Row by row until the next row starts past the byte.
  WrapRow here = from;
  for (;;) {
    int64_t next = 0;
    if (!walk.StepRow(here.first, &next)) return here.row;
    const int64_t nextOffset = walk.offset();
    if (nextOffset > offset || (nextOffset == offset && walk.cell() < next)) return here.row;
    here = WrapRow{here.row + 1, next, nextOffset, walk.cell()};
    NoteCheckpoint(kept, here);
  }
}

std::vector<size_t> WrapRowStarts(const uint8_t* bytes, size_t count, CharacterSet set,
                                  int64_t cells, bool skipBom) {
  WrapLine line;
  line.bytes.held = bytes;
  line.bytes.heldLength = count;
  line.set = set;
  line.contentStart =
      skipBom && bytes != nullptr ? static_cast<int64_t>(ByteOrderMarkBytes(set, bytes, count)) : 0;
  std::vector<size_t> starts = {0};
  if (bytes == nullptr || count == 0) return starts;
  cells = std::max<int64_t>(cells, 1);
  if (set == CharacterSet::oem) {
    for (size_t at = static_cast<size_t>(cells); at < count; at += static_cast<size_t>(cells)) {
      starts.push_back(at);
    }
    return starts;
  }
  Walker walk(line, FirstWrapRow(line), cells, false);
  int64_t first = 0;
  int64_t next = 0;
  while (walk.StepRow(first, &next)) {
    starts.push_back(static_cast<size_t>(walk.offset()));
    first = next;
  }
  return starts;
}

void ForgetWrappedLines(View& view) {
  for (WrappedLine& line : view.wrap.lines) line = WrappedLine{};
  view.wrap.next = 0;
  view.wrap.topOffset = -1;
}
