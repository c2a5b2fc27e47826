// Classification by the extension lists, the "MZ" signature and the sample scan, and the
// FindBytes search the list matching stands on.
#include "fileaccess/classify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fileaccess/document.h"
#include "fileaccess/findbytes.h"
#include "fileaccess/loading.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

struct FindCase {
  std::string haystack;
  const char* needle;
  int backward;
  int expected;  // offset of the match, -1 for none
};

TEST(FindBytes, FindsWhollyInsideTheStretch) {
  const FindCase cases[] = {
      {"abcabc", "bc", 0, 1},
      {"abcabc", "bc", 1, 4},
      {"abcab", "abc", 1, 0},                     // the tail "ab" is not a whole match
      {std::string("a\0bc\0bc", 7), "bc", 0, 2},  // NUL bytes are ordinary bytes
      {std::string("a\0bc\0bc", 7), "bc", 1, 5},
      {"abc", "abc", 0, 0},
      {"ab", "abc", 0, -1},  // needle longer than the stretch
      {"abc", "", 0, -1},
      {"", "a", 1, -1},
      {"xyz", "q", 0, -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.haystack + " / " + c.needle + (c.backward ? " backward" : " forward"));
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.haystack.data());
    const uint8_t* found =
        FindBytes(bytes, c.needle, static_cast<uint16_t>(c.haystack.size()), c.backward);
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - bytes), c.expected);
  }
}

TEST(FindBytes, NeverReadsPastTheCount) {
  // The match begins inside the stretch but ends past it.
  const std::string bytes = "xxab";
  EXPECT_EQ(FindBytes(reinterpret_cast<const uint8_t*>(bytes.data()), "ab", 3, 0), nullptr);
  EXPECT_EQ(FindBytes(reinterpret_cast<const uint8_t*>(bytes.data()), "ab", 3, 1), nullptr);
}

TEST(ListMatches, EntryOrItsTailMatches) {
  struct Case {
    const char* list;
    const char* extension;
    uint16_t expected;
  };
  const Case cases[] = {
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "TXT", 1},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "XT", 1},
      // T is found first at the start of TXT, where that entry goes on, and never again.
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "T", 0},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "OC", 1},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "C", 1},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "H", 1},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "DO", 0},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "TX", 0},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "", 0},
      {"DOC,TXT,ASM,C,BAS,DLG,DEF,H", "DOCX", 0},
      {"DOCX,DOC", "DOC", 1},  // the first find (in DOCX) fails, the search goes on
      {"txt", "TXT", 0},       // entries are compared as written
      {"", "TXT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.extension);
    EXPECT_EQ(ListMatches(c.list, c.extension), c.expected);
  }
}

TEST(LooksLikeText, PlainBytesAndTheLineDrawingBlock) {
  struct Case {
    std::string bytes;
    uint16_t expected;
  };
  const Case cases[] = {
      {"", 0},           {std::string(5, '\0'), 1},
      {"\x7F\x01\t", 1}, {"\xB0\xDF\xB3\xC4", 1},
      {"a\x80", 0},      {"a\xAF", 0},
      {"a\xE0", 0},      {"a\xFF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeText(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                            static_cast<uint16_t>(c.bytes.size())),
              c.expected)
        << testing::PrintToString(c.bytes);
  }
}

class ClassifyTest : public fixture::FileAccessTest {
 protected:
  // Opens the file written at name (directories created) and classifies it.
  uint16_t Classify(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(dir_.path() + "/" + name).parent_path());
    const std::string path = dir_.Write(name, bytes);
    OFSTRUCT info;
    doc.fileHandle = OpenFile(path.c_str(), &info, OF_READ);
    EXPECT_NE(doc.fileHandle, HFILE_ERROR);
    doc.fileSize = static_cast<int64_t>(bytes.size());
    const uint16_t result = ClassifyContent(doc, options, sample_, path.c_str());
    EXPECT_EQ(_llseek(doc.fileHandle, 0, SEEK_CUR_), 0) << "left at its start";
    _lclose(doc.fileHandle);
    doc.fileHandle = HFILE_ERROR;
    return result;
  }
  uint8_t sample_[kWindowSize] = {};
};

