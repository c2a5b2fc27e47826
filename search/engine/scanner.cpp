// The block scanner: the buffer it reads into, the overlap that keeps a match across a buffer
// edge, and the line bounds of expressions.
#include "search/engine/scanner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fileaccess/scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define QV_SCAN_X86 1
#endif

namespace {

#if QV_SCAN_X86
// The LFs of a stretch of under 8 KB ending at b + to, with to >= 32: byte lanes that cannot
// overflow in so few vectors (two of them, at most 128 each), and the last piece read as the vector
// that ends at to, with the bytes before at left out.
__attribute__((target("avx2"))) size_t ShortLineFeedsAvx2(const uint8_t* b, size_t at, size_t to) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const auto* v = reinterpret_cast<const __m256i*>(b + at);
  __m256i lanes = _mm256_setzero_si256(), more = _mm256_setzero_si256();
  for (; to - at >= 128; at += 128, v += 4) {
    lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(v), lf));
    more = _mm256_sub_epi8(more, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 1), lf));
    lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 2), lf));
    more = _mm256_sub_epi8(more, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 3), lf));
  }
  for (; to - at >= 32; at += 32, ++v) {
    lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(v), lf));
  }
  lanes = _mm256_add_epi8(lanes, more);
  const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
  size_t total = static_cast<size_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<size_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<size_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<size_t>(_mm256_extract_epi64(sums, 3));
  if (at < to) {
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + to - 32));
    const auto bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(last, lf)));
    total += static_cast<size_t>(__builtin_popcount(bits >> (32 - (to - at))));
  }
  return total;
}
#endif

// The LFs in [at, to) of b: the stretch between two of a filter's matching lines, most often
// short, where the count's own routine spends more on its edges than on its bytes.
size_t LineFeedsBetween(const uint8_t* b, size_t at, size_t to) {
#if QV_SCAN_X86
  if (to >= 32 && to - at < 8192 && to > at && ScanLevelInUse() >= ScanLevel::avx2) {
    return ShortLineFeedsAvx2(b, at, to);
  }
#endif
  return CountLineFeeds(b + at, to - at);
}

}  // namespace

ScanFileSource::ScanFileSource(int fd) : fd_(fd >= 0 ? ::dup(fd) : -1) {}

