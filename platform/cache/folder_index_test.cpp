#include "platform/cache/folder_index.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cache/notice_ring.h"
#include "platform/seam/system_calls.h"
#include "tests/cli/run_program.h"
#include "tests/testing/temp_prefix.h"

extern char** environ;

namespace {

using dos::Presence;
using testing_support::TempPrefix;

// Runs a program of the host (touch, rm, mv) as another process changing the folder would.
void run_other_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0) << args[0];
  int status = 0;
  ASSERT_TRUE(testing_support::wait_with_deadline(pid, status, testing_support::kMostSecondsForAProgram))
      << args[0] << " did not end";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0];
}

// A file made without the seam, as by another program: the indexes learn of it only from
// its notice.
void make_as_another(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

// Made through the seam and recorded as this program's own, as the file services do.
bool make_own(const std::string& path) {
  unsigned long long mark = dos::notice_mark();
  int fd = platform::sys::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  EXPECT_GE(fd, 0) << path;
  platform::sys::close(fd);
  return dos::made_here(path, mark);
}

// Whether this kernel gives the ring at all (the folder indexes then must be using it).

// A folder made for the test, indexed with its way watched, as the folders of cached outputs
// are: only such a folder records this program's own creations.
std::string watched_folder(const TempPrefix& prefix, const char* name) {
  std::string dir = prefix.host(name);
  prefix.make_dir(dir);
  EXPECT_TRUE(dos::watch_folder(dir));
  return dir;
}

int most_queued_notices() {
  std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
  int most = 16384;
  in >> most;
  return most;
}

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
  auto make_own_here = [&dir](const std::string& name) { return make_own(dir + "/" + name); };
  EXPECT_TRUE(make_own_here("A.TXT"));
  EXPECT_EQ(dos::find_ignoring_case(dir, "a.txt"), Presence::kPossible);
  prefix.write(dir + "/b.txt", "x");  // another program's
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kPossible);
  for (int i = 0; i < 1500; ++i) {
    std::string name = "N" + std::to_string(i) + ".TXT";
    EXPECT_TRUE(make_own_here(name)) << name;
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

// Another process's or thread's change is seen at the first question after it, with no
// question or own change in between to prompt a read.
TEST(FolderIndex, AnotherProgramsChangesAreSeenAtTheNextQuestion) {
  TempPrefix prefix;
  std::string dir = watched_folder(prefix, "OUT");
  EXPECT_EQ(dos::find_ignoring_case(dir, "T.TXT"), Presence::kAbsent);
  run_other_program({"touch", dir + "/t.txt"});
  EXPECT_EQ(dos::find_ignoring_case(dir, "T.TXT"), Presence::kPossible);
  run_other_program({"mv", dir + "/t.txt", dir + "/u.txt"});
  EXPECT_EQ(dos::find_ignoring_case(dir, "T.TXT"), Presence::kAbsent);
  EXPECT_EQ(dos::find_ignoring_case(dir, "U.TXT"), Presence::kPossible);
  run_other_program({"rm", dir + "/u.txt"});
  EXPECT_EQ(dos::find_ignoring_case(dir, "U.TXT"), Presence::kAbsent);
  std::thread([&dir] { make_as_another(dir + "/h.txt"); }).join();
  EXPECT_EQ(dos::find_ignoring_case(dir, "H.TXT"), Presence::kPossible);
}

// More notices at once than the ring's buffers hold, and more than the kernel queues (it then
// drops them and says so): the index is current after or read again, never wrong. Long names
// make the notices many buffers' worth.
TEST(FolderIndex, ABurstOfNoticesLeavesNoNameUnseen) {
  const std::string long_tail(180, 'x');
  struct Case {
    int files;
    const char* what;
  };
  int queued = most_queued_notices();
  const Case cases[] = {{std::min(queued - 100, 12000), "more than the buffers hold"},
                        {queued + 50, "more than the kernel queues"}};
  for (const Case& c : cases) {
    if (c.files > 60000) continue;  // a kernel set to queue so many would take too long to fill
    TempPrefix prefix;
    std::string dir = watched_folder(prefix, "BURST");
    EXPECT_TRUE(make_own(dir + "/OWN0.TXT"));
    EXPECT_EQ(dos::find_ignoring_case(dir, "B0.TXT"), Presence::kAbsent);
    for (int i = 0; i < c.files; ++i) make_as_another(dir + "/b" + std::to_string(i) + long_tail);
    // The last first: the first question is to have taken them all.
    std::string last = "B" + std::to_string(c.files - 1) + long_tail;
    EXPECT_EQ(dos::find_ignoring_case(dir, last), Presence::kPossible) << c.what;
    for (int i = 0; i < c.files; i += 97)
      EXPECT_EQ(dos::find_ignoring_case(dir, "B" + std::to_string(i) + long_tail), Presence::kPossible) << c.what << i;
    EXPECT_EQ(dos::find_ignoring_case(dir, "B" + std::to_string(c.files) + long_tail), Presence::kAbsent) << c.what;
    // Own names are counted once whichever way the index learnt of them.
    ASSERT_EQ(unlink((dir + "/OWN0.TXT").c_str()), 0);
    EXPECT_EQ(dos::find_ignoring_case(dir, "OWN0.TXT"), Presence::kAbsent) << c.what;
    ASSERT_TRUE(dos::watch_folder(dir));  // again, where the overflow dropped the index
    EXPECT_TRUE(make_own(dir + "/OWN1.TXT"));
    ASSERT_EQ(unlink((dir + "/OWN1.TXT").c_str()), 0);
    EXPECT_EQ(dos::find_ignoring_case(dir, "OWN1.TXT"), Presence::kAbsent) << c.what;
  }
}

// A name this program makes after the folder was renamed away, before the notice of that was
// applied, is made in whatever folder the path leads to now: its record must not stand in the
// way of the records of the names made after it, which would then be counted twice.
TEST(FolderIndex, AFolderRenamedAwayUnderOwnCreations) {
  TempPrefix prefix;
  std::string dir = watched_folder(prefix, "OUT");
  EXPECT_TRUE(make_own(dir + "/A.TXT"));
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kPossible);
  run_other_program({"mv", dir, prefix.host("AWAY")});
  run_other_program({"mkdir", dir});
  make_own(dir + "/B.TXT");  // in the new folder, whatever the index still says
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  EXPECT_EQ(dos::find_ignoring_case(dir, "B.TXT"), Presence::kPossible);
  ASSERT_TRUE(dos::watch_folder(dir));
  for (const char* name : {"C.TXT", "D.TXT"}) {
    EXPECT_TRUE(make_own(dir + "/" + name)) << name;
    EXPECT_EQ(dos::find_ignoring_case(dir, name), Presence::kPossible) << name;
    ASSERT_EQ(unlink((dir + "/" + name).c_str()), 0);
    EXPECT_EQ(dos::find_ignoring_case(dir, name), Presence::kAbsent) << name;
  }
}

