// The decompressing source against the real compressors' output: every read, at offsets in any
// order, gives the bytes of the decompressed copy, before and after checkpoints are collected;
// cut, growing, damaged and padded files end where they should, with the offset of a failure.
#include "fileaccess/compressed.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

// A file that can't be opened gives an empty string, not a failure.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ASSERT_EQ needs a function returning void and leaves just this one: the caller goes on. When
// SetUp is the caller, googletest sees the fatal failure afterwards and does not run the test
// body.
void Shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Log-like lines: compressible as logs are, with no repeat long enough to make every
// checkpoint alike.
std::string LogText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"kernel:", "usb",   "eth0",    "link",  "up",
                                       "down",    "error", "warning", "info",  "systemd",
                                       "started", "user",  "session", "audit", "cron"};
  // The standard fixes the numbers mt19937 gives for a seed, and they are reduced with % because
  // the results of the library's distributions may differ between implementations. The same size
  // and seed thus give the same text everywhere.
  std::mt19937 random(seed);
  std::string text;
  // The last line may run over size before the cut below. At most 14 words of 7 letters and a
  // space, 10 digits and the line end make 123 bytes, so 200 is room enough.
  text.reserve(size + 200);
  while (text.size() < size) {
    const int words = 3 + static_cast<int>(random() % 12);
    for (int i = 0; i < words; ++i) {
      text += kWords[random() % std::size(kWords)];
      text += ' ';
    }
    text += std::to_string(random());
    text += '\n';
  }
  text.resize(size);
  return text;
}

// A compressed file opened as a source, with its descriptor.
struct Opened {
  // raw is built from file, so file has to stay declared before it: members are initialised in the
  // order of their declaration. The tests declare an Opened before the source that reads through
  // raw, so the source is destroyed first.
  explicit Opened(const std::string& path) : file(::open(path.c_str(), O_RDONLY)), raw(file) {}
  ~Opened() {
    if (file >= 0) ::close(file);
  }
  // A copy would close the same descriptor a second time.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  int file;
  FileSource raw;
};

// The string is cut to the bytes that came, so its size shows a short read even when the caller
// asks for no outcome.
std::string ReadRange(CompressedSource& source, uint64_t offset, size_t count,
                      SourceRead* outcome = nullptr) {
  std::string bytes(count, '\0');
  const SourceRead got = source.Read(offset, reinterpret_cast<uint8_t*>(bytes.data()), count);
  bytes.resize(got.bytes);
  if (outcome != nullptr) *outcome = got;
  return bytes;
}

// Reads the whole source forward in pieces of the count's size; answers the last outcome.
SourceRead ReadForward(CompressedSource& source, std::string* bytes) {
  constexpr size_t kPiece = 128 * 1024;
  SourceRead got;
  bytes->clear();
  for (;;) {
    // The next offset is what has been gathered so far. The piece is added before the status is
    // looked at, because the read that meets the end or a failure may still bring bytes.
    const std::string piece = ReadRange(source, bytes->size(), kPiece, &got);
    *bytes += piece;
    if (got.status != SourceStatus::ok) return got;
  }
}

// Reads at offsets drawn at random (and at every checkpoint and chunk edge near one) and
// compares each with the same bytes of expected.
void ExpectRandomReads(CompressedSource& source, const std::string& expected, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::pair<uint64_t, size_t>> reads;
  for (int i = 0; i < 60; ++i) {
    // Up to 999 bytes past the end, so that some reads may begin where there is nothing.
    reads.emplace_back(random() % (expected.size() + 1000), 1 + random() % 150000);
  }
  // The offsets are those known before the reads below, which may themselves add checkpoints. On a
  // fresh source this adds little; after a forward pass it covers the collected index.
  for (const uint64_t at : source.CheckpointOffsets()) {
    // 200 bytes reaching across the checkpoint. The test against 100 keeps the unsigned offset
    // from wrapping for a checkpoint at the start.
    reads.emplace_back(at > 100 ? at - 100 : 0, 200);
    reads.emplace_back(at, 1);
    // From the edge of the chunk holding the checkpoint, one byte more than a chunk, so the read
    // crosses into the next.
    reads.emplace_back(at / kChunkBytes * kChunkBytes, kChunkBytes + 1);
  }
  reads.emplace_back(expected.size() - 1, 10);
  reads.emplace_back(expected.size(), 10);
  reads.emplace_back(0, expected.size() + 5);
  for (const auto& [offset, count] : reads) {
    SCOPED_TRACE("read " + std::to_string(count) + " at " + std::to_string(offset));
    SourceRead got;
    const std::string bytes = ReadRange(source, offset, count, &got);
    // substr throws for an offset beyond the size, hence the test before it.
    const std::string want =
        offset >= expected.size() ? std::string() : expected.substr(offset, count);
    ASSERT_EQ(bytes.size(), want.size());
    // Compared as a bool so that a failure does not print both strings, which can be megabytes
    // long.
    ASSERT_TRUE(bytes == want);
    // A full read is ok even when it takes the last byte; end is for a short one. With 9,000,123
    // bytes, 10 asked at 9,000,122 give one byte and end.
    EXPECT_EQ(got.status, want.size() == count ? SourceStatus::ok : SourceStatus::end);
  }
}

