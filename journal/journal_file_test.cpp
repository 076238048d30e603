// The journal's records read back as written, whatever bytes the paths hold, and a journal
// cut short by a kill read as far as its last whole line.
#include "journal/journal_file.h"

#include <gtest/gtest.h>

#include "tests/testing/temp_prefix.h"

namespace journal {
namespace {

TEST(JournalFile, PathsOfAnyBytesComeBackAsWritten) {
  // The last path already looks like an escape: unless its % is itself written as %25, unescape
  // would give back "/A". A raw newline would split a record in two.
  const std::string paths[] = {"/a b/c%d", "/tab\there", std::string("/new\nline"), "/\x83\x5C/x", "/%41"};
  for (const std::string& path : paths) EXPECT_EQ(unescape(escape(path)), path);
  EXPECT_EQ(escape("/a b%"), "/a%20b%25");
}

TEST(JournalFile, ACutLastLineIsTakenAsNeverWritten) {
  testing_support::TempPrefix prefix;
  std::string path = prefix.root() + "/.snipex-journal.000001";
  std::string text =
      "snipex-journal 1 T 100\n"
      "new /o/A%20B.TXT\n"
      "old /o/C.TXT 1 2 30 400 0\n"
      "kept /o/C.TXT /o/.snipex-kept.T.1\n"
      "log /l/A.LOG 1 9 50 600\n"
      "after /o/A%20B.TXT 1 3 7 500\n";
  // The added record has no newline and lacks its time, as if the run was killed during the write.
  testing_support::write_host_file(path, text + "after /o/C.TXT 1 2 4");
  JournalFile journal;
  ASSERT_TRUE(read_journal(path, journal));
  EXPECT_EQ(journal.started, 100);
  // The kept and after records add no entries: they fill in those that the new and old lines made,
  // matched by path.
  ASSERT_EQ(journal.files.size(), 2u);
  EXPECT_EQ(journal.files[0].path, "/o/A B.TXT");
  EXPECT_EQ(journal.files[0].kind, JournalEntry::kNew);
  EXPECT_TRUE(journal.files[0].has_after);
  EXPECT_EQ(journal.files[0].after.size, 7);
  EXPECT_EQ(journal.files[1].before.size, 30);
  EXPECT_EQ(journal.files[1].kept, "/o/.snipex-kept.T.1");
  // The cut record named this file, so nothing of it may be taken over, not even the fields that
  // look whole.
  EXPECT_FALSE(journal.files[1].has_after);
  ASSERT_EQ(journal.logs.size(), 1u);
  EXPECT_EQ(journal.logs[0].state.inode, 9u);
  EXPECT_FALSE(journal.ended);
  EXPECT_EQ(journals_in(prefix.root()), std::vector<std::string>{path});
}

TEST(JournalFile, AJournalOfAnotherFormatIsNotRead) {
  testing_support::TempPrefix prefix;
  std::string path = prefix.root() + "/.snipex-journal.000002";
  testing_support::write_host_file(path, "snipex-journal 2 T 100\nnew /x\n");
  JournalFile journal;
  EXPECT_FALSE(read_journal(path, journal));
  // The first line is now a good one, so the unknown word alone must make the whole journal
  // refused, not just be skipped.
  testing_support::write_host_file(path, "snipex-journal 1 T 100\nfrob /x\n");
  EXPECT_FALSE(read_journal(path, journal));
}

}  // namespace
}  // namespace journal
