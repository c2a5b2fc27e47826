// The private profile: a reader and a writer of its text form ("[section]" lines and
// "key=value" lines). Sections and keys match without regard to case. A write changes one
// line (or adds one or two) and keeps every other byte of the file; it builds the new file
// beside the old one and renames it into place, so a crash leaves the old file or the new one.
//
// The file is streamed line by line with a bounded head per line, so a huge or binary profile
// costs no more memory than a small one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace platform::detail {
// Called after the new profile has been written and synced, before it replaces the old one;
// answering false abandons the write. Tests use it to stop between the steps.
using ProfileWriteHook = bool (*)(const char* temporaryPath, const char* profilePath);
ProfileWriteHook SetProfileWriteHook(ProfileWriteHook hook);
}  // namespace platform::detail

namespace {

platform::detail::ProfileWriteHook writeHook = nullptr;

// Only this much of a line is looked at; the rest of a longer line is copied or skipped unread.
constexpr size_t kHeadMax = 65536;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Buffered reading of an open descriptor.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}
  // Next byte, or -1 at the end (a failed read ends the file).
  int Get() {
    if (pos_ == len_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  // A read failed: what was read is not the whole file.
  bool Failed() const { return failed_; }
  // Hands over the rest of the current line (through its LF) to sink, chunk by chunk.
  template <typename Sink>
  bool PassRestOfLine(Sink&& sink) {
    for (;;) {
      if (pos_ == len_ && !Fill()) return true;
      const char* start = buffer_ + pos_;
      const void* lf = std::memchr(start, '\n', len_ - pos_);
      const size_t n = lf != nullptr ? static_cast<const char*>(lf) - start + 1 : len_ - pos_;
      pos_ += n;
      if (!sink(start, n)) return false;
      if (lf != nullptr) return true;
    }
  }

 private:
  bool Fill() {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed_ = true;
      if (got <= 0) return false;
      pos_ = 0;
      len_ = static_cast<size_t>(got);
      return true;
    }
  }
  int fd_;
  bool failed_ = false;
  char buffer_[65536];
  size_t pos_ = 0, len_ = 0;
};

// One line as the scanner sees it: its first bytes (terminator included when it is within
// them) and whether more of the line follows unread.
struct Line {
  std::string head;
  bool cut = false;
  bool Ended() const { return !head.empty() && head.back() == '\n'; }
  bool Blank() const {
    std::string_view text = head;
    if (Ended()) text.remove_suffix(1);
    return Trim(text).empty();
  }
  bool EndsCrLf() const {
    return head.size() >= 2 && head.compare(head.size() - 2, 2, "\r\n") == 0;
  }
};

// Reads the next line's head; false at the end of the file.
bool NextLine(Reader& reader, Line* line) {
  line->head.clear();
  line->cut = false;
  int c;
  while ((c = reader.Get()) >= 0) {
    line->head.push_back(static_cast<char>(c));
    if (c == '\n') return true;
    if (line->head.size() == kHeadMax) {
      line->cut = true;
      return true;
    }
  }
  return !line->head.empty();
}

enum class LineKind { Other, Section, Entry };

struct Parsed {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // entries: the stored text
  size_t valueStart = 0;   // entries: offset of the byte after '='
};