struct Format {
  const char* name;
  const char* command;  // writes the compressed form of "data" to "packed"
  Compression format;
  bool seekable;  // checkpoints beyond the start once read forward
};

// Googletest prints parameters with this; without it a failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const Format& format) {
  return out << format.name;
}

// A name serves as a file name in the shared directory and as part of the test's name, so it must
// be unique, made of letters, digits and underscores, and not one the commands write, such as
// "data". The split points count on tail's + being 1-based: 3,000,000 bytes from head, then from
// byte 3,000,001 on, with nothing lost or doubled.
const Format kFormats[] = {
    {"gzip", "gzip -6 -c data > packed", Compression::gzip, true},
    {"gzip_members",
     "head -c 3000000 data | gzip -1 -c > packed && tail -c +3000001 data | gzip -9 -c >> packed",
     Compression::gzip, true},
    {"pigz", "pigz -p 2 -c data > packed", Compression::gzip, true},
    {"xz_one_block", "xz -1 -T1 -c data > packed", Compression::xz, false},
    {"xz_blocks", "xz -1 -T1 --block-size=1MiB -c data > packed", Compression::xz, true},
    {"xz_streams",
     "head -c 5000000 data | xz -0 -c > packed && tail -c +5000001 data | xz -0 -c >> packed",
     Compression::xz, true},
    {"zstd_one_frame", "zstd -3 -q -c data > packed", Compression::zstd, false},
    {"pzstd", "pzstd -p 2 -q -c data > packed", Compression::zstd, true},
    {"zstd_frames",
     "split -b 1000000 -d data part && for p in part*; do zstd -1 -q -c $p; done > packed",
     Compression::zstd, true},
};

class CompressedSourceTest : public ::testing::TestWithParam<Format> {
 protected:
  // The text is made once for all formats. It is long enough for the cuts in the commands: blocks
  // of 1 MiB give nine, pieces of 1,000,000 bytes give ten.
  static void SetUpTestSuite() {
    text_ = new std::string(LogText(9 * 1000 * 1000 + 123, 7));
    shared_ = new qvtest::ScratchDir;
  }
  static void TearDownTestSuite() {
    delete text_;
    text_ = nullptr;
    delete shared_;
    shared_ = nullptr;
  }
  // Each format's file is made once and copied into the test's directory.
  void SetUp() override {
    const std::string made = shared_->Path(GetParam().name);
    // The rename comes last and after &&, so a file under the format's name is a finished one; a
    // command that failed leaves none and the next test tries again.
    if (::access(made.c_str(), F_OK) != 0) {
      shared_->Write("data", *text_);
      Shell("cd " + shared_->path() + " && " + GetParam().command + " && mv packed " +
            GetParam().name);
    }
    packed_ = dir_.Write("packed", ReadAll(made));
  }
  qvtest::ScratchDir dir_;
  std::string packed_;
  static std::string* text_;
  static qvtest::ScratchDir* shared_;
};

std::string* CompressedSourceTest::text_ = nullptr;
qvtest::ScratchDir* CompressedSourceTest::shared_ = nullptr;

TEST_P(CompressedSourceTest, ReadsAnywhereBeforeAndAfterAForwardPass) {
  Opened file(packed_);
  std::unique_ptr<CompressedSource> source = OpenCompressed(file.raw);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->format(), GetParam().format);
  ExpectRandomReads(*source, *text_, 1);

  std::string all;
  EXPECT_EQ(ReadForward(*source, &all).status, SourceStatus::end);
  EXPECT_TRUE(all == *text_);
  const SourceExtent extent = source->Extent();
  EXPECT_TRUE(extent.final);
  EXPECT_EQ(extent.known, text_->size());
  if (GetParam().seekable) {
    // The start counts as one checkpoint, so more than one means the pass found places to jump to.
    EXPECT_GT(source->CheckpointOffsets().size(), 1u);
  }
  // The index is bounded by 1/64 of the output.
  EXPECT_LE(source->IndexBytes(), text_->size() / 64);
  ExpectRandomReads(*source, *text_, 2);
}

