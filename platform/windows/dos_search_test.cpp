/*
 * Checks the directory search, the two pattern matchers and the splitting of paths. The search
 * tests create dated files on a temporary drive C: and compare the names, stamps, sizes and
 * attributes that come back, while the others run tables of cases without touching a file. A
 * search begins with first(), which collects and sorts its matches and already gives one of them;
 * next() on the same object gives the rest until it returns false.
 */
#include "platform/windows/dos_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_names.h"
#include "platform/windows/qt_testing.h"
#include "tests/testing/temp_prefix.h"

namespace {

using dos::FileSearch;
using dos::FindEntry;
using testing_support::TempPrefix;

// Packs a date and a time as DOS does: years since 1980 from bit 9, the month from bit 5, the day
// below; hours from bit 11, minutes from bit 5, seconds zero. 25 May 1993, 10:30 gives 13 << 9 | 5
// << 5 | 25 = 0x1AB9 and 10 << 11 | 30 << 5 = 0x53C0. The year must not be before 1980.
dos::Stamp stamp(int year, int month, int day, int hour, int minute) {
  return dos::Stamp{static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day),
                    static_cast<uint16_t>(hour << 11 | minute << 5)};
}

void write_dated(const char* dos_path, const dos::Stamp& when) {
  dos::DosFile* file = dos::DosFile::open(dos_path, "w");
  ASSERT_NE(file, nullptr) << dos_path;
  file->write_text("x\n");
  ASSERT_TRUE(file->set_stamp(when));
  ASSERT_TRUE(dos::DosFile::close(file));
}

// Searches without long names, so entries that are known only by an alias do not appear.
std::vector<std::string> names(const char* path, unsigned attributes = dos::FA_NORMAL) {
  std::vector<std::string> out;
  FileSearch search;
  FindEntry entry;
  for (bool found = search.first(path, attributes, entry); found; found = search.next(entry))
    out.push_back(entry.name);
  return out;
}

class DosSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    prefix_.make_dir(prefix_.host("LOGS/SUB.DIR"));
    write_dated("C:\\LOGS\\A.LOG", stamp(1993, 5, 25, 10, 30));
    write_dated("C:\\LOGS\\B.TXT", stamp(1993, 5, 1, 8, 0));
    write_dated("C:\\LOGS\\NOEXT", stamp(1993, 5, 3, 9, 0));
    // This name and the next three are no 8.3 names: a base of 12 characters, a space in a base of
    // 9, a leading dot, two dots. The Japanese one after them is, as its base takes 4 bytes in
    // code page 932.
    prefix_.write(prefix_.host("LOGS/LONGFILENAME.LOG"), "long");
    prefix_.write(prefix_.host("LOGS/two words.log"), "space");
    prefix_.write(prefix_.host("LOGS/.hidden"), "dot");
    prefix_.write(prefix_.host("LOGS/A.B.C"), "dots");
    prefix_.write(prefix_.host("LOGS/") + reinterpret_cast<const char*>(u8"ログ.LOG"), "sjis");
  }
  TempPrefix prefix_;
};

TEST_F(DosSearchTest, ReportsEight3NamesWithTheirStampsAndSkipsOthers) {
  FileSearch search;
  FindEntry entry;
  ASSERT_TRUE(search.first("C:\\LOGS\\*.*", dos::FA_NORMAL, entry));
  std::vector<FindEntry> found{entry};
  while (search.next(entry)) found.push_back(entry);
  std::vector<std::string> seen;
  for (const FindEntry& e : found) seen.push_back(e.name);
  // The order is by unsigned bytes, so the name that starts with 0x83 comes after the ASCII ones.
  // SUB.DIR matches the pattern but is a directory, which FA_NORMAL does not admit.
  EXPECT_EQ(seen, (std::vector<std::string>{"A.LOG", "B.TXT", "NOEXT", windows_testing::sjis(u8"ログ.LOG")}));
  EXPECT_EQ(found[0].stamp.date, stamp(1993, 5, 25, 0, 0).date);
  EXPECT_EQ(found[0].stamp.time, stamp(1993, 5, 25, 10, 30).time);
  EXPECT_EQ(found[1].stamp.date, stamp(1993, 5, 1, 0, 0).date);
  EXPECT_EQ(found[0].size, 3u);  // "x" and CR LF
  EXPECT_EQ(found[0].attrib & dos::FA_DIREC, 0u);
}

