// Shared pieces of the fuzz targets: a scratch file per process and a byte reader over the
// fuzzer's input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A file in a per-process scratch directory that the target rewrites for every input; the
// directory goes when the fuzzer exits.
inline std::string ScratchPath(const char* name) {
  // A plain array outlives every destructor, so the exit handler can still read it.
  static char made[] = "/tmp/qvfuzzXXXXXX";
  static std::string dir = [] {
    if (mkdtemp(made) == nullptr) return std::string("/tmp");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return std::string(made);
  }();
  return dir + "/" + name;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Takes bytes from the front of the fuzzer's input.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();  // the operands of | are unsequenced: take the low byte first
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  // A string of up to max bytes, its length taken from the input.
  std::string Text(size_t max) {
    size_t n = Byte() % (max + 1);
    std::string s;
    while (n-- > 0 && !empty()) s.push_back(static_cast<char>(Byte()));
    return s;
  }
  size_t Left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A file of up to max bytes described compactly by the input, so that a short input reaches
// the sizes where the window slides: literal bytes, long runs of one byte, runs of short lines
// (LF or CR LF), padding up to just before a 16 KB block boundary, and pseudo-random bytes.
// The count byte comes first, then that many pieces.
inline std::string BuildFile(Input& in, size_t max) {
  std::string file;
  const int pieces = in.Byte() % 24;
  for (int p = 0; p < pieces && file.size() < max; ++p) {
    const int kind = in.Byte() % 6;
    if (kind == 0) {
      file += in.Text(32);
    } else if (kind == 1) {
      const char b = static_cast<char>(in.Byte());
      file.append(in.Word(), b);
    } else if (kind == 2) {
      const int lines = in.Byte();
      const int length = in.Byte() % 64;
      const bool crlf = (length & 1) != 0;
      for (int i = 0; i < lines; ++i) {
        for (int k = 0; k < length; ++k) file.push_back(static_cast<char>('a' + (i + k) % 26));
        if (crlf) file.push_back('\r');
        file.push_back('\n');
      }
    } else if (kind == 3) {
      const size_t back = in.Byte() % 40;
      const size_t boundary = (file.size() / 16384 + 1) * 16384;
      if (boundary - back > file.size()) file.append(boundary - back - file.size(), 'x');
    } else if (kind == 4) {
      uint32_t state = in.Byte() * 2654435761u + 1;
      const size_t n = in.Word() % 4096;
      for (size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        file.push_back(static_cast<char>(state >> 24));
      }
    } else {
      file += (in.Byte() & 1) != 0 ? "\r\n" : "\n";
    }
  }
  if (file.size() > max) file.resize(max);
  return file;
}

}  // namespace fuzz
