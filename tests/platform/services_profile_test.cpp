// The private profile reader and writer: matching without regard to case, values as stored,
// cuts to the caller's size, writes that keep every other byte, and atomic replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/api.h"
#include "tests/platform/services_support.h"

namespace platform::detail {
using ProfileWriteHook = bool (*)(const char* temporaryPath, const char* profilePath);
ProfileWriteHook SetProfileWriteHook(ProfileWriteHook hook);
int ProfileReads();
}  // namespace platform::detail

namespace {

using services_test::ReadBytes;
using services_test::ScratchDir;
using services_test::WriteBytes;

// The data mixes LF and CR LF line ends, repeats XORG in one section and in another, and ends
// without a line end. The blank after \x7f also ends the hex escape, which would otherwise swallow
// the e of "end".
const char kProfile[] =
    "; settings of the viewer\n"
    "orphan=before any section\n"
    "[Other]\n"
    "XORG=99\n"
    "[ quilvane ]\n"
    "  xorg  =  12  \n"
    "YORG=-4\r\n"
    "TEXEXT=\"  DOC,TXT  \"\n"
    "Empty=\n"
    ";XSIZE=5\n"
    "XORG=77\n"
    "Colour=16777215abc\n"
    "Binary=\x01\xff\x7f end\n"
    "\n"
    "[Tail]\n"
    "Last=no line end";

struct ReadCase {
  const char* section;
  const char* key;
  // Passed to the call as the buffer size. It must stay below the 96 bytes of the test's buffer,
  // because the byte at this index is checked afterwards.
  int size;
  const char* expected;  // "<default>" where the default must come back
};

TEST(ServicesProfile, ReadsStoredTextOrDefault) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  WriteBytes(path, kProfile);
  const ReadCase cases[] = {
      {"Quilvane", "XORG", 80, "12"},             // section and key in other case and blanks
      {"QUILVANE", " xOrG ", 80, "12"},           // the first of two matching keys
      {"Quilvane", "YORG", 80, "-4"},             // CR of a CR LF line dropped
      {"Quilvane", "TEXEXT", 80, "  DOC,TXT  "},  // quotes unwrapped, inner blanks kept
      {"Quilvane", "Empty", 80, ""},
      {"Quilvane", "XSIZE", 80, "<default>"},  // only a comment holds it
      {"Quilvane", "Binary", 80, "\x01\xff\x7f end"},
      {"Quilvane", "orphan", 80, "<default>"},  // lines before any section belong to none
      {"Other", "XORG", 80, "99"},
      {"Tail", "Last", 80, "no line end"},
      {"Missing", "XORG", 80, "<default>"},
      {"Quilvane", "Missing", 80, "<default>"},
      {"Quilvane", "Colour", 4, "167"},  // cut to size - 1
      {"Quilvane", "Colour", 1, ""},
      {"Quilvane", "Missing", 4, "<de"},  // the default is cut alike
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + " size " + std::to_string(c.size));
    char buffer[96];  // room beyond the size, to see that nothing lands there
    std::memset(buffer, '#', sizeof buffer);
    const int n =
        GetPrivateProfileString(c.section, c.key, "<default>", buffer, c.size, path.c_str());
    EXPECT_EQ(std::string(buffer), c.expected);
    // The answer counts the characters copied after any cut, without the terminator: "167" gives 3
    // for size 4.
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
  }
  char buffer[8] = "keep";
  EXPECT_EQ(GetPrivateProfileString("Quilvane", "XORG", "d", buffer, 0, path.c_str()), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST(ServicesProfile, ASectionStartsOnlyAtABracketedName) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  // The first line lacks its closing bracket, so XORG=5 belongs to no section. In the third line,
  // blanks inside the brackets and text after them do not matter.
  WriteBytes(path, "[Quilvane\nXORG=5\n[ Other ] tail\nYORG=6\n");
  // The result is unsigned, so a default of -1 comes back as the largest UINT.
  EXPECT_EQ(GetPrivateProfileInt("Quilvane", "XORG", -1, path.c_str()), static_cast<UINT>(-1));
  EXPECT_EQ(GetPrivateProfileInt("Other", "YORG", -1, path.c_str()), 6u);
}

