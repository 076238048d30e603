#include "platform/cache/folder_index.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>

#include "platform/seam/system_calls.h"
#include "tests/testing/temp_prefix.h"

namespace {

using dos::Presence;
using testing_support::TempPrefix;

// An index may answer "possible" for a name that is not there (a shared hash); it must never
// answer "absent" for one that is. The tests therefore check absent answers exactly and
// possible answers for names that do exist.
TEST(FolderIndex, AnswersByNameIgnoringCase) {
  TempPrefix prefix;
  std::string dir = prefix.host("OUT");
  prefix.write(dir + "/Mail.Txt", "x");
  prefix.write(dir + "/\xEF\xBC\xA1.TXT", "x");  // a full-width A (U+FF21) in the host's UTF-8
  struct Case {
    const char* wanted;
    Presence presence;
  };
  const Case cases[] = {
      {"MAIL.TXT", Presence::kPossible},
      {"mail.txt", Presence::kPossible},
      {"MAIL.TX", Presence::kAbsent},
      {"OTHER.TXT", Presence::kAbsent},
      {"\x82\x60.TXT", Presence::kPossible},  // the full-width A in code page 932
      {"\x82\x60.txt", Presence::kPossible},
      {"\x82\x81.TXT", Presence::kAbsent},    // full-width small a: not the same name
  };
  for (const Case& c : cases) EXPECT_EQ(dos::find_ignoring_case(dir, c.wanted), c.presence) << c.wanted;
}

TEST(FolderIndex, FollowsChangesMadeAfterTheFolderWasRead) {
  TempPrefix prefix;
  std::string dir = prefix.host("OUT");
  prefix.make_dir(dir);
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  prefix.write(dir + "/a.txt", "x");
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kPossible);
  ASSERT_EQ(rename((dir + "/a.txt").c_str(), (dir + "/b.txt").c_str()), 0);
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kPossible);
  ASSERT_EQ(unlink((dir + "/b.txt").c_str()), 0);
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kAbsent);
  // Moved in from another folder.
  prefix.write(prefix.host("IN/C.TXT"), "x");
  ASSERT_EQ(rename(prefix.host("IN/C.TXT").c_str(), (dir + "/C.TXT").c_str()), 0);
  EXPECT_EQ(dos::find_ignoring_case(dir, "c.txt"), Presence::kPossible);
}

// Within a batch the notices are read once, and again after each name this program makes,
// renames or deletes through the system calls, so that its own changes are never missed.
TEST(FolderIndex, ABatchStillSeesTheNamesThisProgramChanges) {
  TempPrefix prefix;
  std::string dir = prefix.host("OUT");
  prefix.make_dir(dir);
  dos::NoticeBatch batch;
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  int fd = platform::sys::open((dir + "/a.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  platform::sys::close(fd);
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kPossible);
  ASSERT_EQ(platform::sys::rename((dir + "/a.txt").c_str(), (dir + "/b.txt").c_str()), 0);
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kPossible);
  ASSERT_EQ(platform::sys::unlink((dir + "/b.txt").c_str()), 0);
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kAbsent);
}

// While quiet the kernel sends no signal of a change, by this program or another: the changes
// made meanwhile must still be read at the next answer.
TEST(FolderIndex, ChangesMadeWhileQuietAreReadAtTheNextAnswer) {
  TempPrefix prefix;
  std::string dir = prefix.host("OUT");
  prefix.make_dir(dir);
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  {
    dos::OwnChanges own;
    prefix.write(dir + "/a.txt", "x");
  }
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kPossible);
  {
    dos::OwnChanges own;
    ASSERT_EQ(rename((dir + "/a.txt").c_str(), (dir + "/b.txt").c_str()), 0);
  }
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kPossible);
}