Parsed Parse(std::string_view head) {
  Parsed parsed;
  if (!head.empty() && head.back() == '\n') head.remove_suffix(1);
  std::string_view text = Trim(head);
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    // Only a bracketed name starts a section; a line that never closes it is no line of ours.
    text.remove_prefix(1);
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = LineKind::Section;
    parsed.name = Trim(text.substr(0, close));
    return parsed;
  }
  const size_t equals = head.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = LineKind::Entry;
  parsed.name = Trim(head.substr(0, equals));
  parsed.valueStart = equals + 1;
  std::string_view value = Trim(head.substr(equals + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  parsed.value = value;
  return parsed;
}

// Opens an existing profile for reading: regular files only (a FIFO must not block us).
int OpenProfile(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Finds the stored text of section/key; false when the file, the section or the key is missing.
bool Lookup(const char* section, const char* key, const char* profile, std::string* value) {
  if (section == nullptr || key == nullptr || profile == nullptr) return false;
  const int fd = OpenProfile(profile);
  if (fd < 0) return false;
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  bool inSection = false, found = false;
  Reader reader(fd);
  Line line;
  while (!found && NextLine(reader, &line)) {
    const Parsed parsed = Parse(line.head);
    if (parsed.kind == LineKind::Section) {
      inSection = SameName(parsed.name, wantSection);
    } else if (parsed.kind == LineKind::Entry && inSection && SameName(parsed.name, wantKey)) {
      value->assign(parsed.value);
      found = true;
    }
    if (line.cut) reader.PassRestOfLine([](const char*, size_t) { return true; });
  }
  ::close(fd);
  return found;
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The value as written: quoted when reading it back would otherwise strip blanks or quotes.
std::string StoredForm(std::string_view value) {
  const bool quote =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// Copies the old profile (fd, or none when -1) to out with the entry written; false on any
// failure to read or write.
bool CopyWithEntry(int fd, int out, std::string_view section, std::string_view key,
                   const std::string& stored) {
  std::string pending;  // lines held back: blank lines after a section's last entry
  std::string eol;      // the file's line end, from its first ended line
  bool inSection = false, sectionSeen = false, done = false, lastEnded = true;
  bool lastCr = false;  // the last line copied ends in a CR without its LF
  bool failed = false;
  auto put = [&](std::string_view bytes) {
    if (!failed && !WriteAll(out, bytes.data(), bytes.size())) failed = true;
    return !failed;
  };
  auto newEntry = [&]() { return std::string(key) + "=" + stored; };

  if (fd >= 0) {
    Reader reader(fd);
    Line line;
    while (!failed && NextLine(reader, &line)) {
      if (eol.empty() && line.Ended()) eol = line.EndsCrLf() ? "\r\n" : "\n";
      const Parsed parsed = Parse(line.head);
      if (!done && inSection && parsed.kind == LineKind::Section) {
        // Leaving the matching section without the key: it goes after the section's last entry.
        const std::string end = eol.empty() ? "\n" : eol;
        if (!lastEnded) put(lastCr ? "\n" : end);
        put(newEntry() + end);
        done = true;
      }
      if (!done && inSection && parsed.kind == LineKind::Entry && SameName(parsed.name, key)) {
        // Replace the value; the key as spelt in the file and the line's own end stay.
        std::string_view ending;
        if (!line.cut) {
          const std::string_view head = line.head;
          ending = line.EndsCrLf() ? head.substr(head.size() - 2)
                   : line.Ended()  ? head.substr(head.size() - 1)
                                   : std::string_view();
        }
        put(pending);
        pending.clear();
        size_t keep = parsed.valueStart;  // through '=' and the blanks after it
        while (keep < line.head.size() && IsBlank(line.head[keep])) ++keep;
        put(std::string_view(line.head).substr(0, keep));
        put(stored);
        if (line.cut) {
          // The old value's tail is dropped; its line end is kept.
          std::string tail;  // the last two bytes of the line
          if (!reader.PassRestOfLine([&](const char* bytes, size_t n) {
                tail.append(bytes, n);
                if (tail.size() > 2) tail.erase(0, tail.size() - 2);
                return true;
              })) {
            return false;
          }
          if (tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "\r\n") == 0) {
            put("\r\n");
          } else if (!tail.empty() && tail.back() == '\n') {
            put("\n");
          }
        } else {
          put(ending);
        }
        done = true;
        continue;
      }
      if (parsed.kind == LineKind::Section) {
        inSection = !sectionSeen && SameName(parsed.name, section);
        sectionSeen = sectionSeen || inSection;
      }
      // Blank lines of the matching section are held back, so a new entry goes before them.
      const bool hold =
          !done && inSection && parsed.kind == LineKind::Other && !line.cut && line.Blank();
      if (hold) {
        pending += line.head;
      } else {
        put(pending);
        pending.clear();
        put(line.head);
        lastEnded = line.Ended();
        lastCr = !line.head.empty() && line.head.back() == '\r';
        if (line.cut && !reader.PassRestOfLine([&](const char* bytes, size_t n) {
              lastEnded = bytes[n - 1] == '\n';
              lastCr = bytes[n - 1] == '\r';
              return put(std::string_view(bytes, n));
            })) {
          return false;
        }
      }
    }
    // A profile that could not be read whole must not be replaced by a part of it.
    if (reader.Failed()) return false;
  }
  if (failed) return false;
  const std::string end = eol.empty() ? "\n" : eol;
  if (!done) {
    // An unended last line gets its line end first; a lone CR there is half of one.
    if (!lastEnded) put(lastCr ? "\n" : end);
    if (!sectionSeen) {
      put(pending);
      pending.clear();
      put("[" + std::string(section) + "]" + end);
    }
    put(newEntry() + end);
  }
  put(pending);
  return !failed;
}

// The directory part of path ("." when it has none).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

namespace platform::detail {
ProfileWriteHook SetProfileWriteHook(ProfileWriteHook hook) {
  ProfileWriteHook previous = writeHook;
  writeHook = hook;
  return previous;
}
}  // namespace platform::detail

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* profile) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string value;
  if (!Lookup(section, key, profile, &value)) value = defaultText != nullptr ? defaultText : "";
  const size_t n =
      value.size() < static_cast<size_t>(size) - 1 ? value.size() : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Leading blanks, an optional sign and decimal digits; no digits reads 0. The answer is 16
// bits: values are held to -32768 .. 65535, negative ones in their 16-bit two's complement.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* profile) {
  std::string value;
  if (!Lookup(section, key, profile, &value)) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    if (number < 100000) number = number * 10 + (value[i] - '0');
  }
  if (negative) number = -number;
  if (number < -32768) number = -32768;
  if (number > 65535) number = 65535;
  return static_cast<UINT>(number);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* profile) {
  // Removing keys or sections is not offered; names and values that would break the
  // line structure are refused.
  if (section == nullptr || key == nullptr || value == nullptr || profile == nullptr ||
      profile[0] == '\0') {
    return FALSE;
  }
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  if (wantSection.empty() || wantKey.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || wantSection.find(']') != std::string_view::npos ||
      wantKey.find('=') != std::string_view::npos || wantKey.front() == '[' ||
      wantKey.front() == ';') {
    return FALSE;
  }

  // A profile reached through a symbolic link is replaced where it really lies.
  std::string target = profile;
  struct stat status {};
  const bool exists = ::stat(profile, &status) == 0;
  if (exists) {
    if (!S_ISREG(status.st_mode)) return FALSE;
    char resolved[PATH_MAX];
    if (::realpath(profile, resolved) != nullptr) target = resolved;
  } else if (errno != ENOENT) {
    return FALSE;
  }
  const int in = exists ? OpenProfile(target.c_str()) : -1;
  if (exists && in < 0) return FALSE;

  std::string temporary = DirectoryOf(target) + "/.qvprofile-XXXXXX";
  const int out = ::mkstemp(temporary.data());
  if (out < 0) {
    if (in >= 0) ::close(in);
    return FALSE;
  }
  // The new file keeps the old one's permissions; a new profile gets the usual ones.
  mode_t mode = 0666;
  if (exists) {
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  bool ok = ::fchmod(out, mode) == 0 &&
            CopyWithEntry(in, out, wantSection, wantKey, StoredForm(value)) && ::fsync(out) == 0;
  if (in >= 0) ::close(in);
  ok = ::close(out) == 0 && ok;
  if (ok && writeHook != nullptr) ok = writeHook(temporary.c_str(), target.c_str());
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return FALSE;
  }
  // Make the rename itself durable.
  const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return TRUE;
}