TEST_F(DosSearchTest, DirectoriesOnlyWhenAskedFor) {
  EXPECT_EQ(names("C:\\LOGS\\*.DIR"), std::vector<std::string>{});
  EXPECT_EQ(names("C:\\LOGS\\*.DIR", dos::FA_DIREC), std::vector<std::string>{"SUB.DIR"});
}

TEST_F(DosSearchTest, ReadOnlyFilesAreOrdinaryFiles) {
  // The search takes FA_RDONLY from the owner's write bit, which this mode clears, and does not
  // filter by it.
  ASSERT_EQ(chmod(prefix_.host("LOGS/B.TXT").c_str(), 0444), 0);
  FileSearch search;
  FindEntry entry;
  ASSERT_TRUE(search.first("C:\\LOGS\\B.TXT", dos::FA_NORMAL, entry));
  EXPECT_NE(entry.attrib & dos::FA_RDONLY, 0u);
}

TEST_F(DosSearchTest, ARelativePathSearchesTheCurrentDirectory) {
  ASSERT_TRUE(dos::change_dir("C:\\LOGS"));
  EXPECT_EQ(names("?.log"), std::vector<std::string>{"A.LOG"});
  EXPECT_EQ(names("C:*.TXT"), std::vector<std::string>{"B.TXT"});
}

TEST_F(DosSearchTest, AMissingDirectoryOrEmptyPatternFindsNothing) {
  FileSearch search;
  FindEntry entry;
  EXPECT_FALSE(search.first("C:\\NOWHERE\\*.*", dos::FA_NORMAL, entry));
  // A path that ends in a backslash leaves an empty pattern, which matches no name, not even in a
  // directory full of files.
  EXPECT_FALSE(search.first("C:\\LOGS\\", dos::FA_NORMAL, entry));
  EXPECT_FALSE(search.next(entry));
}

struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

// Names of test cases stay ASCII: code page 932 bytes are shown as hexadecimal.
std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Without the unsigned type a byte such as 0x83 could be negative, pass for ASCII in the test
    // below and be printed as it is.
    auto byte = static_cast<unsigned char>(*p);
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += byte < 0x80 ? std::string(1, *p) : std::string(hex);
  }
  return out;
}

// GoogleTest finds this by its name and uses it to show a parameter, in place of the raw bytes of
// the struct.
void PrintTo(const PatternCase& c, std::ostream* out) { *out << printable(c.name) << " ~ " << printable(c.pattern); }

class PatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, MatchesAsDosDoes) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(dos::matches_pattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// Base and extension are clipped to 8 and 3 bytes before they are compared, so "LONGFILENAME.TXT"
// finds LONGFILE.TXT and "A.LOGS" finds A.LOG. A star ends the comparison of its part, so the X in
// "A*X.LOG" is never looked at. In the last case the second bytes 0x4F and 0x6F are 'O' and 'o' in
// ASCII: folding case byte by byte would make two different characters equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternTest,
    testing::Values(PatternCase{"A.LOG", "*.*", true}, PatternCase{"NOEXT", "*.*", true},
                    PatternCase{"A.LOG", "*.log", true}, PatternCase{"A.LOG", "*.TXT", false},
                    PatternCase{"NOEXT", "*", true}, PatternCase{"A.LOG", "*", false},
                    PatternCase{"A.LOG", "?.LOG", true}, PatternCase{"AB.LOG", "?.LOG", false},
                    PatternCase{"A.LOG", "A?.LOG", true}, PatternCase{"A.LO", "A.LO?", true},
                    PatternCase{"ABC.LOG", "A*X.LOG", true},
                    PatternCase{"LONGFILE.TXT", "LONGFILENAME.TXT", true},
                    PatternCase{"A.LOG", "A.LOGS", true}, PatternCase{"A.LOG", "", false},
                    PatternCase{"\x83\x8D\x83\x4F.LOG", "\x83\x8D?.LOG", true},
                    PatternCase{"\x83\x8D\x83\x4F.LOG", "\x83\x8D\x83\x6F.LOG", false}));