ScanFileSource::~ScanFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t ScanFileSource::Read(uint64_t offset, uint8_t* dest, size_t count) {
  if (fd_ < 0) return -EBADF;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, dest + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t ScanMemorySource::Read(uint64_t offset, uint8_t* dest, size_t count) {
  if (offset >= size_) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  std::memcpy(dest, bytes_ + offset, n);
  return static_cast<int64_t>(n);
}

BlockScanner::BlockScanner(const Pattern& pattern, ScanSource& source, uint64_t documentSize,
                           const std::atomic<bool>* stop, size_t bufferSize, size_t longestLine)
    : matcher_(pattern),
      source_(source),
      size_(documentSize),
      stop_(stop),
      // Room for the overlap of the longest needle and something past it.
      buffer_(std::max(bufferSize, pattern.fixedLength() * 2 + 16)),
      longestLine_(std::max(longestLine, buffer_.size())) {}

int64_t BlockScanner::Fill(uint64_t offset, size_t count) {
  matcher_.NewStretch();
  return source_.Read(offset, buffer_.data(), count);
}

int64_t BlockScanner::LineStartOf(uint64_t offset, int* error) {
  uint64_t end = std::min(offset, size_);
  while (end > 0) {
    const uint64_t from = end > buffer_.size() ? end - buffer_.size() : 0;
    const int64_t got = Fill(from, static_cast<size_t>(end - from));
    if (got < 0) {
      *error = static_cast<int>(-got);
      return -1;
    }
    const void* lf = got > 0 ? memrchr(buffer_.data(), '\n', static_cast<size_t>(got)) : nullptr;
    if (lf != nullptr) {
      return static_cast<int64_t>(from) + (static_cast<const uint8_t*>(lf) - buffer_.data()) + 1;
    }
    end = from;
  }
  return 0;
}

ScanResult BlockScanner::FixedFirst(uint64_t from, uint64_t to) {
  const size_t n = matcher_.pattern().fixedLength();
  uint64_t pos = from;
  while (pos < to && pos + n <= size_) {
    if (Stopped()) return {ScanEnd::stopped, {}, 0};
    // The starts [pos, to) need their n bytes.
    const uint64_t end = std::min<uint64_t>({size_, to + n - 1, pos + buffer_.size()});
    const int64_t got = Fill(pos, static_cast<size_t>(end - pos));
    if (got < 0) return {ScanEnd::readError, {}, static_cast<int>(-got)};
    size_t at = 0;
    if (matcher_.FindFixed(buffer_.data(), static_cast<size_t>(got), false, &at) ==
        MatchStatus::found) {
      if (pos + at >= to) break;
      return {ScanEnd::found, {pos + at, static_cast<uint32_t>(n)}, 0};
    }
    if (static_cast<uint64_t>(got) < end - pos) break;  // the file ended early
    if (end >= std::min<uint64_t>(size_, to + n - 1)) break;
    pos = end - (n - 1);
  }
  return {ScanEnd::none, {}, 0};
}

ScanResult BlockScanner::FixedLast(uint64_t from, uint64_t to) {
  const size_t n = matcher_.pattern().fixedLength();
  if (from >= to || from + n > size_) return {ScanEnd::none, {}, 0};
  uint64_t end = std::min<uint64_t>(size_, to + n - 1);
  for (;;) {
    if (Stopped()) return {ScanEnd::stopped, {}, 0};
    const uint64_t start = end - from > buffer_.size() ? end - buffer_.size() : from;
    const int64_t got = Fill(start, static_cast<size_t>(end - start));
    if (got < 0) return {ScanEnd::readError, {}, static_cast<int>(-got)};
    size_t at = 0;
    if (matcher_.FindFixed(buffer_.data(), static_cast<size_t>(got), true, &at) ==
        MatchStatus::found) {
      return {ScanEnd::found, {start + at, static_cast<uint32_t>(n)}, 0};
    }
    if (start == from) break;
    end = start + n - 1;
  }
  return {ScanEnd::none, {}, 0};
}

ScanResult BlockScanner::Lines(uint64_t pos, uint64_t searchFrom, uint64_t to, bool nonOverlapping,
                               const std::function<bool(const Match&)>& onMatch) {
  const size_t usual = buffer_.size();
  const bool utf8 = matcher_.pattern().utf8();
  bool atStart = true;
  uint64_t resume = std::max(pos, searchFrom);
  // A line longer than the buffer makes it grow, up to kLongestLine; it is back to its usual
  // size once the scan ends.
  struct Shrink {
    ScanBuffer& buffer;
    size_t usual;
    ~Shrink() { buffer.Resize(usual); }
  } shrink{buffer_, usual};
  while (pos < size_ && pos < to) {
    if (Stopped()) return {ScanEnd::stopped, {}, 0};
    const size_t cap = buffer_.size();
    // A line longer than kLongestLine is searched in pieces that overlap by this much: a
    // match of up to this length is found wherever it lies.
    const size_t overlap = cap / 4;
    const int64_t read = Fill(pos, static_cast<size_t>(std::min<uint64_t>(cap, size_ - pos)));
    if (read < 0) return {ScanEnd::readError, {}, static_cast<int>(-read)};
    if (read == 0) break;
    const size_t got = static_cast<size_t>(read);
    const uint8_t* b = buffer_.data();
    const void* lf = memrchr(b, '\n', got);
    if (lf == nullptr && pos + got < size_ && got == cap && cap < longestLine_) {
      buffer_.Resize(std::min(cap * 2, longestLine_));
      continue;
    }
    size_t count = got;   // the bytes searched: whole lines, without the last LF
    size_t accept = got;  // matches starting before this are this piece's
    bool atEnd = true;
    uint64_t next = pos + got;
    bool nextAtStart = true;
    if (lf != nullptr) {
      count = static_cast<size_t>(static_cast<const uint8_t*>(lf) - b);
      accept = count + 1;
      next = pos + count + 1;
    } else if (pos + got < size_ && got > overlap) {
      atEnd = false;
      accept = got - overlap;
      next = pos + accept;
      nextAtStart = false;
    } else {
      accept = got + 1;
    }
    size_t at = resume > pos ? static_cast<size_t>(resume - pos) : 0;
    while (at <= count) {
      size_t s = 0, e = 0;
      const MatchStatus r = matcher_.FindInLines(b, count, at, atStart, atEnd, &s, &e);
      if (r == MatchStatus::tooCostly) return {ScanEnd::tooCostly, {}, 0};
      if (r == MatchStatus::none || s >= accept) break;
      const Match m{pos + s, static_cast<uint32_t>(e - s)};
      if (m.offset >= to) return {ScanEnd::none, {}, 0};
      if (!onMatch(m)) return {ScanEnd::found, m, 0};
      // The next search: after this match, or (overlapping) after its first character; an
      // empty match moves on by one character.
      if (nonOverlapping && e > s) {
        at = e;
      } else {
        at = s + 1;
        while (utf8 && at < count && (b[at] & 0xC0) == 0x80) ++at;
      }
      resume = pos + at;
    }
    pos = next;
    atStart = nextAtStart;
  }
  return {ScanEnd::none, {}, 0};
}

ScanResult BlockScanner::First(uint64_t from, uint64_t to) {
  if (matcher_.pattern().kind() != PatternKind::regex) return FixedFirst(from, to);
  int error = 0;
  const int64_t lineStart = LineStartOf(from, &error);
  if (lineStart < 0) return {ScanEnd::readError, {}, error};
  return Lines(static_cast<uint64_t>(lineStart), from, to, true,
               [](const Match&) { return false; });
}

ScanResult BlockScanner::Each(uint64_t from, uint64_t to,
                              const std::function<bool(const Match&)>& onMatch) {
  if (matcher_.pattern().kind() != PatternKind::regex) {
    for (uint64_t pos = from;;) {
      const ScanResult r = FixedFirst(pos, to);
      if (r.end != ScanEnd::found) return r;
      if (!onMatch(r.match)) return r;
      pos = r.match.offset + std::max<uint32_t>(r.match.length, 1);
    }
  }
  int error = 0;
  const int64_t lineStart = LineStartOf(from, &error);
  if (lineStart < 0) return {ScanEnd::readError, {}, error};
  return Lines(static_cast<uint64_t>(lineStart), static_cast<uint64_t>(lineStart), to, true,
               [&](const Match& m) { return m.offset < from || onMatch(m); });
}

ScanResult BlockScanner::Last(uint64_t from, uint64_t to) {
  if (matcher_.pattern().kind() != PatternKind::regex) return FixedLast(from, to);
  bool any = false;
  Match last;
  const ScanResult r = Each(from, to, [&](const Match& m) {
    last = m;
    any = true;
    return true;
  });
  if (r.end != ScanEnd::none) return r;
  if (!any) return r;
  return {ScanEnd::found, last, 0};
}

ScanResult BlockScanner::MatchingLines(uint64_t from, uint64_t to,
                                       const std::function<void(uint64_t)>& onLine,
                                       uint64_t* lines) {
  *lines = 0;
  to = std::min(to, size_);
  const bool regex = matcher_.pattern().kind() == PatternKind::regex;
  const size_t n = regex ? 1 : matcher_.pattern().fixedLength();
  // The first line starting at or after from.
  uint64_t pos = 0;
  if (from > 0) {
    for (pos = from - 1;;) {
      if (pos >= size_) return {ScanEnd::none, {}, 0};
      const int64_t got =
          Fill(pos, static_cast<size_t>(std::min<uint64_t>(buffer_.size(), size_ - pos)));
      if (got < 0) return {ScanEnd::readError, {}, static_cast<int>(-got)};
      if (got == 0) return {ScanEnd::none, {}, 0};
      const void* lf = std::memchr(buffer_.data(), '\n', static_cast<size_t>(got));
      if (lf != nullptr) {
        pos += static_cast<uint64_t>(static_cast<const uint8_t*>(lf) - buffer_.data()) + 1;
        break;
      }
      pos += static_cast<uint64_t>(got);
    }
  }
  const size_t usual = buffer_.size();
  struct Shrink {
    ScanBuffer& buffer;
    size_t usual;
    ~Shrink() { buffer.Resize(usual); }
  } shrink{buffer_, usual};
  uint64_t counted = 0;  // lines before pos
  while (pos < to) {
    if (Stopped()) return {ScanEnd::stopped, {}, 0};
    const size_t cap = buffer_.size();
    const int64_t read = Fill(pos, static_cast<size_t>(std::min<uint64_t>(cap, size_ - pos)));
    if (read < 0) return {ScanEnd::readError, {}, static_cast<int>(-read)};
    if (read == 0) break;
    const size_t got = static_cast<size_t>(read);
    const uint8_t* b = buffer_.data();
    const bool atEnd = pos + got >= size_;
    // The region: whole lines, each with its LF, and room after the last for a match that
    // starts on it and runs on. last: the region's last byte.
    const size_t room = atEnd ? got : (got > n - 1 ? got - (n - 1) : 0);
    const void* lf = room > 0 ? memrchr(b, '\n', room) : nullptr;
    size_t last = 0;
    bool ended = true;  // the region's last line ends with an LF
    if (lf != nullptr) {
      last = static_cast<size_t>(static_cast<const uint8_t*>(lf) - b);
    } else if (atEnd) {
      last = got - 1;
      ended = false;
    } else if (cap < longestLine_) {
      buffer_.Resize(std::min(cap * 2, longestLine_));
      continue;
    } else {
      // One line longer than any buffer: find its end, then ask whether a match starts in it.
      uint64_t end = pos + got;
      for (;;) {
        const int64_t more =
            end < size_ ? Fill(end, static_cast<size_t>(std::min<uint64_t>(cap, size_ - end))) : 0;
        if (more < 0) return {ScanEnd::readError, {}, static_cast<int>(-more)};
        const void* at =
            more > 0 ? std::memchr(buffer_.data(), '\n', static_cast<size_t>(more)) : nullptr;
        if (at != nullptr) {
          end += static_cast<uint64_t>(static_cast<const uint8_t*>(at) - buffer_.data());
          break;
        }
        end += static_cast<uint64_t>(more);
        if (more == 0) break;
      }
      const ScanResult r = First(pos, std::min<uint64_t>(end + 1, size_));
      if (r.end == ScanEnd::found) {
        onLine(counted);
      } else if (r.end != ScanEnd::none) {
        return r;
      }
      ++counted;
      pos = end + 1;
      continue;
    }
    // Only lines starting before to: the region ends with the line that holds to - 1.
    if (pos + last >= to) {
      const size_t from0 = static_cast<size_t>(to - 1 - pos);
      const void* cut = std::memchr(b + from0, '\n', last + 1 - from0);
      if (cut != nullptr) {
        last = static_cast<size_t>(static_cast<const uint8_t*>(cut) - b);
        ended = true;
      }
    }
    const size_t lineBytes = ended ? last : last + 1;  // the region without its last LF
    size_t cursor = 0;                                 // lines before cursor are in counted
    size_t at = 0;
    while (at <= last) {
      size_t s = 0, e = 0;
      MatchStatus r;
      if (regex) {
        r = matcher_.FindInLines(b, lineBytes, at, true, true, &s, &e);
        if (r == MatchStatus::found && s > lineBytes) r = MatchStatus::none;
      } else {
        size_t k = 0;
        const size_t span = std::min(got, last + n) - at;
        r = matcher_.FindFixed(b + at, span, false, &k);
        s = at + k;
        if (r == MatchStatus::found && s > last) r = MatchStatus::none;
      }
      if (r == MatchStatus::tooCostly) return {ScanEnd::tooCostly, {}, 0};
      if (r != MatchStatus::found) break;
      const void* start = s == 0 ? nullptr : memrchr(b, '\n', s);
      const size_t ls =
          start == nullptr ? 0 : static_cast<size_t>(static_cast<const uint8_t*>(start) - b) + 1;
      counted += LineFeedsBetween(b, cursor, ls);
      cursor = ls;
      onLine(counted);
      const void* stop = std::memchr(b + s, '\n', last + 1 - s);
      if (stop == nullptr) break;  // the unended last line
      at = static_cast<size_t>(static_cast<const uint8_t*>(stop) - b) + 1;
    }
    counted += CountLineFeeds(b + cursor, last + 1 - cursor) + (ended ? 0 : 1);
    pos += last + 1;
  }
  *lines = counted;
  return {ScanEnd::none, {}, 0};
}
