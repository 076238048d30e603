// Journals that the program did not write, or not for this folder: planted by another user,
// edited, copied in with a folder, no file at all, or left by a run that was killed and then
// written over. Each case runs the real binary and lists the whole tree of the prefix (mode,
// owner, size, checksum of every entry) before and after: nothing outside the output folder
// and the logs' folders ever changes, and an undo changes nothing unless all of it is the run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/journal/case_folder.h"
#include "tests/safety/paused_run.h"
#include "tests/testing/temp_prefix.h"
#include "tests/testing/tree_listing.h"

namespace journal_testing {
namespace {

using testing_support::list_tree;
using testing_support::TreeListing;
using testing_support::tree_changes;

constexpr unsigned kOtherUser = 4321;
constexpr char kJournal1[] = "out/.snipex-journal.000001";
constexpr char kJournal2[] = "out/.snipex-journal.000002";
constexpr char kPrecious[] = "precious bytes of a file nobody asked the program to touch\r\n";

const std::string kScript = crlf("No.# *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n");

std::string messages(const std::string& tag, int count) {
  std::string log;
  for (int n = 1; n <= count; ++n)
    log += crlf("No." + std::to_string(n) + " " + tag + std::to_string(n % 3) + "\nbody of " + tag + " " +
                std::to_string(n) + "\nEND\nbetween\n");
  return log;
}

class JournalTrust : public CaseFolder {
 public:
  // The cases are free functions of the fixture.
  using CaseFolder::path;
  using CaseFolder::read;
  using CaseFolder::split;
  using CaseFolder::write;
  using CaseFolder::write_files;

  JournalTrust() {
    prefix.make_dir(victims());
    prefix.make_dir(scratch());
    testing_support::write_host_file(victim(), kPrecious);
    write_files({{"t.scr", kScript}, {"logs/A.LOG", messages("a", 12)}, {"logs/B.LOG", messages("b", 9)}});
  }

  std::string victims() const { return prefix.root() + "/victims"; }
  std::string victim() const { return victims() + "/precious.txt"; }
  std::string scratch() const { return prefix.root() + "/scratch"; }

  Outcome split_log(const std::string& log, int disposition, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"-q", "-y", "-s", "t.scr", "-o", "out", "-d", std::to_string(disposition)};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("logs/" + log);
    return split(args);
  }
  Outcome undo(const std::string& out = "out") { return split({"--undo", "--no-wait", "-o", out}); }

  /// The whole prefix, but for what the test's own runs write beside it.
  TreeListing whole() const { return list_tree(prefix.root()); }
  std::string changes(const TreeListing& before, const std::initializer_list<std::string>& except = {}) const {
    std::vector<std::string> all = {"stdout.txt", "stderr.txt", "scratch"};
    all.insert(all.end(), except.begin(), except.end());
    TreeListing after = whole();
    TreeListing b = before, a = after;
    for (const std::string& e : all)
      for (TreeListing* l : {&b, &a})
        for (auto it = l->begin(); it != l->end();)
          it = it->first == e || it->first.rfind(e + "/", 0) == 0 ? l->erase(it) : std::next(it);
    return tree_changes(b, a);
  }

