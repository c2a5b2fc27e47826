// The Open dialog's folder, entries, filter and selection (see open_model.h).
#include "platform/terminal/open_model.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform::terminal {
namespace {

// "*.log;*.txt" or "*.c *.h": each pattern, "*.*" read as "*".
std::vector<std::string> PatternsOf(const std::string& list) {
  std::vector<std::string> patterns;
  size_t start = 0;
  // The cut falls at each ";" or blank, and empty pieces are dropped, so "*.c; *.h" gives two
  // patterns. The last piece sets start to size + 1, which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find_first_of("; ", start);
    if (end == std::string::npos) end = list.size();
    std::string one = list.substr(start, end - start);
    // To fnmatch "*.*" demands a dot, which would leave out a name such as "README".
    if (one == "*.*") one = "*";
    if (!one.empty()) patterns.push_back(one);
    start = end + 1;
  }
  return patterns;
}

bool Matches(const std::string& name, const std::vector<std::string>& patterns) {
  // No patterns means no filtering.
  if (patterns.empty()) return true;
  for (const std::string& p : patterns)
    if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

// The folder's entries: ".." (but at the root), its folders, then its files that patterns let
// through, each part by name; hidden ones left out. False when the folder cannot be read.
bool ReadFolder(const std::string& folder, const std::vector<std::string>& patterns,
                std::vector<OpenModel::Entry>* entries) {
  std::vector<OpenModel::Entry> folders, files;
  // Added before the folder is opened, so the way up is listed even when reading fails.
  if (folder != "/") folders.push_back({"..", true});
  DIR* dir = opendir(folder.c_str());
  if (dir != nullptr) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // This also drops the "." and ".." that readdir reports.
      if (name.empty() || name[0] == '.') continue;
      struct stat st {};
      // stat follows links, so a link to a folder is listed as a folder, and a link that leads
      // nowhere is left out.
      if (stat((folder + "/" + name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        folders.push_back({name, true});
      } else if (Matches(name, patterns)) {
        files.push_back({name, false});
      }
    }
    closedir(dir);
  }
  const auto byName = [](const OpenModel::Entry& a, const OpenModel::Entry& b) {
    // A plain comparison would put a name such as "!a" before "..". Two ".." compare as false, as
    // std::sort requires of equal elements.
    if (a.name == "..") return b.name != "..";
    if (b.name == "..") return false;
    return a.name < b.name;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  *entries = std::move(folders);
  return dir != nullptr;
}

// The folder above path ("/" stays "/").
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "/usr/lib" gives "/usr", while "/usr" has its only slash at 0 and gives "/".
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Parent relies on this: with the slash left on, the parent of "/tmp/" would come out as "/tmp".
// The size check in the loop keeps "/" itself.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096] = {};
  // If the current folder cannot be had, path comes back unchanged, even when empty.
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
}

OpenModel::OpenModel(const OpenFileRequest& request) : filters_(request.filters) {
  for (OpenFileRequest::Filter& f : filters_)
    for (std::string& p : f.patterns)
      if (p == "*.*") p = "*";
  // An index out of range leaves filter_ at 0.
  if (request.filter >= 0 && static_cast<size_t>(request.filter) < filters_.size())
    filter_ = static_cast<size_t>(request.filter);
  std::string folder = AbsolutePath("");
  const std::string& last = request.file;
  // A request's file holding wildcards is not taken for a path, so the initial folder decides
  // instead.
  if (!last.empty() && last.find_first_of("*?") == std::string::npos) {
    const std::string absolute = AbsolutePath(last);
    folder = IsFolder(absolute) ? absolute : Parent(absolute);
  } else if (!request.initialDir.empty()) {
    folder = AbsolutePath(request.initialDir);
  }
  if (!IsFolder(folder)) folder = AbsolutePath("");
  Enter(folder);
}

std::vector<std::string> OpenModel::Patterns() const {
  // Typed patterns take precedence over the chosen filter until NextFilter clears them.
  if (!typed_.empty()) return typed_;
  return filter_ < filters_.size() ? filters_[filter_].patterns : std::vector<std::string>{};
}

std::string OpenModel::TypeLabel() const {
  if (typed_.empty()) return filter_ < filters_.size() ? filters_[filter_].name : "All";
  std::string label;
  for (const std::string& p : typed_) label += (label.empty() ? "" : ";") + p;
  return label;
}

// typed_ and filter_ must be set before the call, since Patterns reads them here. selected_ is set
// directly and not through Select, so name_ is kept when the folder is read again.
void OpenModel::Enter(const std::string& folder) {
  folder_ = WithoutTrailingSlashes(folder);
  problem_ = ReadFolder(folder_, Patterns(), &entries_) ? "" : "The folder cannot be read.";
  selected_ = entries_.empty() ? -1 : 0;
}

void OpenModel::Up() {
  Enter(Parent(folder_));
}

void OpenModel::Select(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  selected_ = index;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  // Selecting a folder leaves the name as it was.
  if (!entry.folder) name_ = entry.name;
}

void OpenModel::Move(int step) {
  if (entries_.empty()) return;
  Select(std::clamp(selected_ + step, 0, static_cast<int>(entries_.size()) - 1));
}

void OpenModel::NextFilter(int direction) {
  if (filters_.empty()) return;
  typed_.clear();
  const size_t n = filters_.size();
  // Adding n - 1 steps back without going below zero: of three filters, the one before 0 is 2.
  filter_ = (filter_ + (direction < 0 ? n - 1 : 1)) % n;
  Enter(folder_);
}

// input may refer to name_ or to an entry's name, which Enter and clear overwrite, so it must not
// be read after them.
bool OpenModel::Accept(const std::string& input) {
  if (input.empty()) return false;
  if (input.find_first_of("*?") != std::string::npos && input.find('/') == std::string::npos) {
    typed_ = PatternsOf(input);
    Enter(folder_);
    name_.clear();
    return false;
  }
  // A relative name is joined to the folder shown, not to the process's current one. ".." goes
  // through Parent, which keeps folder_ free of dots.
  const std::string path = input == ".."     ? Parent(folder_)
                           : input[0] == '/' ? input
                                             : folder_ + "/" + input;
  if (IsFolder(path)) {
    Enter(path);
    name_.clear();
    return false;
  }
  // Whatever is not a folder is chosen, with no test that it exists.
  chosen_ = path;
  return true;
}

bool OpenModel::AcceptSelection() {
  // With a file selected, a name in the field wins, so text typed after moving through the list is
  // respected.
  if (selected_ >= 0 && (name_.empty() || entries_[static_cast<size_t>(selected_)].folder))
    return Accept(entries_[static_cast<size_t>(selected_)].name);
  return Accept(name_);
}

int OpenModel::AnswerFilter() const {
  // Without filters there is no index to give, so that is -1 too.
  return typed_.empty() && !filters_.empty() ? static_cast<int>(filter_) : -1;
}

}  // namespace platform::terminal
