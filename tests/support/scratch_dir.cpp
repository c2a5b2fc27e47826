/*
 * Creates a uniquely named directory at construction, reads and writes by paths inside it, and
 * deletes the whole tree at destruction.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qvtest {

std::string ScratchBase() {
  const std::string base = std::filesystem::temp_directory_path().string();
  return base.find('.') == std::string::npos ? base : "/tmp";
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::path(ScratchBase()) / "qvtest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be writable and holds the real name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = Path(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvtest
