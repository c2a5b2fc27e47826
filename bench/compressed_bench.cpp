// Micro benchmarks of the decompressing source: a forward pass counting line feeds (the count's
// work) and a 64 KiB read at a random place once the checkpoints are in (a thumb jump's
// decompression), for each format. Run from the folder bench.sh generates its files in; the
// compressed forms of text3m.txt are made there on the first run with the system's gzip, xz and
// zstd, and the 1 GiB forms bench/compressed.sh makes are measured too when they are there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fileaccess/compressed.h"
#include "fileaccess/scan.h"

namespace {

struct Packed {
  const char* name;
  const char* command;  // makes name from text3m.txt
};

const Packed kPacked[] = {
    {"text3m.txt.gz", "gzip -6 -c text3m.txt > text3m.txt.gz"},
    {"text3m.txt.xz", "xz -1 -T1 -c text3m.txt > text3m.txt.xz"},
    {"text3m.blocks.xz", "xz -1 -T1 --block-size=256KiB -c text3m.txt > text3m.blocks.xz"},
    {"text3m.txt.zst", "zstd -3 -q -c text3m.txt > text3m.txt.zst"},
    {"text3m.frames.zst", "pzstd -p 2 -q -c text3m.txt > text3m.frames.zst"},
    {"text1g.txt.gz", nullptr},
    {"text1g.txt.xz", nullptr},
    {"text1g.blocks.xz", nullptr},
    {"text1g.txt.zst", nullptr},
    {"text1g.frames.zst", nullptr},
};

// The file open as a source; null (and the reason in state) when it cannot be had.
struct Open {
  explicit Open(const Packed& packed) {
    if (::access(packed.name, F_OK) != 0 &&
        (packed.command == nullptr || std::system(packed.command) != 0)) {
      return;
    }
    file = ::open(packed.name, O_RDONLY);
    if (file < 0) return;
    raw = std::make_unique<FileSource>(file);
    source = OpenCompressed(*raw);
  }
  ~Open() {
    source.reset();
    if (file >= 0) ::close(file);
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  int file = -1;
  std::unique_ptr<FileSource> raw;
  std::unique_ptr<CompressedSource> source;
};

uint64_t CountForward(CompressedSource& source, std::vector<uint8_t>& buffer, size_t* lines) {
  uint64_t offset = 0;
  *lines = 0;
  for (;;) {
    const SourceRead got = source.Read(offset, buffer.data(), buffer.size());
    *lines += CountLineFeeds(buffer.data(), got.bytes);
    offset += got.bytes;
    if (got.status != SourceStatus::ok) return offset;
  }
}

void BM_CompressedCount(benchmark::State& state, const Packed& packed) {
  std::vector<uint8_t> buffer(128 * 1024);
  uint64_t bytes = 0;
  for (auto _ : state) {
    Open open(packed);
    if (open.source == nullptr) return state.SkipWithError("cannot make or open the input");
    size_t lines = 0;
    bytes = CountForward(*open.source, buffer, &lines);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_CompressedRandomRead(benchmark::State& state, const Packed& packed) {
  Open open(packed);
  if (open.source == nullptr) return state.SkipWithError("cannot make or open the input");
  std::vector<uint8_t> buffer(64 * 1024);
  size_t lines = 0;
  const uint64_t size = CountForward(*open.source, buffer, &lines);
  std::mt19937_64 random(1);
  for (auto _ : state) {
    const uint64_t at = size == 0 ? 0 : random() % size;
    benchmark::DoNotOptimize(open.source->Read(at, buffer.data(), buffer.size()).bytes);
  }
  state.counters["index_bytes"] = static_cast<double>(open.source->IndexBytes());
}

void Register() {
  for (const Packed& packed : kPacked) {
    if (packed.command == nullptr && ::access(packed.name, F_OK) != 0) continue;
    benchmark::RegisterBenchmark((std::string("BM_CompressedCount/") + packed.name).c_str(),
                                 BM_CompressedCount, packed)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_CompressedRandomRead/") + packed.name).c_str(),
                                 BM_CompressedRandomRead, packed)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
