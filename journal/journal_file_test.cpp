// The journal's records read back as written, whatever bytes the paths hold, and a journal
// cut short by a kill read as far as its last whole line.
#include "journal/journal_file.h"
#include "journal/journal_trust.h"

#include <gtest/gtest.h>

#include "tests/testing/temp_prefix.h"

namespace journal {
namespace {

TEST(JournalFile, PathsOfAnyBytesComeBackAsWritten) {
  // A blank, a tab and a newline would split a field or a line if left bare, and bytes above 0x7F
  // pass unescaped. "/%41" is written as "/%2541", so that it does not come back as "/A".
  const std::string paths[] = {"/a b/c%d", "/tab\there", std::string("/new\nline"), "/\x83\x5C/x", "/%41"};
  for (const std::string& path : paths) EXPECT_EQ(unescape(escape(path)), path);
  EXPECT_EQ(escape("/a b%"), "/a%20b%25");
}

TEST(JournalFile, ACutLastLineIsTakenAsNeverWritten) {
  testing_support::TempPrefix prefix;
  std::string path = prefix.root() + "/.snipex-journal.000001";
  // A journal of the first format, whose head has four fields. The log record has no checksum,
  // which is allowed.
  std::string text =
      "snipex-journal 1 T 100\n"
      "new /o/A%20B.TXT\n"
      "old /o/C.TXT 1 2 30 400 0\n"
      "kept /o/C.TXT /o/.snipex-kept.T.1\n"
      "log /l/A.LOG 1 9 50 600\n"
      "after /o/A%20B.TXT 1 3 7 500\n";
  // The added line has no newline and too few fields for a state. Were it parsed, the whole
  // journal would be refused.
  testing_support::write_host_file(path, text + "after /o/C.TXT 1 2 4");
  JournalFile journal;
  ASSERT_TRUE(load_journal(path, journal).trusted());
  EXPECT_EQ(journal.started, 100);
  ASSERT_EQ(journal.files.size(), 2u);
  EXPECT_EQ(journal.files[0].path, "/o/A B.TXT");
  EXPECT_EQ(journal.files[0].kind, JournalEntry::kNew);
  EXPECT_TRUE(journal.files[0].has_after);
  EXPECT_EQ(journal.files[0].after.size, 7);
  EXPECT_EQ(journal.files[1].before.size, 30);
  EXPECT_EQ(journal.files[1].link, "/o/.snipex-kept.T.1");
  // The cut line was the one that would have given this file its after state.
  EXPECT_FALSE(journal.files[1].has_after);
  ASSERT_EQ(journal.logs.size(), 1u);
  EXPECT_EQ(journal.logs[0].state.inode, 9u);
  EXPECT_FALSE(journal.ended);
  // The path must match exactly, as journals_in joins the folder, a slash and the name.
  EXPECT_EQ(journals_in(prefix.root()), std::vector<std::string>{path});
}

TEST(JournalFile, AJournalOfAnotherFormatIsNotRead) {
  testing_support::TempPrefix prefix;
  std::string path = prefix.root() + "/.snipex-journal.000002";
  JournalFile journal;
  // In turn: an unknown format, format 2 without its folder fields, an unknown word, and a grow
  // without its TO size. Each must fail the whole journal, even after a good head.
  for (const char* text : {"snipex-journal 3 T 100 1 2 /o\nnew /x\n", "snipex-journal 2 T 100\nnew /x\n",
                           "snipex-journal 1 T 100\nfrob /x\n", "snipex-journal 2 T 100 1 2 /o\ngrow /x 1\n"}) {
    testing_support::write_host_file(path, text);
    EXPECT_EQ(load_journal(path, journal).trust, Trust::kNotJournal) << text;
  }
}

TEST(JournalFile, TheFolderAndTheAnnouncedWritesAreReadBack) {
  testing_support::TempPrefix prefix;
  std::string path = prefix.root() + "/.snipex-journal.000001";
  // journal_head escapes the blank in "/o u"; unescaped it would end the path field at "/o".
  testing_support::write_host_file(path, journal_head("T", 100, {true, 7, 8, "/o u"}) +
                                             "new /o/A.TXT\ngrow /o/A.TXT 0 10\ngrow /o/A.TXT 10 25\n"
                                             "grow /o/index$AA.AAA 0 40 /o/L.IDX\n");
  JournalFile journal;
  ASSERT_TRUE(load_journal(path, journal).trusted());
  EXPECT_TRUE(journal.folder.known);
  EXPECT_EQ(journal.folder.inode, 8u);
  EXPECT_EQ(journal.folder.path, "/o u");
  // The second grow of A.TXT replaces the first, so FROM is 10 and not 0.
  EXPECT_EQ(journal.grown["/o/A.TXT"].from, 10);
  EXPECT_EQ(journal.grown["/o/A.TXT"].to, 25);
  // Looked up by the name the file was to take, not by the index$AA.AAA it was written as.
  EXPECT_EQ(journal.grown_into["/o/L.IDX"].to, 40);
}

// Names that only look like a journal's are none: their numbers could not be counted on.
TEST(JournalFile, OnlyNamesWithANumberOfAtMostNineDigitsAreJournals) {
  // Nine digits are the longest accepted and ten are refused. The signs in "-1" and "+5" are
  // refused because each character must be a digit, and the bare prefix has no number at all.
  const std::pair<const char*, long long> names[] = {
      {"/o/.snipex-journal.000001", 1},           {"/o/.snipex-journal.999999999", 999999999},
      {"/o/.snipex-journal.1000000000", 0},       {"/o/.snipex-journal.99999999999999999999", 0},
      {"/o/.snipex-journal.-1", 0},               {"/o/.snipex-journal.12a", 0},
      {"/o/.snipex-journal.", 0},                 {"/o/.snipex-journal.+5", 0}};
  for (const auto& [name, number] : names) EXPECT_EQ(journal_number(name), number) << name;
}

}  // namespace
}  // namespace journal