// The names this program makes are recorded as it makes them and their notices dropped unread,
// more of them than wait unread at once too; another program's changes before, between and
// after them are still seen, and an own name is counted once: deleted by another, it is gone.
TEST(FolderIndex, OwnCreationsAreRecordedAndOthersChangesStillSeen) {
  TempPrefix prefix;
  std::string dir = prefix.host("OUT");
  prefix.make_dir(dir);
  ASSERT_TRUE(dos::watch_folder(dir));  // only a folder whose way is watched records them
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  auto make_own = [&dir](const std::string& name) {
    unsigned long long mark = dos::notice_mark();
    int fd = platform::sys::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_GE(fd, 0) << name;
    platform::sys::close(fd);
    return dos::made_here(dir + "/" + name, mark);
  };
  EXPECT_TRUE(make_own("A.TXT"));
  EXPECT_EQ(dos::find_ignoring_case(dir, "a.txt"), Presence::kPossible);
  prefix.write(dir + "/b.txt", "x");  // another program's
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kPossible);
  for (int i = 0; i < 1500; ++i) {
    std::string name = "N" + std::to_string(i) + ".TXT";
    EXPECT_TRUE(make_own(name)) << name;
    if (i == 700) {
      ASSERT_EQ(unlink((dir + "/b.txt").c_str()), 0);
    }
  }
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kAbsent);
  EXPECT_EQ(dos::find_ignoring_case(dir, "N1499.TXT"), Presence::kPossible);
  for (const char* name : {"A.TXT", "N0.TXT", "N1499.TXT"}) {
    ASSERT_EQ(unlink((dir + "/" + name).c_str()), 0);
    EXPECT_EQ(dos::find_ignoring_case(dir, name), Presence::kAbsent) << name;
  }
}

TEST(FolderIndex, AFolderReplacedUnderItsPathIsReadAgain) {
  TempPrefix prefix;
  std::string dir = prefix.host("OUT");
  prefix.make_dir(dir);
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  ASSERT_EQ(rename(dir.c_str(), prefix.host("OLD").c_str()), 0);
  prefix.write(dir + "/A.TXT", "x");
  EXPECT_EQ(dos::find_ignoring_case(dir, "a.txt"), Presence::kPossible);
  // Its parent moved away and another one put in its place: the folder itself saw nothing.
  std::string parent = prefix.host("P");
  prefix.make_dir(parent + "/OUT");
  EXPECT_EQ(dos::find_ignoring_case(parent + "/OUT", "B.TXT"), Presence::kAbsent);
  ASSERT_EQ(rename(parent.c_str(), prefix.host("Q").c_str()), 0);
  prefix.write(parent + "/OUT/B.TXT", "x");
  EXPECT_EQ(dos::find_ignoring_case(parent + "/OUT", "B.TXT"), Presence::kPossible);
}

TEST(FolderIndex, AMissingFolderHasNoIndex) {
  TempPrefix prefix;
  EXPECT_EQ(dos::find_ignoring_case(prefix.host("NOWHERE"), "A.TXT"), Presence::kUnknown);
  dos::forget_folder_indexes();
}

TEST(FolderIndex, ManyNamesAndManyFolders) {
  TempPrefix prefix;
  std::string dir = prefix.host("MANY");
  prefix.make_dir(dir);
  EXPECT_EQ(dos::find_ignoring_case(dir, "X.TXT"), Presence::kAbsent);
  auto name = [](const char* start, int i, const char* ext) {
    char text[32];
    snprintf(text, sizeof text, "%s%d%s", start, i, ext);
    return std::string(text);
  };
  for (int i = 0; i < 3000; ++i) prefix.write(dir + name("/F", i, ".TXT"), "");
  for (int i = 0; i < 3000; i += 7)
    EXPECT_EQ(dos::find_ignoring_case(dir, name("f", i, ".txt")), Presence::kPossible) << i;
  // More folders than the indexes kept: the oldest give way and are read again when asked.
  for (int i = 0; i < 20; ++i) {
    std::string other = prefix.host("D") + std::to_string(i);
    prefix.write(other + "/N.TXT", "");
    EXPECT_EQ(dos::find_ignoring_case(other, "n.txt"), Presence::kPossible);
    EXPECT_EQ(dos::find_ignoring_case(other, "m.txt"), Presence::kAbsent);
  }
  EXPECT_EQ(dos::find_ignoring_case(dir, "F2999.TXT"), Presence::kPossible);
  EXPECT_EQ(dos::find_ignoring_case(dir, "F3000.TXT"), Presence::kAbsent);
}

}  // namespace
