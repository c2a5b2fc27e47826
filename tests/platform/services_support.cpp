/*
 * Puts a scripted backend in the platform's place for the length of a test and gives the test
 * files of its own. A message box request is stored in boxes, passed to onBox and only then
 * answered, so the hook can still change the answers. The directory and byte helpers share no
 * state with the backend.
 */
#include "tests/platform/services_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace services_test {

int ServicesBackend::MessageBox(HWND, const platform::MessageBoxRequest& box) {
  ShownBox shown{box.text, box.caption, box.icon, {}};
  for (const platform::MessageButton& button : box.buttons) shown.buttons.push_back(button.id);
  boxes.push_back(shown);
  // The hook gets a reference into boxes, which showing another box from inside the hook may leave
  // dangling.
  if (onBox) onBox(boxes.back());
  if (answers.empty()) return IDCANCEL;
  const int answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

namespace {
// No menus, dialogs or icons: only the name the platform's own prompts carry.
const ResourceSet kNamedOnly{nullptr, 0, nullptr, 0, nullptr, 0, "Quilvane"};
}  // namespace

InstalledBackend::InstalledBackend()
    : previous_(platform::CurrentBackend()), previousResources_(platform::Resources()) {
  // The initialisers have read the old pair by now; nested objects must end in reverse order to
  // restore it.
  platform::Install(&backend, &kNamedOnly);
}

InstalledBackend::~InstalledBackend() {
  platform::Install(previous_, previousResources_);
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvservices-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reads like an empty one.
  if (in == nullptr) return bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, n);
  std::fclose(in);
  return bytes;
}

}  // namespace services_test