TEST(ServicesProfile, MissingOrUnreadableFileGivesDefaults) {
  ScratchDir dir;
  char buffer[32];
  // The second path is the folder itself: it exists but cannot be read as a profile, and must
  // behave like a missing file.
  for (const std::string& path : {dir.Path("none.ini"), dir.path()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(GetPrivateProfileString("Quilvane", "TEXEXT", "DOC,TXT", buffer, sizeof buffer,
                                      path.c_str()),
              7);
    EXPECT_STREQ(buffer, "DOC,TXT");
    EXPECT_EQ(GetPrivateProfileInt("Quilvane", "XORG", 10, path.c_str()), 10);
  }
  // A null default counts as an empty one. The buffer still holds "DOC,TXT" from the loop, so the
  // check below shows that the call terminates it.
  EXPECT_EQ(GetPrivateProfileString("Quilvane", "X", nullptr, buffer, sizeof buffer,
                                    dir.Path("none.ini").c_str()),
            0);
  EXPECT_STREQ(buffer, "");
}

TEST(ServicesProfile, ReadsIntegers) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  WriteBytes(path,
             "[Quilvane]\nA=  42\nB=-4\nC=+7\nD=12abc\nE=abc\nF=\nG=99999999999\nH=-99999999\n"
             "I=65535\n");
  struct Case {
    const char* key;
    UINT expected;
  };
  // Reading stops at the first character that is no digit, so "12abc" gives 12. Values are held
  // within -32768 and 65535: 99999999999 becomes 65535 and -99999999 becomes -32768. The default
  // serves only a missing key; "abc" and an empty value are present and give 0.
  const Case cases[] = {
      {"A", 42},    {"B", static_cast<UINT>(-4)},
      {"C", 7},     {"D", 12},
      {"E", 0},     {"F", 0},
      {"G", 65535}, {"H", static_cast<UINT>(-32768)},
      {"I", 65535}, {"Missing", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("quilvane", c.key, 10, path.c_str()), c.expected);
  }
}

struct WriteCase {
  const char* name;
  const char* before;  // null: no file
  const char* section;
  const char* key;
  const char* value;
  // The whole file is compared, so a change to any unrelated byte fails the case.
  const char* after;
};

