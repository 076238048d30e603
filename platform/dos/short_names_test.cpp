/*
 * Checks the 8.3 aliases that stand for host names DOS cannot use, and the way back from a DOS
 * path to the host name. The first and last tests work on strings alone; the others write files
 * below a TempPrefix and look at whole folders. There the order of calls is part of what is
 * tested: asking for an alias ties it to a host name, and later to_host calls follow that tie.
 */
#include "platform/dos/short_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// In C++20 a u8 literal is made of char8_t and does not convert to std::string; the cast keeps its
// UTF-8 bytes whatever encoding plain literals have.
const char* utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(ShortNames, AliasesAsWindowsMakesThem) {
  struct Case {
    const char* what;
    std::string host_name;
    int n;
    std::string alias;  // code page 932
  };
  // The base, the tilde and the number share eight bytes, so ~1 leaves six for the base, ~10 five
  // (VERYL) and ~123456 one (V). Double-byte characters count two: after A, 日 and 本 five bytes are
  // used, and 語 would make seven, so it goes whole and the sixth byte stays unused.
  const Case cases[] = {
      {"a long name", "2024-06-11-nifty.log", 1, "2024-0~1.LOG"},
      {"the dots but the last go", "session.2024.log", 1, "SESSIO~1.LOG"},
      {"blanks go", "ni fty.log", 1, "NIFTY~1.LOG"},
      {"Japanese in six bytes", utf8(u8"ニフティ 6月.txt"), 1, "ニフテ~1.TXT"},
      {"no half of a double-byte character", utf8(u8"a日本語.log"), 2, "A日本~2.LOG"},
      {"an extension cut to whole characters", utf8(u8"abc.日本語"), 1, "ABC~1.日"},
      {"no extension", "capture-2024-06-11", 1, "CAPTUR~1"},
      {"a character without a code page 932 form", utf8(u8"log🎉.txt"), 1, "LOG_~1.TXT"},
      {"bytes DOS refuses", "a+b,c;d=e[f]g.log", 1, "A_B_C_~1.LOG"},
      {"a control character", "a\tb.log", 1, "A_B~1.LOG"},
      {"a byte that is no UTF-8", "caf\xe9 au lait.txt", 1, "CAF_AU~1.TXT"},
      {"a leading dot starts no extension", ".bashrc", 1, "BASHRC~1"},
      {"a long extension", "DAY0525.TEXT", 1, "DAY052~1.TEX"},
      {"two digits shorten the base", "verylongname.html", 10, "VERYL~10.HTM"},
      {"six digits leave one byte", "verylongname.html", 123456, "V~123456.HTM"},
      {"nothing left of the base", "....", 1, "_~1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::alias_with_number(c.host_name, c.n), c.alias) << c.what;
    // Guards the table itself: an expected alias must be a name DOS accepts.
    EXPECT_TRUE(dos::is_8_3_name(c.alias)) << c.what;
  }
}

TEST(ShortNames, OwnNamesAreKeptAndOthersNamedOnce) {
  TempPrefix prefix;
  std::string dir = prefix.host("LOGS");
  for (const char* name : {"NIFTY~1.LOG", "NIF0525.LOG", "ni fty.log", "ni fty.txt", "nif ty.log", "abcdefg h.log",
                           "abcdefgh1.txt"})
    prefix.write(dir + "/" + name, "x");
  // The folder is read anew for each question, so an alias has to hold from one listing to the
  // next.
  auto name_of = [&dir](const char* name) { return dos::dos_name_of_entry(dir, name, dos::FolderEntries::read(dir)); };
  EXPECT_EQ(name_of("NIF0525.LOG"), "NIF0525.LOG");
  EXPECT_EQ(name_of("NIFTY~1.LOG"), "NIFTY~1.LOG");
  // The first number whose names (the alias, NAME.bak and NAME.rst beside it) are no other
  // file's names.
  EXPECT_EQ(name_of("ni fty.log"), "NIFTY~2.LOG");
  // Numbers follow the order of asking: ni fty.txt comes earlier in the folder's list above, but
  // is asked for later and gets 4.
  EXPECT_EQ(name_of("nif ty.log"), "NIFTY~3.LOG");
  // NIFTY~1.TXT to NIFTY~3.TXT are free as such, but their .bak and .rst names would also belong
  // to the .LOG files with those numbers.
  EXPECT_EQ(name_of("ni fty.txt"), "NIFTY~4.TXT");
  // Asked again, the same alias.
  EXPECT_EQ(name_of("ni fty.log"), "NIFTY~2.LOG");
  // Without its blank the base has just eight letters, yet it is still cut to six and numbered,
  // since the host name is not a DOS name as it stands.
  EXPECT_EQ(name_of("abcdefg h.log"), "ABCDEF~1.LOG");
  EXPECT_EQ(name_of("abcdefgh1.txt"), "ABCDEF~2.TXT");
}

TEST(ShortNames, AnAliasAndTheNamesBesideItLeadToTheHostNames) {
  TempPrefix prefix;
  std::string dir = prefix.host("LOGS");
  prefix.write(dir + "/2024-06-11-nifty.log", "x");
  prefix.write(dir + "/2024-0~1.RST", "a file of its own");
  // Number 1 is passed over because the .RST beside that alias would be the other file written
  // above.
  ASSERT_EQ(dos::alias_of_entry(dir, "2024-06-11-nifty.log"), "2024-0~2.LOG");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~2.LOG"), dir + "/2024-06-11-nifty.log");
  EXPECT_EQ(dos::to_host("c:\\logs\\2024-0~2.log"), dir + "/2024-06-11-nifty.log");
  // No .bak exists on the host; the path is still led to the long name, so that a backup made
  // through the alias lies beside its original.
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~2.bak"), dir + "/2024-06-11-nifty.bak");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~2.rst"), dir + "/2024-06-11-nifty.rst");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~1.RST"), dir + "/2024-0~1.RST");
  // Only the alias itself, .bak and .rst lead to the long name; another extension is taken as a
  // plain host name.
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~2.TXT"), dir + "/2024-0~2.TXT");
  EXPECT_TRUE(dos::exists_on_host("C:\\LOGS\\2024-0~2.LOG"));
  // A file made since under the alias does not take it over; the next listing gives the long
  // file another alias.
  prefix.write(dir + "/2024-0~2.LOG", "made later");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~2.LOG"), dir + "/2024-06-11-nifty.log");
  EXPECT_EQ(dos::alias_of_entry(dir, "2024-06-11-nifty.log"), "2024-0~3.LOG");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~2.LOG"), dir + "/2024-0~2.LOG");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\2024-0~3.bak"), dir + "/2024-06-11-nifty.bak");
}