// A child made by fork asks about a folder that the parent's index follows: it must hear of the
// changes it and others make there, though the parent's read of the notices they share would
// take them first, and the parent's index must still follow the folder afterwards.
TEST(FolderIndex, AChildMadeByForkTakesNoticesOfItsOwn) {
  TempPrefix prefix;
  std::string dir = watched_folder(prefix, "OUT");
  EXPECT_EQ(dos::find_ignoring_case(dir, "C.TXT"), Presence::kAbsent);
  auto child = [&dir] {
    if (dos::find_ignoring_case(dir, "C.TXT") != Presence::kAbsent) return 2;
    make_as_another(dir + "/c.txt");
    // Time for a read of the parent's to take the notice where the two would share it.
    const timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    bool seen = dos::find_ignoring_case(dir, "C.TXT") == Presence::kPossible;
    dos::forget_folder_indexes();
    return seen ? 0 : 1;
  };
  std::string err = prefix.root() + "/child.err";
  pid_t pid = testing_support::start_child(child, prefix.root(), prefix.root(), err);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_TRUE(testing_support::wait_with_deadline(pid, status, testing_support::kMostSecondsForAProgram))
      << "the child did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's answers were wrong: " << status;
  EXPECT_EQ(dos::find_ignoring_case(dir, "C.TXT"), Presence::kPossible);
  make_as_another(dir + "/p.txt");
  EXPECT_EQ(dos::find_ignoring_case(dir, "P.TXT"), Presence::kPossible);
}

// With the ring a question costs no read, even after another program's change; without it the
// signal of that change has the notices read. Both runs of these tests thus show which way
// the notices came.
TEST(FolderIndex, TheRingSparesTheReadOfTheNotices) {
  bool ringed = dos::NoticeRing::available();
  TempPrefix prefix;
  std::string dir = watched_folder(prefix, "OUT");
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kAbsent);
  make_as_another(dir + "/a.txt");
  unsigned long long calls = platform::sys::calls_made();
  EXPECT_EQ(dos::find_ignoring_case(dir, "A.TXT"), Presence::kPossible);
  if (ringed) {
    EXPECT_EQ(platform::sys::calls_made(), calls);
  } else {
    EXPECT_GT(platform::sys::calls_made(), calls);
  }
}

}  // namespace
