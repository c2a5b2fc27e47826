// The private profile: a reader and a writer of its text form ("[section]" lines and
// "key=value" lines). Sections and keys match without regard to case. A write changes the lines
// of its keys (or adds them, and the section) and keeps every other byte of the file; it builds
// the new file beside the old one in one pass and renames it into place, so a crash leaves the
// old file or the new one, and writes in one folder take turns.
//
// The file is streamed line by line with a bounded head per line, and what is kept of it between
// lookups is bounded too, so a huge or binary profile costs no more memory than a small one.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/api.h"

namespace platform::detail {
// Called after the new profile has been written and synced, before it replaces the old one;
// answering false abandons the write. Tests use it to stop between the steps.
using ProfileWriteHook = bool (*)(const char* temporaryPath, const char* profilePath);
ProfileWriteHook SetProfileWriteHook(ProfileWriteHook hook);
// How many times a profile has been read through to fill the lookups' cache.
int ProfileReads();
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

// Finds the stored text of section/key by reading the whole file; false when the file, the
// section or the key is missing.
bool Scan(int fd, std::string_view wantSection, std::string_view wantKey, std::string* value) {
  bool inSection = false;
  Reader reader(fd);
  Line line;
  while (NextLine(reader, &line)) {
    const Parsed parsed = Parse(line.head);
    if (parsed.kind == LineKind::Section) {
      inSection = SameName(parsed.name, wantSection);
    } else if (parsed.kind == LineKind::Entry && inSection && SameName(parsed.name, wantKey)) {
      value->assign(parsed.value);
      return true;
    }
    if (line.cut) reader.PassRestOfLine([](const char*, size_t) { return true; });
  }
  return false;
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The entries of the section last asked for, read in one pass, so that a start-up's many
// lookups read a huge profile once and not once a key. It holds while the file is the one it
// was read from; a write of ours drops it. Past kCacheMax bytes of entries it stops taking
// more, and a key it lacks is then looked for in the file itself.
constexpr size_t kCacheMax = size_t{1} << 20;
int cacheFills = 0;

struct SectionCache {
  bool valid = false;
  std::string profile, section;  // section folded
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {
  }, changed{};
  bool complete = false;                                // every entry of the section is held
  std::unordered_map<std::string, std::string> values;  // folded key -> first value

  bool Matches(const char* path, std::string_view wantSection, const struct stat& status) const {
    return valid && profile == path && section == Folded(wantSection) && device == status.st_dev &&
           inode == status.st_ino && size == status.st_size &&
           modified.tv_sec == status.st_mtim.tv_sec && modified.tv_nsec == status.st_mtim.tv_nsec &&
           changed.tv_sec == status.st_ctim.tv_sec && changed.tv_nsec == status.st_ctim.tv_nsec;
  }

  // Reads the section's entries from fd; false when the file could not be read whole.
  bool Fill(int fd, const char* path, std::string_view wantSection, const struct stat& status) {
    ++cacheFills;
    valid = false;
    values.clear();
    complete = true;
    size_t held = 0;
    bool inSection = false;
    Reader reader(fd);
    Line line;
    while (NextLine(reader, &line)) {
      const Parsed parsed = Parse(line.head);
      if (parsed.kind == LineKind::Section) {
        inSection = SameName(parsed.name, wantSection);
      } else if (parsed.kind == LineKind::Entry && inSection && complete) {
        std::string key = Folded(parsed.name);
        if (values.find(key) == values.end()) {
          held += key.size() + parsed.value.size();
          if (held > kCacheMax) {
            complete = false;
          } else {
            values.emplace(std::move(key), std::string(parsed.value));
          }
        }
      }
      if (line.cut) reader.PassRestOfLine([](const char*, size_t) { return true; });
    }
    if (reader.Failed()) return false;
    profile = path;
    section = Folded(wantSection);
    device = status.st_dev;
    inode = status.st_ino;
    size = status.st_size;
    modified = status.st_mtim;
    changed = status.st_ctim;
    valid = true;
    return true;
  }
};

std::mutex cacheLock;
SectionCache cache;

void DropCache() {
  const std::lock_guard<std::mutex> hold(cacheLock);
  cache.valid = false;
  cache.values.clear();
}

// Finds the stored text of section/key; false when the file, the section or the key is missing.
bool Lookup(const char* section, const char* key, const char* profile, std::string* value) {
  if (section == nullptr || key == nullptr || profile == nullptr) return false;
  const int fd = OpenProfile(profile);
  if (fd < 0) return false;
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  bool found = false;
  struct stat status {};
  const std::lock_guard<std::mutex> hold(cacheLock);
  if (::fstat(fd, &status) == 0 && (cache.Matches(profile, wantSection, status) ||
                                    cache.Fill(fd, profile, wantSection, status))) {
    const auto it = cache.values.find(Folded(wantKey));
    if (it != cache.values.end()) {
      value->assign(it->second);
      found = true;
    } else if (!cache.complete && ::lseek(fd, 0, SEEK_SET) == 0) {
      found = Scan(fd, wantSection, wantKey, value);
    }
  } else if (::lseek(fd, 0, SEEK_SET) == 0) {
    found = Scan(fd, wantSection, wantKey, value);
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

// The new profile goes out through one buffer, so that a huge profile costs a few large writes
// and not one per line.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  bool Put(std::string_view bytes) {
    if (failed_) return false;
    if (bytes.empty()) return true;  // an empty view may have no bytes to copy from
    if (bytes.size() > sizeof buffer_ - used_) {
      if (!Flush()) return false;
      if (bytes.size() >= sizeof buffer_) {
        failed_ = !WriteAll(fd_, bytes.data(), bytes.size());
        return !failed_;
      }
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
  }
  bool Flush() {
    if (!failed_ && used_ > 0) failed_ = !WriteAll(fd_, buffer_, used_);
    used_ = 0;
    return !failed_;
  }

 private:
  int fd_;
  bool failed_ = false;
  char buffer_[65536];
  size_t used_ = 0;
};

// One key to be written and its value as stored.
struct Entry {
  std::string_view key;
  std::string stored;
  bool done = false;
};

// Copies the old profile (fd, or none when -1) to out with every entry written, in one pass;
// false on any failure to read or write.
bool CopyWithEntries(int fd, int out, std::string_view section, std::vector<Entry>& entries) {
  Output output(out);
  std::string pending;  // lines held back: blank lines after a section's last entry
  std::string eol;      // the file's line end, from its first ended line
  bool inSection = false, sectionSeen = false, lastEnded = true;
  bool lastCr = false;  // the last line copied ends in a CR without its LF
  size_t left = entries.size();
  auto put = [&](std::string_view bytes) { return output.Put(bytes); };
  // The entries not yet written, after the last line copied.
  auto putRest = [&](const std::string& end) {
    if (!lastEnded) put(lastCr ? "\n" : end);
    lastEnded = true;
    lastCr = false;
    for (Entry& entry : entries) {
      if (entry.done) continue;
      put(std::string(entry.key) + "=" + entry.stored + end);
      entry.done = true;
    }
    left = 0;
  };
  auto match = [&](std::string_view name) -> Entry* {
    for (Entry& entry : entries) {
      if (!entry.done && SameName(name, entry.key)) return &entry;
    }
    return nullptr;
  };

  if (fd >= 0) {
    Reader reader(fd);
    Line line;
    while (NextLine(reader, &line)) {
      if (eol.empty() && line.Ended()) eol = line.EndsCrLf() ? "\r\n" : "\n";
      const Parsed parsed = Parse(line.head);
      if (left > 0 && inSection && parsed.kind == LineKind::Section) {
        // Leaving the matching section: the keys it lacks go after its last entry.
        putRest(eol.empty() ? "\n" : eol);
      }
      Entry* const entry =
          left > 0 && inSection && parsed.kind == LineKind::Entry ? match(parsed.name) : nullptr;
      if (entry != nullptr) {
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
        put(entry->stored);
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
          lastEnded = !tail.empty() && tail.back() == '\n';
        } else {
          put(ending);
          lastEnded = !ending.empty();
        }
        // A replaced last line without its end gets one before any key added after it.
        lastCr = false;
        entry->done = true;
        --left;
        continue;
      }
      if (parsed.kind == LineKind::Section) {
        inSection = !sectionSeen && SameName(parsed.name, section);
        sectionSeen = sectionSeen || inSection;
      }
      // Blank lines of the matching section are held back, so new entries go before them.
      const bool hold =
          left > 0 && inSection && parsed.kind == LineKind::Other && !line.cut && line.Blank();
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
  const std::string end = eol.empty() ? "\n" : eol;
  if (left > 0) {
    if (!sectionSeen) {
      // An unended last line gets its line end first; a lone CR there is half of one.
      if (!lastEnded) put(lastCr ? "\n" : end);
      lastEnded = true;
      put(pending);
      pending.clear();
      put("[" + std::string(section) + "]" + end);
    }
    putRest(end);
  }
  put(pending);
  return output.Flush();
}

// The temporary files of profile writes are made from this pattern.
constexpr std::string_view kTemporaryStem = ".qvprofile-";
constexpr size_t kTemporaryLength = kTemporaryStem.size() + 6;

// Writes of profiles in one folder take turns: each holds the folder's lock from reading the old
// file until the new one is in place, so that no write builds on a file another one is just
// replacing, and a temporary file seen meanwhile is the leftover of a write that was killed.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd_ < 0) return;
    int locked;
    do {
      locked = ::flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Removes the temporary files that killed writes of ours left in the locked folder.
void RemoveLeftovers(const FolderLock& lock) {
  const int fd = ::openat(lock.Descriptor(), ".", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return;
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* item = ::readdir(folder)) {
    const std::string_view name = item->d_name;
    if (name.size() != kTemporaryLength ||
        name.substr(0, kTemporaryStem.size()) != kTemporaryStem) {
      continue;
    }
    struct stat status {};
    if (::fstatat(lock.Descriptor(), item->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
      ::unlinkat(lock.Descriptor(), item->d_name, 0);
    }
  }
  ::closedir(folder);
}

// A profile the user made read-only is kept as it is: no write permission for us in its mode
// (none at all for the superuser, who could write anything).
bool ReadOnly(const std::string& path, const struct stat& status) {
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::geteuid() != 0 && ::access(path.c_str(), W_OK) != 0;
}

// The directory part of path ("." when it has none).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The path a chain of symbolic links ends at (path itself when it is no link); a link's
// relative contents count from its own folder.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char contents[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), contents, sizeof contents - 1);
    if (n <= 0) break;
    const std::string next(contents, static_cast<size_t>(n));
    path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  return path;
}

// The user's profile folder LocateProfile chose; the first write makes it.
std::string userProfileFolder;

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The user's configuration folder: $XDG_CONFIG_HOME, or ~/.config; empty when neither is known.
std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::geteuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.config";
}

// Makes the folder and the folders above it that are missing, private to the user as the
// configuration folders are.
bool MakeFolders(const std::string& folder) {
  if (folder.empty() || IsDirectory(folder)) return !folder.empty();
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
    return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(folder));
}

}  // namespace

BOOL LocateProfile(char* path, int size, const char* folder) {
  if (path == nullptr || size <= 0 || folder == nullptr || folder[0] == '\0') return FALSE;
  const std::string beside(path, strnlen(path, static_cast<size_t>(size)));
  struct stat status {};
  if (::stat(beside.c_str(), &status) == 0 || errno != ENOENT) return FALSE;
  const std::string own = DirectoryOf(beside);
  if (::access(own.c_str(), W_OK) == 0) return FALSE;
  const std::string config = UserConfigFolder();
  if (config.empty()) return FALSE;
  const size_t slash = beside.rfind('/');
  const std::string user = config + "/" + folder;
  const std::string located =
      user + "/" + beside.substr(slash == std::string::npos ? 0 : slash + 1);
  if (located.size() + 1 > static_cast<size_t>(size)) return FALSE;
  std::memcpy(path, located.c_str(), located.size() + 1);
  userProfileFolder = user;
  return TRUE;
}

namespace platform::detail {
ProfileWriteHook SetProfileWriteHook(ProfileWriteHook hook) {
  ProfileWriteHook previous = writeHook;
  writeHook = hook;
  return previous;
}
int ProfileReads() {
  const std::lock_guard<std::mutex> hold(cacheLock);
  return cacheFills;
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

namespace {

bool ValidEntry(std::string_view key, const char* value) {
  const std::string_view wantKey = Trim(key);
  return value != nullptr && !wantKey.empty() && !HasLineBreak(key) && !HasLineBreak(value) &&
         wantKey.find('=') == std::string_view::npos && wantKey.front() != '[' &&
         wantKey.front() != ';';
}

}  // namespace

BOOL WritePrivateProfileKeys(const char* section, const char* const* keys,
                             const char* const* values, int count, const char* profile) {
  // Removing keys or sections is not offered; names and values that would break the
  // line structure are refused.
  if (section == nullptr || keys == nullptr || values == nullptr || count <= 0 ||
      profile == nullptr || profile[0] == '\0') {
    return FALSE;
  }
  const std::string_view wantSection = Trim(section);
  if (wantSection.empty() || HasLineBreak(section) ||
      wantSection.find(']') != std::string_view::npos) {
    return FALSE;
  }
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    if (keys[i] == nullptr || !ValidEntry(keys[i], values[i])) return FALSE;
    entries.push_back(Entry{Trim(keys[i]), StoredForm(values[i])});
  }

  DropCache();
  // A profile reached through a symbolic link is replaced where it really lies, and one whose
  // link names no file yet is made where the link points.
  std::string target = profile;
  struct stat status {};
  bool exists = ::stat(profile, &status) == 0;
  if (!exists && errno == ENOENT) target = LinkTarget(profile);
  if (exists) {
    if (!S_ISREG(status.st_mode)) return FALSE;
    char resolved[PATH_MAX];
    if (::realpath(profile, resolved) != nullptr) target = resolved;
    if (ReadOnly(target, status)) return FALSE;
  } else if (errno != ENOENT) {
    return FALSE;
  }
  if (!exists && DirectoryOf(target) == userProfileFolder && !MakeFolders(userProfileFolder))
    return FALSE;
  const FolderLock lock(DirectoryOf(target));
  if (lock.Held()) {
    RemoveLeftovers(lock);
    // Another write may have made or replaced the file while this one waited.
    exists = ::stat(target.c_str(), &status) == 0;
    if (exists && (!S_ISREG(status.st_mode) || ReadOnly(target, status))) return FALSE;
  }
  const int in = exists ? OpenProfile(target.c_str()) : -1;
  if (exists && in < 0) return FALSE;

  std::string temporary = DirectoryOf(target) + "/" + std::string(kTemporaryStem) + "XXXXXX";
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
  bool ok = ::fchmod(out, mode) == 0 && CopyWithEntries(in, out, wantSection, entries) &&
            ::fsync(out) == 0;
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

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* profile) {
  return WritePrivateProfileKeys(section, &key, &value, 1, profile);
}