TEST_F(ClassifyTest, ListsThenSignatureThenSample) {
  const std::string binary = "\xFF\xE0 binary";
  const std::string text = "plain text\r\n";
  std::string late(2000, 'a');
  late[1500] = '\xE9';
  std::string early = late;
  early[10] = '\xE9';
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t expected;
  };
  const Case cases[] = {
      {"NOTES.TXT", binary, 1},  // the lists decide without looking at the bytes
      {"BOOK.DOC", binary, 1},
      {"notes.txt", binary, 1},  // the extension is upper-cased
      {"PROG.EXE", text, 0},
      {"X.OC", binary, 1},  // tails of DOC and TXT
      {"X.XT", binary, 1},
      {"X.DO", binary, 0},  // only begins an entry: the sample decides
      {"X.TX", text, 1},
      {"README", binary, 0},
      {"README2", text, 1},
      {"NAME.", text, 1},
      {"old.dir/notes.txt", binary, 1},  // a folder's dot is no extension
      {"v1.exe/README", text, 1},        // nor is it one for a name without a dot
      {"archive.exe.txt", binary, 1},    // the name's last dot starts it
      {"tool.bin", "MZ" + text, 0},
      {"m.bin", "M", 1},
      {"empty.bin", "", 0},
      {"late.bin", late, 1},  // only the first 1000 bytes are looked at
      {"early.bin", early, 0},
      {"nul.bin", std::string(300, '\0'), 1},
      {"box.bin", "\xB3\xC4\xC4\xB3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Classify(c.name, c.bytes), c.expected);
  }
}

// Past the OEM scan: a first window of valid UTF-8 is text, whatever its bytes beyond ASCII;
// UTF-16 by its byte order mark or its NUL pattern. A binary stays a binary.
TEST_F(ClassifyTest, Utf8AndUtf16AreTextWhateverTheirBytes) {
  // The first 1000 bytes fail the OEM scan; the rest of the window decides.
  std::string pastWindow(kWindowSize, 'a');
  pastWindow.replace(10, 2, "\xC3\xA9");
  pastWindow[kWindowSize - 1] = '\xC3';  // a sequence the window's end cuts
  pastWindow += "\xA9 rest";
  std::string lateInvalid(kWindowSize - 10, 'a');
  lateInvalid.replace(10, 2, "\xC3\xA9");
  lateInvalid[20000] = '\xE9';
  std::string pastInvalid = pastWindow + "\xE9";  // beyond the first window: not looked at
  std::string utf16le, utf16be;
  for (const char c : std::string("Caf\xE9 lines\r\n")) {
    utf16le += std::string{c, '\0'};
    utf16be += std::string{'\0', c};
  }
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t expected;
  } const cases[] = {
      {"copyright", "Th\xC3\xA9veny\n", 1},
      {"cafe", "Caf\xC3\xA9", 1},
      {"cjk", "\xE4\xB8\xAD\xE6\x96\x87\n", 1},
      {"cut by the window", pastWindow, 1},
      {"cut by the file's end", "Caf\xE4\xB8", 0},
      {"invalid late in the window", lateInvalid, 0},
      {"invalid past the window", pastInvalid, 1},
      {"latin1", "caf\xE9\n", 0},
      {"le.bin", utf16le, 1},
      {"be.bin", utf16be, 1},
      {"bom-le.bin", "\xFF\xFE" + utf16le, 1},
      {"bom-be.bin", "\xFE\xFF" + utf16be, 1},
      {"shorts.bin", std::string("\x01\x00\x02\x00\x03\x00\xFF\x00", 8), 0},
      {"tool.bin", "MZ\xC3\xA9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Classify(c.name, c.bytes), c.expected);
  }
}

TEST_F(ClassifyTest, TextListIsSearchedFirstAndEntriesKeepTheirCase) {
  std::strcpy(options.hexExtensions, "TXT");
  EXPECT_EQ(Classify("a.TXT", "\xFF"), 1);  // in both lists: text
  std::strcpy(options.hexExtensions, "EXE");
  std::strcpy(options.textExtensions, "txt");
  EXPECT_EQ(Classify("b.txt", "\xFF"), 0);  // a lower-case entry never matches
  EXPECT_EQ(Classify("c.txt", "plain"), 1);
}

}  // namespace
