// Writes the benchmark's input files, the same bytes on every run, streamed so that a file of
// any size needs no more memory than a small one:
//   text FILE SIZE      lines of about 60 printable bytes, cut to SIZE bytes
//   text80 FILE SIZE    the same words in lines of exactly 80 bytes (LF included)
//   lf FILE SIZE        SIZE LF bytes
//   random FILE SIZE    SIZE pseudo-random bytes
//   binary FILE SIZE    SIZE pseudo-random bytes without '@', so a one-byte needle can miss
//   longlines FILE N W  N lines of W bytes each (LF included)
//   utf8 FILE SIZE      lines of about 60 characters of UTF-8 words (Latin, Greek, Cyrillic,
//                       CJK), cut to SIZE bytes at a character's start
//   mixed FILE SIZE     lines of 40 to 80 characters of UTF-8, each drawn on its own: 70 % ASCII
//                       letters and blanks, 30 % beyond ASCII from Latin-1 and Latin Extended-A,
//                       Cyrillic and the CJK ideographs in equal parts; cut at a line's end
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

// Collects output and writes it in pieces of about a megabyte.
struct Sink {
  FILE* out;
  uint64_t left;  // bytes still to write
  std::string pending;
  bool ok = true;

  void Put(const std::string& bytes) {
    const size_t take = bytes.size() < left ? bytes.size() : static_cast<size_t>(left);
    pending.append(bytes, 0, take);
    left -= take;
    if (pending.size() >= (1u << 20) || left == 0) Flush();
  }
  void Flush() {
    if (!pending.empty() && std::fwrite(pending.data(), 1, pending.size(), out) != pending.size())
      ok = false;
    pending.clear();
  }
};

// A numbered line of word pieces; text80 lines take pieces until 79 bytes, text lines until a
// length drawn anew before every piece.
std::string TextLine(uint64_t n, bool fixed) {
  std::string line = std::to_string(n) + ": ";
  while (line.size() < (fixed ? 79 : 40 + Next() % 40)) {
    const size_t at = Next() % (sizeof kWords - 12);
    line.append(kWords + at, 1 + Next() % 10);
  }
  return line;
}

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
    std::fprintf(stderr,
                 "usage: gendata text|text80|lf|random|binary|longlines|utf8|mixed FILE SIZE "
                 "[WIDTH]\n");
    return 2;
  }
  const std::string kind = argv[1];
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  const uint64_t size = std::strtoull(argv[3], nullptr, 10);
  Sink sink{out, size, {}};
  if (kind == "text") {
    for (uint64_t n = 0; sink.left > 0; ++n) sink.Put(TextLine(n, false) + "\n");
  } else if (kind == "text80") {
    for (uint64_t n = 0; sink.left > 0; ++n) {
      std::string line = TextLine(n, true);
      line.resize(79);
      sink.Put(line + "\n");
    }
  } else if (kind == "utf8") {
    std::string data;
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
    sink.Put(data);
  } else if (kind == "mixed") {
    const auto append = [](std::string* s, uint32_t c) {
      if (c < 0x800) {
        s->push_back(static_cast<char>(0xC0 | (c >> 6)));
      } else {
        s->push_back(static_cast<char>(0xE0 | (c >> 12)));
        s->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      }
      s->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    };
    for (uint64_t n = 0; sink.left > 0; ++n) {
      std::string line;
      const uint64_t characters = 40 + Next() % 41;
      for (uint64_t k = 0; k < characters; ++k) {
        const uint64_t draw = Next() % 100;
        if (draw >= 30) {
          line.push_back(draw % 6 == 0 ? ' ' : static_cast<char>('a' + Next() % 26));
        } else if (draw < 10) {
          append(&line, static_cast<uint32_t>(0xC0 + Next() % (0x180 - 0xC0)));
        } else if (draw < 20) {
          append(&line, static_cast<uint32_t>(0x410 + Next() % 0x40));
        } else {
          append(&line, static_cast<uint32_t>(0x4E00 + Next() % (0x9FFF - 0x4E00)));
        }
      }
      line.push_back('\n');
      if (line.size() > sink.left) break;  // the last whole line ends the file
      sink.Put(line);
    }
  } else if (kind == "lf") {
    const std::string piece(1 << 16, '\n');
    while (sink.left > 0) sink.Put(piece);
  } else if (kind == "random" || kind == "binary") {
    std::string piece(1 << 16, '\0');
    while (sink.left > 0) {
      for (auto& c : piece) {
        c = static_cast<char>(Next() >> 56);
        while (kind == "binary" && c == '@') c = static_cast<char>(Next() >> 56);
      }
      sink.Put(piece);
    }
  } else if (kind == "longlines" && argc > 4) {
    const uint64_t width = std::strtoull(argv[4], nullptr, 10);
    sink.left = UINT64_MAX;
    for (uint64_t n = 0; n < size; ++n) {
      std::string line = std::to_string(n) + ' ';
      while (line.size() + 1 < width)
        line.push_back(kWords[(n + line.size()) % (sizeof kWords - 1)]);
      line.push_back('\n');
      sink.Put(line);
    }
    sink.Flush();
  } else {
    return 2;
  }
  sink.Flush();
  return std::fclose(out) == 0 && sink.ok ? 0 : 1;
}