  void append(const std::string& relative, const std::string& text) { write(relative, read(relative) + text); }
};

bool is_root() { return geteuid() == 0; }

// ---------------------------------------------------------------------------------------------
// Pruning: a run that ends well removes older journals, and with them the links they kept.

struct PlantedJournal {
  const char* what;
  std::function<void(JournalTrust&)> plant;  // puts a journal at kJournal1
  const char* said;                          // what the run says of it
  bool needs_root;
};

std::string head(const std::string& out_folder) {
  struct stat st {};
  stat(out_folder.c_str(), &st);
  return "snipex-journal 2 T 100 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
         out_folder + "\n";
}

const PlantedJournal kPlanted[] = {
    {"another user's journal naming a file of this user's as its kept link",
     [](JournalTrust& t) {
       t.write(kJournal1, head(t.path("out")) + "old " + t.victim() + " 1 2 3 4 0\nkept " + t.victim() + " " +
                              t.victim() + "\nend\n");
       EXPECT_EQ(chown(t.path(kJournal1).c_str(), kOtherUser, kOtherUser), 0);
     },
     "another user's file", true},
    {"this user's journal edited to name a file outside as its kept link",
     [](JournalTrust& t) {
       t.write(kJournal1, head(t.path("out")) + "old " + t.path("out/A.TXT") + " 1 2 3 4 0\nkept " +
                              t.path("out/A.TXT") + " " + t.victim() + "\nend\n");
     },
     "which no run into this folder changes", false},
    {"a journal naming a log in another folder, and a file there that is no file of that log",
     [](JournalTrust& t) {
       t.write(kJournal1, head(t.path("out")) + "log " + t.victims() + "/X.LOG -\nold " + t.victim() +
                              " 1 2 3 4 0\nkept " + t.victim() + " " + t.victims() + "/.snipex-kept.T.1\nend\n");
       std::filesystem::copy_file(t.victim(), t.victims() + "/.snipex-kept.T.1");
     },
     "which no run into this folder changes", false},
    {"a journal that others may write to",
     [](JournalTrust& t) {
       t.write(kJournal1, head(t.path("out")) + "old " + t.victim() + " 1 2 3 4 0\nkept " + t.victim() + " " +
                              t.victim() + "\nend\n");
       chmod(t.path(kJournal1).c_str(), 0666);
     },
     "others may write to it", false},
};

TEST_F(JournalTrust, ASplitThatEndsWellRemovesNoFileThatAnOlderJournalOnlyClaims) {
  for (const PlantedJournal& p : kPlanted) {
    SCOPED_TRACE(p.what);
    if (p.needs_root && !is_root()) {
      std::printf("skipped (needs root to give a file to another user): %s\n", p.what);
      continue;
    }
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    p.plant(*this);
    std::string planted = read(kJournal1);
    TreeListing before = whole();
    Outcome r = split_log("A.LOG", 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(".snipex-journal.000001: left alone: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(p.said), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, {"work/out"}), "");
    EXPECT_EQ(read(kJournal1), planted);
    EXPECT_TRUE(exists(kJournal2));
  }
}

// A copied folder brings its journal: a split into the copy removes that journal alone, and the
// links it names, which are the first folder's, stay for an undo there.
TEST_F(JournalTrust, AJournalCopiedWithItsFolderIsNeverActedOnButRemovedFromTheCopy) {
  TreeListing before = whole();
  ASSERT_EQ(split_log("A.LOG", 2).status, 0);
  std::filesystem::copy(path("out"), path("copy"), std::filesystem::copy_options::recursive);
  TreeListing copied = whole();

  Outcome refused = undo("copy");
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_NE(refused.err.find("is the journal of another output folder, " + path("out") + " (a copy)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(changes(copied), "");

  ASSERT_EQ(split({"-q", "-y", "-s", "t.scr", "-o", "copy", "-d", "0", "logs/B.LOG"}).status, 0);
  EXPECT_FALSE(exists("copy/.snipex-journal.000001"));
  EXPECT_EQ(changes(copied, {"work/copy"}), "");  // the kept link of A.LOG in logs/ is still there

  Outcome undone = undo("out");
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(changes(before, {"work/copy"}), "");
}

// ---------------------------------------------------------------------------------------------
// --undo: every path of the journal is checked before anything is done.

struct JournalEdit {
  const char* what;
  std::function<std::string(JournalTrust&)> line;  // appended to the run's own journal
  std::string said;
};

const JournalEdit kEdits[] = {
    {"a file outside named as made by the run", [](JournalTrust& t) { return "new " + t.victim() + "\n"; },
     "which no run into this folder changes"},
    {"a file outside named as appended to", [](JournalTrust& t) {
       struct stat st {};
       stat(t.victim().c_str(), &st);
       return "old " + t.victim() + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 0 0 0\n";
     },
     "which no run into this folder changes"},
    {"a kept link outside, to be renamed into the output folder",
     [](JournalTrust& t) { return "kept " + t.path("out/a1.TXT") + " " + t.victim() + "\n"; },
     "which no run into this folder changes"},
    {"a path that climbs out of the output folder",
     [](JournalTrust& t) { return "new " + t.path("out") + "/../../victims/precious.txt\n"; },
     "which no run into this folder changes"},
    {"a file outside named as a log and as made by the run",
     [](JournalTrust& t) { return "log " + t.victim() + " -\nnew " + t.victim() + "\n"; },
     "which no run into this folder changes"},
    {"a log named in another folder, and a file there of its name but no backup's or rest's",
     [](JournalTrust& t) { return "log " + t.victims() + "/precious.log -\nnew " + t.victim() + "\n"; },
     "which no run into this folder changes"},
};

TEST_F(JournalTrust, AnUndoRefusesAJournalThatNamesAFileNoRunIntoTheFolderChanges) {
  for (const JournalEdit& edit : kEdits) {
    SCOPED_TRACE(edit.what);
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    write_files({{"logs/A.LOG", messages("a", 12)}});
    ASSERT_EQ(split_log("A.LOG", 0).status, 0);
    // Before the end record, where an edit would go to be read as the run's.
    std::string journal = read(kJournal1);
    size_t end = journal.rfind("end\n");
    ASSERT_NE(end, std::string::npos);
    write(kJournal1, journal.substr(0, end) + edit.line(*this) + "end\n");
    TreeListing edited = whole();
    Outcome u = undo();
    EXPECT_EQ(u.status, 3) << u.err;
    EXPECT_NE(u.err.find(edit.said), std::string::npos) << u.err;
    EXPECT_EQ(changes(edited), "");
  }
}

// Two users share an output folder open to all: the other user's run leaves its journal newest
// there, and this user's undo neither takes that run back nor acts on what its journal says.
TEST_F(JournalTrust, AnUndoPassesOverAnotherUsersNewerJournalAndTakesBackItsOwnRun) {
  if (!is_root()) GTEST_SKIP() << "runs a split as user " << kOtherUser << ": needs root (CI runs it as root)";
  for (const std::string& dir : {prefix.root(), work, path("logs")}) chmod(dir.c_str(), 0755);
  chmod(path("out").c_str(), 01777);
  chmod(path("logs").c_str(), 01777);
  chmod(path("t.scr").c_str(), 0644);
  ASSERT_EQ(split_log("A.LOG", 0).status, 0);
  // The other user's own log and run, into the same folder.
  write("logs/C.LOG", messages("c", 5));
  ASSERT_EQ(chown(path("logs/C.LOG").c_str(), kOtherUser, kOtherUser), 0);
  testing_support::ProgramResult theirs = run_under(
      {"/usr/bin/setpriv", "--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherUser),
       "--clear-groups"},
      {"-q", "-s", "t.scr", "-o", "out", "-d", "0", "--journals=2", "logs/C.LOG"});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  ASSERT_TRUE(exists(kJournal2));
  // ... which that user then edits to name a file of this user's as one the run made.
  struct stat st {};
  stat(path(kJournal2).c_str(), &st);
  ASSERT_EQ(st.st_uid, kOtherUser);
  std::string journal = read(kJournal2);
  write(kJournal2, journal.substr(0, journal.rfind("end\n")) + "new " + victim() + "\nend\n");
  chown(path(kJournal2).c_str(), kOtherUser, kOtherUser);
  TreeListing planted = whole();

  Outcome u = undo();
  EXPECT_EQ(u.status, 0) << u.err;
  EXPECT_NE(u.err.find(".snipex-journal.000002: left alone: another user's file"), std::string::npos) << u.err;
  // What this user's run made is gone; the other user's run and journal are as they were.
  std::string taken_back = changes(planted);
  EXPECT_NE(taken_back.find("- work/out/a0.TXT"), std::string::npos) << taken_back;
  EXPECT_EQ(taken_back.find("c0.TXT"), std::string::npos) << taken_back;
  EXPECT_EQ(taken_back.find("victims"), std::string::npos) << taken_back;
  EXPECT_EQ(taken_back.find(kJournal2), std::string::npos) << taken_back;
  EXPECT_EQ(testing_support::read_host_file(victim()), kPrecious);
}

// ---------------------------------------------------------------------------------------------
// Files under a journal's name that are no files: every run and undo ends, and leaves them.

struct NotAFile {
  const char* what;
  std::function<void(const std::string& at)> make;
};

const NotAFile kNotFiles[] = {
    {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    {"a link to /dev/zero", [](const std::string& at) { ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0); }},
    {"a folder", [](const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); }},
};

TEST_F(JournalTrust, AJournalNameThatHoldsNoFileHoldsUpNoRunAndNoUndo) {
  for (const NotAFile& n : kNotFiles) {
    SCOPED_TRACE(n.what);
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    write_files({{"logs/A.LOG", messages("a", 12)}});
    n.make(path("out/.snipex-journal.000007"));
    TreeListing before = whole();
    Outcome r = split_log("A.LOG", 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(".snipex-journal.000007: left alone: "), std::string::npos) << r.err;
    EXPECT_TRUE(exists("out/.snipex-journal.000008"));
    Outcome u = undo();
    EXPECT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(changes(before), "");
    Outcome none = undo();
    EXPECT_EQ(none.status, 3) << none.err;
    EXPECT_EQ(changes(before), "");
  }
}

// A name with a number too large to count from is no journal: the next run's journal is found
// and taken back as any other, the log that disposition 2 deleted with it.
TEST_F(JournalTrust, AJournalNumberBeyondNineDigitsIsPassedOverAndTheRunCanBeUndone) {
  write("out/.snipex-journal.99999999999999999999", "not a journal\n");
  TreeListing before = whole();
  ASSERT_EQ(split_log("A.LOG", 2).status, 0);
  EXPECT_TRUE(exists(kJournal1));
  Outcome u = undo();
  EXPECT_EQ(u.status, 0) << u.err;
  EXPECT_EQ(changes(before), "");
}

// ---------------------------------------------------------------------------------------------
// A run killed part way: its undo deletes or cuts back only what is still as the run left it.

class KilledRun : public JournalTrust {
 protected:
  // The run is stopped for good at its output a1.TXT, after the first outputs were written.
  void kill_a_run() {
    write_files({{"logs/A.LOG", messages("a", 12)}});
    testing_support::PausedRun run("open:4@/work/out/", {"-q", "-s", "t.scr", "-o", "out", "-d", "0", "logs/A.LOG"},
                                   work, prefix.root(), scratch(), "killed");
    ASSERT_NE(run.wait_paused(), "");
    kill(run.pid(), SIGKILL);
    EXPECT_EQ(run.finish().status, 128 + SIGKILL);
    ASSERT_TRUE(exists("out/a1.TXT"));
  }
};

TEST_F(KilledRun, ItsUndoKeepsLinesThatLaterReachedItsOutputs) {
  const std::pair<const char*, std::function<void(KilledRun&)>> kLater[] = {
      {"another log's lines, by a run without a journal that then deleted that log",
       [](KilledRun& t) {
         t.write_files({{"logs/B.LOG", crlf("No.1 a1\nthe only copy of this line\nEND\n")}});
         Outcome b = t.split({"-q", "-s", "t.scr", "-o", "out", "-d", "2", "--journals=0", "logs/B.LOG"});
         ASSERT_EQ(b.status, 0) << b.err;
       }},
      {"a line typed in by hand", [](KilledRun& t) { t.append("out/a1.TXT", "typed by hand\r\n"); }},
  };
  for (const auto& [what, later] : kLater) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    kill_a_run();
    later(*this);
    TreeListing written = whole();
    Outcome u = undo();
    EXPECT_EQ(u.status, 3) << u.err;
    EXPECT_NE(u.err.find(path("out/a1.TXT") + ": has changed since the run"), std::string::npos) << u.err;
    EXPECT_EQ(changes(written), "");
  }
}

TEST_F(KilledRun, ItsUndoTakesBackWhatNothingTouchedSince) {
  TreeListing before = whole();
  kill_a_run();
  Outcome u = undo();
  EXPECT_EQ(u.status, 0) << u.err;
  EXPECT_EQ(changes(before), "");
}

// The killed run's journal ends in the room it had taken for more records, zero bytes; the
// undo's own marks follow the records, not that room, so that an undo killed in turn is taken
// up by the next.
TEST_F(KilledRun, AnUndoKilledInTurnIsTakenUpByTheNext) {
  TreeListing before = whole();
  kill_a_run();
  std::string journal = read(kJournal1);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(), '\0');
  testing_support::PausedRun u("unlink@/work/out/", {"--undo", "-o", "out"}, work, prefix.root(), scratch(), "undo");
  ASSERT_NE(u.wait_paused(), "");
  kill(u.pid(), SIGKILL);
  EXPECT_EQ(u.finish().status, 128 + SIGKILL);
  journal = read(kJournal1);
  EXPECT_EQ(journal.find('\0'), std::string::npos);
  EXPECT_NE(journal.find("\nundoing\n"), std::string::npos);
  Outcome again = undo();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(changes(before), "");
}

// ---------------------------------------------------------------------------------------------
// The log put back while the capture program still writes it keeps what it wrote meanwhile.

TEST_F(JournalTrust, ALogPutBackByAnUndoKeepsTheLinesThatReachItMeanwhile) {
  const std::string kLate = "a line the terminal program wrote during the undo\r\n";
  for (int disposition : {1, 2}) {
    SCOPED_TRACE(disposition);
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    std::filesystem::remove(path("logs/A.bak"));
    write_files({{"logs/A.LOG", messages("a", 12)}});
    std::string log = read("logs/A.LOG");
    ASSERT_EQ(split_log("A.LOG", disposition).status, 0);
    testing_support::PausedRun u("renameat2", {"--undo", "-o", "out"}, work, prefix.root(), scratch(), "undo");
    ASSERT_NE(u.wait_paused(), "");
    append("logs/A.LOG", kLate);
    testing_support::ProgramResult r = u.finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read("logs/A.LOG") == log + kLate) << read("logs/A.LOG");
    EXPECT_EQ(listing("logs"), "A.LOG B.LOG ");
  }
}

}  // namespace
}  // namespace journal_testing
