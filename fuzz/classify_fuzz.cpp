// Classification of any file under any extension lists, against a plain reading of the rules:
// the text list, then the hex list, then "MZ", the signs of UTF-16, the scan of the first 1000
// bytes and, where it fails, the UTF-8 of the first window (checked here by iconv).
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "fileaccess/charsets.h"
#include "fileaccess/classify.h"
#include "fileaccess/filewindow.h"
#include "fuzz/fuzz_support.h"
#include "shell/viewer.h"

namespace {

// The list matching read literally: find the extension in the list; the stretch from there to
// the next comma (or the list's end) must equal the extension with its terminating NUL counted;
// otherwise search again from that comma.
bool ReferenceListMatch(const std::string& list, const std::string& ext) {
  if (ext.empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t p = list.find(ext, start);
    if (p == std::string::npos) return false;
    size_t q = list.find(',', p);
    if (q == std::string::npos) q = list.size();
    std::string withNul = ext + '\0';
    size_t n = q - p;
    if (n <= withNul.size() && list.compare(p, n, withNul, 0, n) == 0) return true;
    start = q;
  }
}

bool ReferenceLooksLikeText(const std::string& bytes) {
  if (bytes.empty()) return false;
  for (unsigned char b : bytes) {
    if ((b >= 0x80 && b <= 0xAF) || b >= 0xE0) return false;
  }
  return true;
}

// Valid UTF-8 as iconv reads it; a sequence cut by the end counts when the document goes on.
bool ReferenceUtf8(const std::string& bytes, bool goesOn) {
  const iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  const int error = r == static_cast<size_t>(-1) ? errno : 0;
  iconv_close(cd);
  if (error == 0) return true;
  return error == EINVAL && goesOn;
}

int Reference(const Viewer& viewer, const std::string& path, const std::string& content) {
  // The extension follows the last dot of the file's own name.
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string ext = path.substr(dot + 1, 4);
    for (char& c : ext) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (ReferenceListMatch(viewer.options.textExtensions, ext)) return 1;
    if (ReferenceListMatch(viewer.options.hexExtensions, ext)) return 0;
  }
  std::string sample = content.substr(0, 1000);
  if (sample.size() >= 2 && sample[0] == 'M' && sample[1] == 'Z') return 0;
  if (LooksLikeUtf16(reinterpret_cast<const uint8_t*>(sample.data()), sample.size()) !=
      Utf16Sign::none) {
    return 1;
  }
  if (ReferenceLooksLikeText(sample)) return 1;
  if (sample.empty()) return 0;
  return ReferenceUtf8(content.substr(0, kWindowSize), content.size() > kWindowSize) ? 1 : 0;
}

std::string Clean(std::string s, size_t max) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '/' || c == '\0'; }),
          s.end());
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const auto record = std::make_unique<Viewer>();
  Viewer& viewer = *record;
  std::string textList = Clean(in.Text(40), 79);
  std::string hexList = Clean(in.Text(40), 79);
  std::string name = Clean(in.Text(16), 16);
  if (name.empty() || name == "." || name == "..") name = "f";
  std::string content = in.Rest();
  std::strcpy(viewer.options.textExtensions, textList.c_str());
  std::strcpy(viewer.options.hexExtensions, hexList.c_str());

  std::string path = fuzz::ScratchPath(name.c_str());
  if (!fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(content.data()), content.size()))
    return 0;
  OFSTRUCT info;
  viewer.document.fileHandle = OpenFile(path.c_str(), &info, OF_READ);
  if (viewer.document.fileHandle == HFILE_ERROR) return 0;
  viewer.document.fileSize = static_cast<int64_t>(content.size());
  static uint8_t buffer[kWindowSize];
  uint16_t got = ClassifyContent(viewer.document, viewer.options, buffer, path.c_str());
  int64_t position = _llseek(viewer.document.fileHandle, 0, SEEK_CUR_);
  _lclose(viewer.document.fileHandle);
  viewer.document.fileHandle = HFILE_ERROR;
  std::remove(path.c_str());
  if (got != Reference(viewer, path, content)) __builtin_trap();
  if (position != 0) __builtin_trap();  // the file is left at its start
  return 0;
}