TEST(ServicesProfile, WritesOneEntryAndKeepsEveryOtherByte) {
  // A replacement keeps everything up to the value, including blanks after the equals sign, and
  // drops the rest of the line: "  xorg =  3 ; x" becomes "  xorg =  -20", because "; x" was part
  // of the old value. An added entry goes after the last line of its section that is not blank,
  // and takes the line end the file uses. If the line before it is unended, that line is completed
  // first.
  const WriteCase cases[] = {
      {"new file", nullptr, "Quilvane", "XORG", "10", "[Quilvane]\nXORG=10\n"},
      {"empty file", "", "Quilvane", "XORG", "10", "[Quilvane]\nXORG=10\n"},
      {"replace, spelling and blanks of the key kept",
       "; c\n[Other]\nXORG=1\n[quilvane]\nyorg=5\n  xorg =  3 ; x\nUnknown=x\n", "Quilvane", "XORG",
       "-20", "; c\n[Other]\nXORG=1\n[quilvane]\nyorg=5\n  xorg =  -20\nUnknown=x\n"},
      {"only the first duplicate", "[Q]\nK=1\nK=2\n", "q", "k", "3", "[Q]\nK=3\nK=2\n"},
      {"append after the last entry, before blank lines", "[Quilvane]\nXORG=1\n\n\n[Next]\nA=1\n",
       "Quilvane", "YORG", "2", "[Quilvane]\nXORG=1\nYORG=2\n\n\n[Next]\nA=1\n"},
      {"append to the first of two sections", "[Q]\nA=1\n[R]\n[Q]\nB=2\n", "Q", "C", "3",
       "[Q]\nA=1\nC=3\n[R]\n[Q]\nB=2\n"},
      {"new section after a file without a last line end", "[Other]\nA=1", "Quilvane", "XORG", "5",
       "[Other]\nA=1\n[Quilvane]\nXORG=5\n"},
      {"append to a last section without a last line end", "[Q]\nA=1", "Q", "B", "2",
       "[Q]\nA=1\nB=2\n"},
      {"last line of the section unended", "[Q]\nA=1\nx", "Q", "B", "2", "[Q]\nA=1\nx\nB=2\n"},
      {"blank unended last line stays last", "[Q]\nA=1\n  ", "Q", "B", "2", "[Q]\nA=1\nB=2\n  "},
      {"a lone CR ending the file is completed, not doubled", "[Other]\r\nA=1\r", "Q", "K", "1",
       "[Other]\r\nA=1\r\n[Q]\r\nK=1\r\n"},
      {"CR LF file: added lines end alike", "[Other]\r\nA=1\r\n", "Quilvane", "XORG", "5",
       "[Other]\r\nA=1\r\n[Quilvane]\r\nXORG=5\r\n"},
      {"CR LF replace keeps the line end", "[Q]\r\nK=1\r\nL=2\r\n", "Q", "K", "22",
       "[Q]\r\nK=22\r\nL=2\r\n"},
      {"section-less file", "just text\x01\xff\nno=section\n", "Q", "no", "x",
       "just text\x01\xff\nno=section\n[Q]\nno=x\n"},
      {"value that needs quotes", "[Q]\n", "Q", "K", " padded ", "[Q]\nK=\" padded \"\n"},
      {"empty value", "[Q]\nK=old\n", "Q", "K", "", "[Q]\nK=\n"},
      {"a section line without its bracket is kept and no section", "[Quilvane\nXORG=1\n",
       "Quilvane", "XORG", "5", "[Quilvane\nXORG=1\n[Quilvane]\nXORG=5\n"},
      {"nor does it end the section before it", "[Q]\nA=1\n[Q\nB=2\n[R]\n", "Q", "B", "3",
       "[Q]\nA=1\n[Q\nB=3\n[R]\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.Path("qv.ini");
    // Null leaves no file at all, while "" creates an empty one; the first two cases need that
    // difference.
    if (c.before != nullptr) WriteBytes(path, c.before);
    ASSERT_EQ(WritePrivateProfileString(c.section, c.key, c.value, path.c_str()), TRUE);
    EXPECT_EQ(ReadBytes(path), c.after);
    char back[64];
    GetPrivateProfileString(c.section, c.key, "<none>", back, sizeof back, path.c_str());
    // This is why " padded " is stored in quotes: the reader strips outer blanks from a bare
    // value, but keeps those within quotes.
    EXPECT_STREQ(back, c.value) << "reads back what was written";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"qv.ini"}) << "no temporary file is left";
  }
}

TEST(ServicesProfile, RefusedWritesLeaveTheFileAlone) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  const std::string before = "[Q]\nK=1\n";
  WriteBytes(path, before);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* profile;
  };
  // The parent folders do not exist, and a write is not expected to create them.
  const std::string inMissingDir = dir.Path("no/such/dir/qv.ini");
  // A line break would split the entry, a bracket would end the section name early, and an equals
  // sign in the key would move the point where key and value part. A null value is refused too and
  // does not delete the key. The last two entries are well formed and fail because of their
  // profile path.
  const Case cases[] = {
      {"Q", "K", "two\nlines", path.c_str()}, {"Q", "K\r", "1", path.c_str()},
      {"Q]", "K", "1", path.c_str()},         {"Q", "K=", "1", path.c_str()},
      {"Q", "", "1", path.c_str()},           {"Q", "K", nullptr, path.c_str()},
      {"Q", "K", "1", inMissingDir.c_str()},  {"Q", "K", "1", dir.path().c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + " in " + c.profile);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, c.profile), FALSE);
    // The profile in the scratch folder is checked in every round, even when the refused write was
    // aimed elsewhere.
    EXPECT_EQ(ReadBytes(path), before);
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"qv.ini"});
}