TEST_P(CompressedSourceTest, ACutFileEndsWhereItsDataStops) {
  // Running out of input is not damage: the status is incomplete, the extent stays open because
  // the file may still grow, and no failure is recorded.
  const std::string packed = ReadAll(packed_);
  dir_.Write("cut", packed.substr(0, packed.size() / 2));
  Opened file(dir_.Path("cut"));
  std::unique_ptr<CompressedSource> source = OpenCompressed(file.raw);
  ASSERT_NE(source, nullptr);
  std::string all;
  const SourceRead last = ReadForward(*source, &all);
  EXPECT_EQ(last.status, SourceStatus::incomplete);
  EXPECT_GT(all.size(), 0u);
  EXPECT_LT(all.size(), text_->size());
  EXPECT_TRUE(all == text_->substr(0, all.size()));
  EXPECT_FALSE(source->Extent().final);
  EXPECT_EQ(source->failure().status, SourceStatus::ok);
}

TEST_P(CompressedSourceTest, AGrowingFileReadsOnAsItGrows) {
  const std::string packed = ReadAll(packed_);
  const std::string path = dir_.Write("growing", packed.substr(0, packed.size() / 3));
  Opened file(path);
  std::unique_ptr<CompressedSource> source = OpenCompressed(file.raw);
  ASSERT_NE(source, nullptr);
  std::string first;
  EXPECT_EQ(ReadForward(*source, &first).status, SourceStatus::incomplete);
  {
    // The inner scope closes the stream, so the appended bytes are in the file before the same
    // source reads again.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << packed.substr(packed.size() / 3);
  }
  std::string all;
  EXPECT_EQ(ReadForward(*source, &all).status, SourceStatus::end);
  EXPECT_TRUE(all == *text_);
}

TEST_P(CompressedSourceTest, DamageEndsTheDataAtItsOffset) {
  std::string packed = ReadAll(packed_);
  const size_t damaged = packed.size() / 2;
  // XOR with a nonzero value changes every one of the 64 bytes.
  for (size_t i = 0; i < 64; ++i)
    packed[damaged + i] = static_cast<char>(packed[damaged + i] ^ 0x5a);
  dir_.Write("damaged", packed);
  Opened file(dir_.Path("damaged"));
  std::unique_ptr<CompressedSource> source = OpenCompressed(file.raw);
  ASSERT_NE(source, nullptr);
  std::string all;
  const SourceRead last = ReadForward(*source, &all);
  ASSERT_EQ(last.status, SourceStatus::corrupt);
  // At the damage, or at the start of the zstd block holding it (128 KiB at most).
  EXPECT_GE(last.at + 128 * 1024, damaged);
  EXPECT_LE(last.at, packed.size());
  EXPECT_EQ(source->failure().status, SourceStatus::corrupt);
  EXPECT_EQ(source->failure().at, last.at);
  // What comes well before the damage is the data.
  ASSERT_GE(all.size(), 100000u);
  EXPECT_TRUE(all.substr(0, 100000) == text_->substr(0, 100000));
  // The end stays where the failure was: a read past it says so again.
  EXPECT_TRUE(source->Extent().final);
  EXPECT_EQ(source->Extent().known, all.size());
  SourceRead again;
  EXPECT_EQ(ReadRange(*source, all.size(), 10, &again), "");
  EXPECT_EQ(again.status, SourceStatus::corrupt);
  EXPECT_EQ(again.at, last.at);
}

TEST_P(CompressedSourceTest, AStoppedReadGoesOnWhereItStood) {
  Opened file(packed_);
  std::unique_ptr<CompressedSource> source = OpenCompressed(file.raw);
  ASSERT_NE(source, nullptr);
  int calls = 0;
  // Answering false stops the read, true lets it go on. The first call stops it and later ones do
  // not, so the second read below can finish with the same callback in place.
  source->SetProgress([&](uint64_t) { return ++calls > 1; });
  const uint64_t end = text_->size() - 10;
  SourceRead got;
  ReadRange(*source, end, 10, &got);
  // A source that can jump near the end decodes too little to be asked.
  if (calls == 0) GTEST_SKIP() << "read without progress";
  EXPECT_EQ(got.status, SourceStatus::cancelled);
  EXPECT_TRUE(ReadRange(*source, end, 10, &got) == text_->substr(end));
  EXPECT_EQ(got.status, SourceStatus::ok);
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedSourceTest, ::testing::ValuesIn(kFormats),
                         [](const auto& test) { return std::string(test.param.name); });

