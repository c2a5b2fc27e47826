// The profile reader and writer on any file: after a write, reading gives the value written,
// and every other line of the file is unchanged.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/api.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // CRs at a line's end are part of its line end as a reader sees it; ending an unended last
    // line may add an LF after such a CR, or a CR LF.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Keys, sections and values from a small alphabet with the characters the form treats
// specially (blanks, quotes, '=', ';', brackets); what the writer refuses is skipped.
std::string Name(fuzz::Input& in, size_t max) {
  static const char kAlphabet[] = "AbCdXyZ019_ \t\"=;[]";
  std::string s;
  size_t n = 1 + in.Byte() % max;
  for (size_t i = 0; i < n; ++i) s.push_back(kAlphabet[in.Byte() % (sizeof kAlphabet - 1)]);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::string section = Name(in, 8);
  std::string key = Name(in, 8);
  std::string value = Name(in, 20);
  std::string path = fuzz::ScratchPath("profile.ini");
  std::string before = in.Rest();
  if (!fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(before.data()), before.size()))
    return 0;

  // Reading any file is harmless and answers something no longer than asked.
  char small[8];
  GetPrivateProfileString(section.c_str(), key.c_str(), "dflt", small, sizeof small, path.c_str());
  if (std::strlen(small) >= sizeof small) __builtin_trap();
  (void)GetPrivateProfileInt(section.c_str(), key.c_str(), 7, path.c_str());

  if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str()))
    return 0;
  char back[64];
  GetPrivateProfileString(section.c_str(), key.c_str(), "", back, sizeof back, path.c_str());
  if (value != back) __builtin_trap();

  // Every line of the old file is still there, in order; at most the key's own line changed
  // and at most a section line and a key line were added.
  std::vector<std::string> oldLines = Lines(before);
  std::vector<std::string> newLines = Lines(fuzz::ReadFile(path));
  if (newLines.size() < oldLines.size() || newLines.size() > oldLines.size() + 2) __builtin_trap();
  size_t i = 0, j = 0, differences = 0;
  while (i < oldLines.size() && j < newLines.size()) {
    if (oldLines[i] == newLines[j]) {
      ++i, ++j;
    } else if (newLines.size() - j > oldLines.size() - i) {
      ++j, ++differences;  // an added line
    } else {
      ++i, ++j, ++differences;  // the replaced line
    }
  }
  differences += (newLines.size() - j) + (oldLines.size() - i);
  if (differences > 2) __builtin_trap();
  return 0;
}