// Lines longer than anything the reader looks at are copied whole, and read past.
TEST(ServicesProfile, HugeLinesAreKeptAndSkipped) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  // This line stands before any section and is far longer than a usual read buffer; the section
  // header after it must still be recognised as the start of a line.
  const std::string longLine = "junk=" + std::string(300000, 'x') + "\r\n";
  const std::string longValue = "[Q]\r\nBig=" + std::string(200000, 'v') + "\r\n";
  WriteBytes(path, longLine + longValue + "K=1\r\n");
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileString("Q", "K", "", buffer, sizeof buffer, path.c_str()), 1);
  // The 200000 characters are cut to the 15 that fit before the terminator.
  EXPECT_EQ(GetPrivateProfileString("Q", "Big", "", buffer, sizeof buffer, path.c_str()), 15);
  EXPECT_EQ(std::string(buffer), std::string(15, 'v'));

  ASSERT_EQ(WritePrivateProfileString("Q", "K", "2", path.c_str()), TRUE);
  EXPECT_EQ(ReadBytes(path), longLine + longValue + "K=2\r\n");
  ASSERT_EQ(WritePrivateProfileString("Q", "Big", "small", path.c_str()), TRUE);
  // K=2 from the previous write remains, and the file shrinks by the long value without leaving
  // any of its tail behind.
  EXPECT_EQ(ReadBytes(path), longLine + "[Q]\r\nBig=small\r\nK=2\r\n");
}