// Long names are found only when asked for, by their aliases, the pattern matched against the
// alias and against the name; hidden files never.
TEST_F(DosSearchTest, ALongNameSearchFindsEveryNameByItsAlias) {
  struct Case {
    const char* pattern;
    std::vector<std::string> found;  // alias=name, or the 8.3 name alone
  };
  // The results are ordered by alias, not by long name, so A.B.C stands between A.LOG and B.TXT as
  // AB~1.C. "two*" has no extension and so misses the alias TWOWOR~1.LOG; it is the long name that
  // matches.
  const Case cases[] = {
      {"C:\\LOGS\\*.*", {"A.LOG", "AB~1.C=A.B.C", "B.TXT", "LONGFI~1.LOG=LONGFILENAME.LOG", "NOEXT",
                           "TWOWOR~1.LOG=two words.log", windows_testing::sjis(u8"ログ.LOG")}},
      {"C:\\LOGS\\*.log", {"A.LOG", "LONGFI~1.LOG=LONGFILENAME.LOG", "TWOWOR~1.LOG=two words.log",
                             windows_testing::sjis(u8"ログ.LOG")}},
      {"C:\\LOGS\\two*", {"TWOWOR~1.LOG=two words.log"}},
      // DOS takes "*words*" as "*": every 8.3 name without an extension.
      {"C:\\LOGS\\*words*", {"NOEXT", "TWOWOR~1.LOG=two words.log"}},
      {"C:\\LOGS\\longfilename.log", {"LONGFI~1.LOG=LONGFILENAME.LOG"}},
      {"C:\\LOGS\\TWOWOR~1.*", {"TWOWOR~1.LOG=two words.log"}},
      {"C:\\LOGS\\.hid*", {}},
  };
  for (const Case& c : cases) {
    FileSearch search(true);
    FindEntry entry;
    std::vector<std::string> seen;
    for (bool found = search.first(c.pattern, dos::FA_NORMAL, entry); found; found = search.next(entry))
      seen.push_back(std::string(entry.name) + (entry.long_name.empty() ? "" : "=" + entry.long_name));
    EXPECT_EQ(seen, c.found) << c.pattern;
  }
}

struct LongPatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

// A dot is a character like the others here, so the star in "*.log" takes "session.2024".
// "capture.*" matches by a second try without its last two characters. Unlike in an 8.3 match, "?"
// must take a character, so "a?b" misses "ab".
TEST(LongPattern, MatchesTheNameAsAWhole) {
  // Must outlive the table, which keeps only a pointer to its text.
  const std::string many_a(200, 'a');
  const LongPatternCase cases[] = {
      {"session.2024.log", "*.log", true},
      {"session.2024.log", "*.LOG", true},
      {"session.2024.log", "*.txt", false},
      {"session.2024.log", "session.*", true},
      {"capture", "*.*", true},
      {"capture", "*", true},
      {"capture", "capture.*", true},
      {"Nifty Log.TXT", "nifty*.txt", true},
      {"axb", "a?b", true},
      {"ab", "a?b", false},
      {"\x83\x8D\x83\x4F 6.txt", "\x83\x8D*", true},
      {"\x83\x8D\x83\x4F.txt", "?.txt", false},
      {"\x83\x8D\x83\x4F.txt", "??.txt", true},
      {"a.log", "", false},
      // Many stars cost the product of the lengths, not their powers.
      {many_a.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", false},
  };
  for (const LongPatternCase& c : cases)
    EXPECT_EQ(dos::matches_long_pattern(c.name, c.pattern), c.matches) << printable(c.name) << " ~ " << c.pattern;
}

TEST(SplitPath, CutsAfterTheLastBackslashOrTheDrive) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  // In the last case the first 0x5C is stepped over with its lead byte, the real backslash at
  // index 2 sets the cut to 3, and the 0x5C after it is stepped over too.
  for (const Case& c : {Case{"C:\\LOGS\\*.TXT", "C:\\LOGS\\", "*.TXT"}, Case{"c:*.txt", "c:", "*.txt"},
                        Case{"*.*", "", "*.*"}, Case{"..\\A.LOG", "..\\", "A.LOG"}, Case{"C:\\", "C:\\", ""},
                        // 0x5C as the second byte of a double-byte character is no backslash.
                        Case{"\x95\x5C\\\x95\x5C.TXT", "\x95\x5C\\", "\x95\x5C.TXT"}}) {
    dos::PathSplit split = dos::split_path(c.path);
    EXPECT_EQ(split.dir, c.dir) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
  }
}

}  // namespace