// A path remembered from another run of the program leads through a folder's alias before
// anything of this run named it; a file's alias is never found that way.
TEST(ShortNames, FoldersAreNamedFirstAndFoundByTheirAliasesAtOnce) {
  TempPrefix prefix;
  prefix.write(prefix.host("LOGS/My Logs/A.LOG"), "x");
  prefix.write(prefix.host("LOGS/capture 1.log"), "x");
  prefix.write(prefix.host("LOGS/my logs capture.txt"), "x");
  // Nothing has asked for an alias in this folder yet, so to_host has to find the folder's alias
  // by itself.
  EXPECT_EQ(dos::to_host("C:\\LOGS\\MYLOGS~1\\A.LOG"), prefix.host("LOGS/My Logs/A.LOG"));
  EXPECT_EQ(dos::to_host("C:\\LOGS\\CAPTUR~1.LOG"), prefix.host("LOGS/CAPTUR~1.LOG"));
  EXPECT_EQ(dos::alias_of_entry(prefix.host("LOGS"), "my logs capture.txt"), "MYLOGS~2.TXT");
  EXPECT_EQ(dos::alias_of_entry(prefix.host("LOGS"), "capture 1.log"), "CAPTUR~1.LOG");
  // The same path as before now reaches the long name, because alias_of_entry has named the file
  // in between.
  EXPECT_EQ(dos::to_host("C:\\LOGS\\CAPTUR~1.LOG"), prefix.host("LOGS/capture 1.log"));

  TempPrefix other;
  other.write(other.host("LOGS/my logs capture.txt"), "x");
  other.write(other.host("LOGS/My Logs/A.LOG"), "x");
  // Asked for a file first, the folder still takes the first number.
  EXPECT_EQ(dos::alias_of_entry(other.host("LOGS"), "my logs capture.txt"), "MYLOGS~2.TXT");
  EXPECT_EQ(dos::to_host_folder("C:\\LOGS\\MYLOGS~1"), other.host("LOGS/My Logs"));
}

// Captures named alike take the numbers one after the other, the base shorter as the number
// grows, each alias a name of its own.
TEST(ShortNames, ManyNamesAlikeTakeTheNumbersInTurn) {
  TempPrefix prefix;
  std::string dir = prefix.host("LOGS");
  // Starting at 1000 keeps all numbers four digits long, so the host names differ only there and
  // share the base CAPTUR.
  for (int i = 0; i < 1200; ++i) prefix.write(dir + "/capture session " + std::to_string(1000 + i) + ".log", "x");
  prefix.write(dir + "/CAPTU~10.LOG", "an 8.3 file of that name");
  // One listing serves all 1200 questions, so aliases given during the loop must be kept apart
  // without reading the folder again.
  dos::FolderEntries entries = dos::FolderEntries::read(dir);
  std::set<std::string> aliases;
  std::vector<std::string> in_order;
  for (const std::string& name : entries.names()) {
    if (dos::is_own_dos_name(name)) continue;
    std::string alias = dos::alias_of_entry(dir, name, entries);
    EXPECT_TRUE(dos::is_8_3_name(alias)) << alias;
    aliases.insert(alias);
    in_order.push_back(alias);
  }
  // A set drops duplicates, so 1200 entries mean that no two files share an alias.
  EXPECT_EQ(aliases.size(), 1200u);
  EXPECT_EQ(in_order[0], "CAPTUR~1.LOG");
  EXPECT_EQ(in_order[8], "CAPTUR~9.LOG");
  EXPECT_EQ(in_order[9], "CAPTU~11.LOG");  // CAPTU~10 is another file's
  // From index 9 on the number is the index plus 2, one for counting from 1 and one for the
  // skipped 10: 98 gives 100, 1199 gives 1201.
  EXPECT_EQ(in_order[98], "CAPT~100.LOG");
  EXPECT_EQ(in_order[1199], "CAP~1201.LOG");
}

// Host names have no 8.3 limit, so only the text after the last dot is replaced; a leading dot
// starts no extension, and a final dot is not doubled.
TEST(ShortNames, HostBackupNames) {
  EXPECT_EQ(dos::with_host_extension("2024-06-11-nifty.log", "bak"), "2024-06-11-nifty.bak");
  EXPECT_EQ(dos::with_host_extension("session.2024.log", "bak"), "session.2024.bak");
  EXPECT_EQ(dos::with_host_extension("capture", "bak"), "capture.bak");
  EXPECT_EQ(dos::with_host_extension(".bashrc", "bak"), ".bashrc.bak");
  EXPECT_EQ(dos::with_host_extension("name.", "bak"), "name.bak");
}

}  // namespace