TEST(ServicesProfile, WriteKeepsPermissionsAndLinks) {
  ScratchDir dir;
  const std::string real = dir.Path("real.ini");
  const std::string link = dir.Path("link.ini");
  WriteBytes(real, "[Q]\nK=1\n");
  // A private temporary file usually has mode 0600, so 0640 shows whether the profile's own
  // permissions are carried over.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  // Renaming onto the link's own name would put a regular file in its place, so the replacement
  // has to happen at the file it points to.
  ASSERT_EQ(WritePrivateProfileString("Q", "K", "2", link.c_str()), TRUE);
  struct stat status {};
  // lstat looks at the link itself, whereas stat below follows it to the profile.
  ASSERT_EQ(::lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link still points at the profile";
  ASSERT_EQ(::stat(real.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(real), "[Q]\nK=2\n");
}

// A link whose target does not exist yet is written through: the target is made where the link
// (or a chain of links, relative ones from their own folder) points, and the link stays.
TEST(ServicesProfile, WriteThroughADanglingLink) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.Path("conf").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("conf/hop.ini", dir.Path("link.ini").c_str()), 0);
  ASSERT_EQ(::symlink("real.ini", dir.Path("conf/hop.ini").c_str()), 0);
  const std::string link = dir.Path("link.ini");
  ASSERT_EQ(WritePrivateProfileString("Q", "K", "1", link.c_str()), TRUE);
  struct stat status {};
  ASSERT_EQ(::lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  ASSERT_EQ(::lstat(dir.Path("conf/hop.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ReadBytes(dir.Path("conf/real.ini")), "[Q]\nK=1\n");
  char back[8];
  GetPrivateProfileString("Q", "K", "", back, sizeof back, link.c_str());
  EXPECT_STREQ(back, "1");

  // A link into a folder that does not exist is refused, and kept.
  const std::string nowhere = dir.Path("nowhere.ini");
  ASSERT_EQ(::symlink("missing/real.ini", nowhere.c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString("Q", "K", "1", nowhere.c_str()), FALSE);
  ASSERT_EQ(::lstat(nowhere.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// Lookups read the file once, not once a key; a write of ours or a change from outside is
// seen by the next lookup.
TEST(ServicesProfile, LookupsReadTheFileOnce) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  WriteBytes(path, "[Other]\nA=9\n[Q]\nA=1\nB=2\na=dup\n");
  char value[16];
  const int before = platform::detail::ProfileReads();
  for (int round = 0; round < 3; ++round) {
    GetPrivateProfileString("Q", "A", "", value, sizeof value, path.c_str());
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(GetPrivateProfileInt("q", " b ", 0, path.c_str()), 2u);
    GetPrivateProfileString("Q", "Missing", "none", value, sizeof value, path.c_str());
    EXPECT_STREQ(value, "none");
  }
  EXPECT_EQ(platform::detail::ProfileReads() - before, 1);
  GetPrivateProfileString("Other", "A", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "9");

  ASSERT_EQ(WritePrivateProfileString("Q", "B", "3", path.c_str()), TRUE);
  EXPECT_EQ(GetPrivateProfileInt("Q", "B", 0, path.c_str()), 3u);
  WriteBytes(path, "[Q]\nB=44\n");
  EXPECT_EQ(GetPrivateProfileInt("Q", "B", 0, path.c_str()), 44u);
  ::unlink(path.c_str());
  EXPECT_EQ(GetPrivateProfileInt("Q", "B", 7, path.c_str()), 7u);

  // A section too big to keep whole still answers every key, the ones past what is kept too.
  std::string big = "[Q]\n";
  for (int i = 0; i < 100000; ++i)
    big += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  big += "Last=end\n";
  WriteBytes(path, big);
  EXPECT_EQ(GetPrivateProfileInt("Q", "key5", 0, path.c_str()), 5u);
  GetPrivateProfileString("Q", "key99999", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "99999");
  GetPrivateProfileString("Q", "Last", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "end");
}

// Between writing the new file and renaming it, the old profile is still whole and the new
// one is complete; abandoning the write there leaves the old file and no stray file.
std::string seenOld, seenNew;
// The hook is a plain function pointer and cannot capture anything, so what it sees goes into
// globals. Both files are read here because the temporary one is gone once the write has returned.
bool RecordAndAbandon(const char* temporaryPath, const char* profilePath) {
  seenNew = ReadBytes(temporaryPath);
  seenOld = ReadBytes(profilePath);
  return false;
}
// Counts hook calls, one for each replacement of the file; the test sets it back to zero after
// each case.
int replacements = 0;
bool RecordAndGoOn(const char* temporaryPath, const char*) {
  seenNew = ReadBytes(temporaryPath);
  ++replacements;
  return true;
}
// _exit runs no destructors or exit handlers, so nothing tidies up, much as in a real crash. The
// status 42 tells this exit from other endings.
bool CrashHere(const char*, const char*) {
  ::_exit(42);
}

TEST(ServicesProfile, ReplacementIsAtomic) {
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  const std::string before = "; keep\r\n[Quilvane]\r\nXORG=1\r\n";
  WriteBytes(path, before);

  auto previous = platform::detail::SetProfileWriteHook(RecordAndAbandon);
  EXPECT_EQ(WritePrivateProfileString("Quilvane", "XORG", "2", path.c_str()), FALSE);
  // The previous hook goes back before the checks, so the later writes in this test are not
  // abandoned as well.
  platform::detail::SetProfileWriteHook(previous);
  EXPECT_EQ(seenOld, before);
  EXPECT_EQ(seenNew, "; keep\r\n[Quilvane]\r\nXORG=2\r\n");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"qv.ini"});

  // A crash at that moment leaves the old file byte for byte.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process. In the threadsafe style the child starts the test
  // program anew and runs this test from its beginning, with its own scratch folder, so the hook
  // set inside never reaches the parent.
  EXPECT_EXIT(
      {
        platform::detail::SetProfileWriteHook(CrashHere);
        WritePrivateProfileString("Quilvane", "XORG", "3", path.c_str());
      },
      testing::ExitedWithCode(42), "");
  EXPECT_EQ(ReadBytes(path), before);

  // A write killed there leaves its temporary file beside the profile (the crash above left
  // one in the scratch folder of its own process): the next write removes such leftovers,
  // but no file of another name.
  WriteBytes(dir.Path(".qvprofile-Ab12Z9"), "[Quilvane]\nXORG=3\n");
  // It shares the prefix of the leftover above, but has seven characters after the dash instead of
  // six, so a match on the prefix alone would wrongly remove it.
  WriteBytes(dir.Path(".qvprofile-notours"), "x");
  ASSERT_EQ(WritePrivateProfileString("Quilvane", "XORG", "4", path.c_str()), TRUE);
  EXPECT_EQ(ReadBytes(path), "; keep\r\n[Quilvane]\r\nXORG=4\r\n");
  // The leftover is gone and the similar name remains. The list is compared in order, with the dot
  // file first.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{".qvprofile-notours", "qv.ini"}));
}

// Several keys go into the section in one replacement of the file: present ones replaced where
// they stand, missing ones after the section's last entry in the order given.
TEST(ServicesProfile, SeveralKeysAreWrittenInOneReplacement) {
  struct Case {
    const char* name;
    const char* before;  // null: no file
    const char* after;
  };
  const Case cases[] = {
      {"new file", nullptr, "[Q]\nA=1\nB=2\nC=3\n"},
      {"some present, in another order", "[Q]\nC=old\nX=kept\n\n[R]\nA=other\n",
       "[Q]\nC=3\nX=kept\nA=1\nB=2\n\n[R]\nA=other\n"},
      {"section last, CR LF lines", "; c\r\n[q]\r\nb=old\r\n",
       "; c\r\n[q]\r\nb=2\r\nA=1\r\nC=3\r\n"},
      {"no section yet", "[R]\nA=9", "[R]\nA=9\n[Q]\nA=1\nB=2\nC=3\n"},
      {"a replaced last line without its end", "[Q]\nX=30\nB=old", "[Q]\nX=30\nB=2\nA=1\nC=3\n"},
      {"the same in a CR LF file", "[Q]\r\nB=old", "[Q]\r\nB=2\r\nA=1\r\nC=3\r\n"},
      {"a replaced last line ending in a lone CR", "[Q]\nB=old\r", "[Q]\nB=2\nA=1\nC=3\n"},
  };
  const char* const keys[] = {"A", "B", "C"};
  const char* const values[] = {"1", "2", "3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.Path("qv.ini");
    if (c.before != nullptr) WriteBytes(path, c.before);
    seenNew.clear();
    auto previous = platform::detail::SetProfileWriteHook(RecordAndGoOn);
    ASSERT_EQ(WritePrivateProfileKeys("Q", keys, values, 3, path.c_str()), TRUE);
    platform::detail::SetProfileWriteHook(previous);
    EXPECT_EQ(ReadBytes(path), c.after);
    EXPECT_EQ(replacements, 1);
    replacements = 0;
  }
  // One bad key refuses the whole write.
  ScratchDir dir;
  const std::string path = dir.Path("qv.ini");
  WriteBytes(path, "[Q]\nA=0\n");
  const char* const bad[] = {"A", "B=", "C"};
  EXPECT_EQ(WritePrivateProfileKeys("Q", bad, values, 3, path.c_str()), FALSE);
  EXPECT_EQ(ReadBytes(path), "[Q]\nA=0\n");
}

// A profile the user made read-only is not replaced, though its folder could be written.
TEST(ServicesProfile, AReadOnlyProfileIsNotReplaced) {
  // Replacing a file by rename needs write permission on the folder, not on the file, so the
  // system would not refuse by itself; the writer has to respect the profile's mode. Mode 0000
  // also denies reading.
  for (const mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(mode);
    ScratchDir dir;
    const std::string path = dir.Path("qv.ini");
    WriteBytes(path, "[Q]\nK=1\n");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_EQ(WritePrivateProfileString("Q", "K", "2", path.c_str()), FALSE);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The refused write must not have loosened the permissions either.
    EXPECT_EQ(status.st_mode & 07777, mode);
    ::chmod(path.c_str(), 0600);
    // The mode was opened up just before, since a file of mode 0000 could not be read back for
    // this check.
    EXPECT_EQ(ReadBytes(path), "[Q]\nK=1\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"qv.ini"});
  }
}

// Sets an environment variable (null: unsets it) for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Locates the profile from its place beside the program and writes a key there; answers what
// went wrong, empty when the profile went where expected and its folder was made as it should be.
std::string LocateAndWrite(const std::string& beside, const std::string& expected) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s", beside.c_str());
  const bool moved = expected != beside;
  if (LocateProfile(path, sizeof path, "quilvane") != (moved ? TRUE : FALSE))
    return "LocateProfile answered wrongly";
  if (std::string(path) != expected) return "profile at " + std::string(path);
  if (!moved) return "";
  // Reading before the first write finds nothing and makes nothing; the write makes the
  // folders, private to the user.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (GetPrivateProfileInt("Quilvane", "XORG", 7, path) != 7u) return "a key read before a write";
  if (std::filesystem::exists(folder)) return "a read made the folder";
  if (!WritePrivateProfileString("Quilvane", "XORG", "12", path)) return "the write failed";
  if (ReadBytes(path) != "[Quilvane]\nXORG=12\n") return "wrote " + ReadBytes(path);
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || (status.st_mode & 0777) != 0700u)
    return "the folder is not private";
  if (std::filesystem::exists(beside)) return "a profile was made beside the program";
  return "";
}

// Runs check in a child process as the user nobody and answers its text.
template <typename Check>
std::string RunAsUser(Check check) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string text = setgid(65534) == 0 && setuid(65534) == 0 ? check() : "no user";
    if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  return text;
}

// Where the profile lives: beside the program when it is there, or when the program's folder can
// be written; else in the user's configuration folder.
TEST(ServicesProfile, LocatesTheProfileBesideTheProgramOrInTheUsersFolder) {
  struct Case {
    const char* name;
    bool besideExists, writable;  // writable: the program's folder
    const char* xdg;              // XDG_CONFIG_HOME; null: unset
    const char* home;             // HOME, under the scratch folder
    const char* where;            // "beside", or the profile's path under the scratch folder
  };
  const Case cases[] = {
      {"a portable copy", false, true, "/unused", "home", "beside"},
      {"a profile beside a program in a folder it cannot write", true, false, "/unused", "home",
       "beside"},
      {"a folder it cannot write", false, false, "XDG", "home", "XDG/quilvane/qv.ini"},
      {"no XDG_CONFIG_HOME", false, false, nullptr, "home", "home/.config/quilvane/qv.ini"},
      {"a relative XDG_CONFIG_HOME", false, false, "relative", "home",
       "home/.config/quilvane/qv.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directories(dir.Path("prefix/bin"));
    std::filesystem::create_directories(dir.Path(c.home));
    const std::string beside = dir.Path("prefix/bin/qv.ini");
    if (c.besideExists) WriteBytes(beside, "[Quilvane]\n");
    const std::string xdg = c.xdg == nullptr ? ""
                            : (c.xdg[0] == '/' || std::strcmp(c.xdg, "relative") == 0)
                                ? std::string(c.xdg)
                                : dir.Path(c.xdg);
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg == nullptr ? nullptr : xdg.c_str());
    ScopedEnv homeEnv("HOME", dir.Path(c.home).c_str());
    const std::string expected = std::strcmp(c.where, "beside") == 0 ? beside : dir.Path(c.where);
    // Root writes every folder, so a folder it cannot write is tried as an ordinary user.
    const bool asUser = !c.writable && geteuid() == 0;
    if (asUser) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        chmod(entry.path().c_str(), 0777);
      chmod(dir.path().c_str(), 0777);
    }
    if (!c.writable) chmod(dir.Path("prefix/bin").c_str(), 0555);
    EXPECT_EQ(asUser ? RunAsUser([&] { return LocateAndWrite(beside, expected); })
                     : LocateAndWrite(beside, expected),
              "");
  }
}

// A path the buffer cannot hold leaves the profile where it was.
TEST(ServicesProfile, LocatingKeepsAPathTheBufferCannotHold) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path("prefix/bin"));
  const std::string longFolder = dir.Path(std::string(200, 'x'));
  ScopedEnv xdgEnv("XDG_CONFIG_HOME", longFolder.c_str());
  const std::string beside = dir.Path("prefix/bin/qv.ini");
  auto locate = [&]() -> std::string {
    std::vector<char> path(beside.size() + 20);
    std::snprintf(path.data(), path.size(), "%s", beside.c_str());
    if (LocateProfile(path.data(), static_cast<int>(path.size()), "quilvane") != FALSE)
      return "located";
    return std::string(path.data()) == beside ? "" : "path changed: " + std::string(path.data());
  };
  chmod(dir.path().c_str(), 0777);
  chmod(dir.Path("prefix").c_str(), 0777);
  chmod(dir.Path("prefix/bin").c_str(), 0555);
  EXPECT_EQ(geteuid() == 0 ? RunAsUser(locate) : locate(), "");
}

}  // namespace
