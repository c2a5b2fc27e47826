// Test support shared by every test folder: a scratch directory of the test's own.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

// The folder scratch directories go in: the system's temporary folder, or /tmp when that path
// holds a '.', since the program takes a file's extension and its profile's name at a path's
// first one.
std::string ScratchBase();

// A fresh directory, removed with everything in it at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to a file named name and answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::vector<std::string> Names() const;  // the entries now in the directory, sorted

 private:
  std::string path_;
};

}  // namespace qvtest
