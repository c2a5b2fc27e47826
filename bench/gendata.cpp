// Writes the benchmark's input files, the same bytes on every run:
//   text FILE SIZE      lines of about 60 printable bytes, cut to SIZE bytes
//   lf FILE SIZE        SIZE LF bytes
//   random FILE SIZE    SIZE pseudo-random bytes
//   longlines FILE N W  N lines of W bytes each (LF included)
//   utf8 FILE SIZE      lines of about 60 characters of UTF-8 words (Latin, Greek, Cyrillic,
//                       CJK), cut to SIZE bytes at a character's start
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;
uint64_t Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

const char kWords[] = "the quick brown fox jumps over a lazy dog while seven wizards quietly hex";

const char* const kUtf8Words[] = {
    "caf\xC3\xA9",
    "na\xC3\xAFve",
    "cr\xC3\xA8me",
    "\xCE\xB1\xCE\xB2\xCE\xB3",
    "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xBF\xCF\x82",
    "\xD0\xB4\xD0\xBE\xD0\xBC",
    "\xD0\xBC\xD0\xB8\xD1\x80",
    "\xE4\xB8\xAD\xE6\x96\x87",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    "text",
    "line",
    "and",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: gendata text|lf|random|longlines|utf8 FILE SIZE [WIDTH]\n");
    return 2;
  }
  std::string kind = argv[1];
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  uint64_t size = std::strtoull(argv[3], nullptr, 10);
  std::string data;
  if (kind == "text") {
    uint64_t n = 0;
    while (data.size() < size) {
      std::string line = std::to_string(n++) + ": ";
      while (line.size() < 40 + Next() % 40) {
        size_t at = Next() % (sizeof kWords - 12);
        line.append(kWords + at, 1 + Next() % 10);
      }
      line.push_back('\n');
      data += line;
    }
    data.resize(size);
  } else if (kind == "utf8") {
    uint64_t n = 0;
    const size_t words = sizeof kUtf8Words / sizeof kUtf8Words[0];
    while (data.size() < size) {
      std::string line = std::to_string(n++) + ": ";
      while (line.size() < 50 + Next() % 40) {
        line += kUtf8Words[Next() % words];
        line.push_back(' ');
      }
      line.push_back('\n');
      data += line;
    }
    data.resize(size);
    while (!data.empty() && (static_cast<uint8_t>(data.back()) & 0xC0) == 0x80) data.pop_back();
    if (!data.empty() && static_cast<uint8_t>(data.back()) >= 0xC0) data.pop_back();
  } else if (kind == "lf") {
    data.assign(size, '\n');
  } else if (kind == "random") {
    data.resize(size);
    for (auto& c : data) c = static_cast<char>(Next() >> 56);
  } else if (kind == "longlines" && argc > 4) {
    uint64_t width = std::strtoull(argv[4], nullptr, 10);
    std::string line;
    for (uint64_t n = 0; n < size; ++n) {
      line = std::to_string(n) + ' ';
      while (line.size() + 1 < width)
        line.push_back(kWords[(n + line.size()) % (sizeof kWords - 1)]);
      line.push_back('\n');
      data += line;
    }
  } else {
    return 2;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