// A tiny file of huge output is decoded lazily, its index kept within the bound however far it
// is read; with a small bound the checkpoints are thinned and reads stay right.
TEST(CompressedSourceBomb, HugeOutputKeepsItsIndexBounded) {
  qvtest::ScratchDir dir;
  Shell("head -c 268435456 /dev/zero | gzip -1 -c > " + dir.Path("bomb.gz"));
  Opened file(dir.Path("bomb.gz"));
  // Each bound gets a fresh source. 1/64 of the output is 4,194,304 bytes, so with 300,000 it is
  // the bound that limits the index.
  for (const size_t bound : {kMaxIndexBytes, size_t{300000}}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    CompressedSource source(file.raw, Compression::gzip, bound);
    const uint64_t size = uint64_t{1} << 28;
    SourceRead got;
    EXPECT_EQ(ReadRange(source, size - 5, 100, &got), std::string(5, '\0'));
    EXPECT_EQ(got.status, SourceStatus::end);
    EXPECT_EQ(source.Extent().known, size);
    EXPECT_LE(source.IndexBytes(), std::min<uint64_t>(bound, size / 64));
    EXPECT_GT(source.CheckpointOffsets().size(), 1u);
    // A jump back after the end was reached, which has to start from a checkpoint that was kept or
    // from the beginning.
    EXPECT_EQ(ReadRange(source, size / 2, 3, &got), std::string(3, '\0'));
  }
}

// Zeros after a member are padding and end the data normally, another member continues the text,
// and anything else is corrupt. The text decoded before the garbage is still delivered.
TEST(CompressedSourceTrailing, WhatFollowsTheLastMember) {
  qvtest::ScratchDir dir;
  Shell("printf 'one\\ntwo\\n' | gzip -c > " + dir.Path("a.gz"));
  const std::string member = ReadAll(dir.Path("a.gz"));
  struct Case {
    const char* name;
    std::string bytes;
    SourceStatus status;
    const char* text;
  };
  const Case cases[] = {
      {"zeros", member + std::string(1000, '\0'), SourceStatus::end, "one\ntwo\n"},
      {"garbage", member + "garbage", SourceStatus::corrupt, "one\ntwo\n"},
      {"two members", member + member, SourceStatus::end, "one\ntwo\none\ntwo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("t.gz", c.bytes);
    Opened file(dir.Path("t.gz"));
    CompressedSource source(file.raw, Compression::gzip);
    std::string all;
    const SourceRead last = ReadForward(source, &all);
    EXPECT_EQ(last.status, c.status);
    EXPECT_EQ(all, c.text);
    if (c.status == SourceStatus::corrupt) {
      // The failure is placed at the first byte after the good member, as an offset in the
      // compressed file.
      EXPECT_EQ(last.at, member.size());
    }
  }
}

TEST(DetectCompression, ByTheFirstBytes) {
  struct Case {
    std::string bytes;
    Compression format;
  };
  // The lengths are given because the xz signature ends in a NUL, which a plain literal would
  // lose; the 5-byte row shows that it is required. The zstd format keeps first bytes 0x50 to 0x5F
  // of this pattern for skippable frames, so 0x5E is accepted and 0x60 is not.
  const Case cases[] = {
      {std::string("\x1f\x8b\x08", 3), Compression::gzip},
      {std::string("\x1f", 1), Compression::none},
      {std::string("\xfd"
                   "7zXZ\0",
                   6),
       Compression::xz},
      {std::string("\xfd"
                   "7zXZ",
                   5),
       Compression::none},
      {std::string("\x28\xb5\x2f\xfd", 4), Compression::zstd},
      {std::string("\x5e\x2a\x4d\x18", 4), Compression::zstd},
      {std::string("\x60\x2a\x4d\x18", 4), Compression::none},
      {"plain text", Compression::none},
      {"", Compression::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectCompression(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
              c.format)
        << testing::PrintToString(c.bytes);
  }
}

}  // namespace
