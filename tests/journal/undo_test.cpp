// --undo: a run taken back leaves the case folder byte for byte (and time for time) as it was
// before the run, whatever the disposition; a file changed since the run makes the undo refuse
// and change nothing; a run or an undo killed at any step is taken back all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <functional>

#include "journal/journal_file.h"
#include "tests/journal/case_folder.h"
#include "tests/safety/paused_run.h"
#include "tests/testing/call_faults.h"
#include "tests/testing/temp_prefix.h"

namespace journal_testing {
namespace {

using testing_support::TreeListing;
using testing_support::tree_changes;

const std::string kScript = crlf(
    "No.# *\t//OPEN $1.TXT\n\t//NSAY == $1 ==\n\t//SPACE 1\n\n"
    "END LIST\t//CLOSE +1\n\nEND\t//CLOSE\n\n"
    "=== LIST\t//OPEN LIST.IDX\n\t//UPDATE END,1,3,BAK\n\n"
    "NOISE\t//SKIP 2\n");
const std::string kNoBackupScript = crlf("=== LIST\t//OPEN LIST.IDX\n\t//UPDATE ,1,3\n\nEND LIST\t//CLOSE +1\n");
const std::string kLog = crlf(
    "hi\nNo.1 alpha\nbody 1\nNOISE\nlost\nEND\n=== LIST\n103 c\n102 b\nEND LIST\nbye\nNo.2 beta\nbody 2\nEND\n");
const std::string kTwoLists = crlf("=== LIST\n101 a\nEND LIST\n=== LIST\n102 b\nEND LIST\n");

// Outputs enough that the journal's after records go out in several blocks and its memory of
// host paths starts over: alpha opened first and again at the end, 5,000 new ones between.
std::string many_outputs_log() {
  std::string log = "No.1 alpha\nbody\nEND\n";
  for (int i = 0; i < 5000; ++i) log += "No.2 x" + std::to_string(i) + "\nbody\nEND\n";
  return crlf(log + "No.3 alpha\nagain\nEND\n");
}

struct UndoCase {
  const char* what;
  Files files;
  int disposition;
  std::vector<std::string> logs;
  int run_status;
  const char* changed;  // a file that another program writes to after the run
};

class Undo : public CaseFolder {
 protected:
  Outcome run(const UndoCase& c, const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = {"-q", "-s", "t.scr", "-o", "out", "-d", std::to_string(c.disposition)};
    if (c.run_status == 0) args.push_back("-y");  // else the backup question says No
    args.insert(args.end(), c.logs.begin(), c.logs.end());
    return split(args, env);
  }

  Outcome undo(const std::vector<std::string>& env = {}) { return split({"--undo", "-o", "out"}, env); }

  // Appends a line as another program would, a second later than the run's own writes.
  void change(const std::string& relative) {
    write(relative, read(relative) + "edited\r\n");
    struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 1, 0}};
    utimensat(AT_FDCWD, path(relative).c_str(), later, 0);
  }
};

const UndoCase kCases[] = {
    {"disposition 0: new outputs, an output ended by 0x1A appended to, NSAY",
     {{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"out/alpha.TXT", "older\r\n\x1a"}}, 0, {"logs/A.LOG"}, 0,
     "out/alpha.TXT"},
    {"disposition 1: an index and its backup already there, merged by UPDATE",
     {{"t.scr", kScript},
      {"logs/A.LOG", kLog},
      {"out/LIST.IDX", crlf("=== LIST\n104 d\n103 old c\nEND\n")},
      {"out/LIST.BAK", "an old backup\r\n"}},
     1, {"logs/A.LOG"}, 0, "out/LIST.IDX"},
    {"disposition 1 over an older NAME.bak",
     {{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"logs/A.bak", "an older backup\r\n"}}, 1, {"logs/A.LOG"}, 0,
     "logs/A.LOG"},
    {"disposition 2: an index updated twice in one log",
     {{"t.scr", kScript}, {"logs/A.LOG", kTwoLists}}, 2, {"logs/A.LOG"}, 0, "out/LIST.BAK"},
    {"disposition 2: UPDATE without a backup over an index already there",
     {{"t.scr", kNoBackupScript}, {"logs/A.LOG", kTwoLists}, {"out/LIST.IDX", crlf("=== LIST\n109 z\n")}}, 2,
     {"logs/A.LOG"}, 0, "out/LIST.IDX"},
    {"disposition 2: two logs, an output of the first appended to by the second",
     {{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"logs/B.LOG", kLog}}, 2, {"logs/A.LOG", "logs/B.LOG"}, 0,
     "logs/B.LOG"},
    {"disposition 1: 5,000 new outputs and one there before, opened again after them",
     {{"t.scr", kScript}, {"logs/A.LOG", many_outputs_log()}, {"out/alpha.TXT", "older\r\n"}}, 1, {"logs/A.LOG"}, 0,
     "out/alpha.TXT"},
    {"a run that stopped at its second log (the backup question said No)",
     {{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"logs/B.LOG", kLog}, {"logs/B.bak", "x\r\n"}}, 1,
     {"logs/A.LOG", "logs/B.LOG"}, 3, "out/beta.TXT"},
};

TEST_F(Undo, PutsTheFolderBackAsItWasBeforeTheRun) {
  Files samples = sample_files();
  samples.emplace_back("t.scr", testing_support::read_host_file(std::string(SNIPEX_EXAMPLES) + "/sample.scr"));
  std::vector<UndoCase> cases(std::begin(kCases), std::end(kCases));
  cases.push_back({"the sample logs, with LOADSCR, disposition 1", samples, 1,
                   {"logs/NIF0525.LOG", "logs/NIF0526.LOG", "logs/PCV0601.LOG"}, 0, "out/BOARDS.IDX"});
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset(c.files);
    TreeListing before = tree();
    Outcome r = run(c);
    ASSERT_EQ(r.status, c.run_status) << r.err;
    ASSERT_NE(tree_changes(before, tree()), "");
    Outcome u = undo();
    EXPECT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(tree_changes(before, tree()), "");
  }
}

TEST_F(Undo, RefusesAndChangesNothingWhenAFileHasChangedSinceTheRun) {
  for (const UndoCase& c : kCases) {
    SCOPED_TRACE(c.what);
    reset(c.files);
    ASSERT_EQ(run(c).status, c.run_status);
    change(c.changed);
    TreeListing changed = tree();
    Outcome u = undo();
    EXPECT_EQ(u.status, 3) << u.err;
    EXPECT_NE(u.err.find(path(c.changed) + ": has changed since the run"), std::string::npos) << u.err;
    EXPECT_EQ(tree_changes(changed, tree()), "");
  }
}

// Each run's journal is taken back in turn, newest first, as far as they are kept.
TEST_F(Undo, TakesBackTheJournalsKeptOneAfterTheOther) {
  reset({{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"logs/B.LOG", kTwoLists}});
  TreeListing before = tree();
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", "1", "--journals=2", "logs/A.LOG"}).status, 0);
  TreeListing after_first = tree();
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", "2", "--journals=2", "logs/B.LOG"}).status, 0);
  EXPECT_EQ(undo().status, 0);
  EXPECT_EQ(tree_changes(after_first, tree()), "");
  EXPECT_EQ(undo().status, 0);
  EXPECT_EQ(tree_changes(before, tree()), "");
  Outcome none = undo();
  EXPECT_EQ(none.status, 3);
  EXPECT_NE(none.err.find("no run to undo"), std::string::npos) << none.err;
}

// By default a run that ends well removes the journal before it: only the last run goes back.
TEST_F(Undo, ARunThatEndsWellPrunesTheJournalBeforeIt) {
  reset({{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"logs/B.LOG", kTwoLists}});
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"}).status, 0);
  TreeListing after_first = tree();
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", "2", "logs/B.LOG"}).status, 0);
  EXPECT_EQ(undo().status, 0);
  // The first journal went, and with it the hard link that kept A.LOG.
  std::string link;
  for (const auto& entry : after_first)
    if (entry.first.rfind("logs/.snipex-kept.", 0) == 0) link = entry.first;
  ASSERT_NE(link, "");
  EXPECT_EQ(tree_changes(after_first, tree(), {link, "out/.snipex-journal.000001"}), "");
  EXPECT_EQ(listing("logs"), "A.LOG B.LOG ");
  EXPECT_EQ(undo().status, 3);
}

// A log that a kept journal shows as split into the folder would double its outputs.
TEST_F(Undo, ALogSplitIntoTheFolderBeforeIsSplitAgainOnlyWithYes) {
  reset({{"t.scr", kScript}, {"logs/A.LOG", kLog}});
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "logs/A.LOG"}).status, 0);
  TreeListing once = tree();
  Outcome again = split({"-q", "-s", "t.scr", "-o", "out", "logs/A.LOG"});
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find(reinterpret_cast<const char*>(
                u8"snipex-split: Snipex実行:   A.LOGは既にこの出力先に分割されています。 出力ファイルの内容が二重になります。")),
            std::string::npos)
      << again.err;
  EXPECT_EQ(tree_changes(once, tree()), "");
  // A capture file that grew since is still that log: what was split of it would be doubled.
  write("logs/A.LOG", read("logs/A.LOG") + "more\r\n");
  EXPECT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "logs/A.LOG"}).status, 3);
  EXPECT_EQ(split({"-q", "-y", "-s", "t.scr", "-o", "out", "logs/A.LOG"}).status, 0);
  EXPECT_NE(tree_changes(once, tree()), "");
}

// The journal is written before the change it tells of: a record that cannot be written stops
// the run there, a fatal error, and what the run did until then is taken back.
TEST_F(Undo, AJournalThatCannotBeWrittenStopsTheRunAndWhatItDidIsTakenBack) {
  const UndoCase& c = kCases[1];  // an index and its backup, disposition 1
  int stopped = 0;
  for (long n = 2; n <= 60; ++n) {  // the first write is the journal's head: without it, no journal
    SCOPED_TRACE(n);
    reset(c.files);
    TreeListing before = tree();
    std::string failed_mark = outside("failed");  // the child says so: it has its own memory
    std::remove(failed_mark.c_str());
    testing_support::CallMatch journal_write{testing_support::Call::kWrite, n, ".snipex-journal."};
    testing_support::ProgramResult p = run_in_child({"-q", "-y", "-s", "t.scr", "-o", "out", "-d", "1", "logs/A.LOG"},
                                                    [&](testing_support::CallFaults& faults) {
                                                      faults.at(journal_write, [&] {
                                                        testing_support::write_host_file(failed_mark, "");
                                                        return ENOSPC;
                                                      });
                                                    });
    if (!prefix.exists(failed_mark)) {
      EXPECT_EQ(p.status, 0) << p.err;
      break;
    }
    ++stopped;
    ASSERT_EQ(p.status, 1) << p.err;
    EXPECT_NE(p.err.find(reinterpret_cast<const char*>(u8"取り消し用の記録(")), std::string::npos) << p.err;
    Outcome u = undo();
    ASSERT_TRUE(u.status == 0 || u.err.find("no run to undo") != std::string::npos) << u.err;
    EXPECT_EQ(tree_changes(before, tree()), "");
  }
  EXPECT_GT(stopped, 3);
}

// Another program cuts the journal while the run copies its records into it: the run stops
// there as when a record cannot be written, rather than fall to the fault of the cut mapping.
TEST_F(Undo, AJournalCutUnderTheRunStopsItAsAFailedWrite) {
  const UndoCase& c = kCases[1];
  reset(c.files);
  testing_support::CallMatch journal_write{testing_support::Call::kWrite, 3, ".snipex-journal."};
  testing_support::ProgramResult p = run_in_child({"-q", "-y", "-s", "t.scr", "-o", "out", "-d", "1", "logs/A.LOG"},
                                                  [&](testing_support::CallFaults& faults) {
                                                    faults.at(journal_write, [this] {
                                                      for (const std::string& j : journal::journals_in(path("out")))
                                                        ::truncate(j.c_str(), 0);
                                                      return 0;
                                                    });
                                                  });
  EXPECT_EQ(p.status, 1) << p.err;
  EXPECT_NE(p.err.find(reinterpret_cast<const char*>(u8"取り消し用の記録(")), std::string::npos) << p.err;
}

// A second run is held inside its log, the output folder locked, at its look at the output it
// appends to: an undo then waits for it and takes it back whole, or with --no-wait changes
// nothing at all. The second run keeps the first one's journal, so the folder comes back as
// the first run left it.
TEST_F(Undo, WaitsForARunIntoTheFolderOrWithNoWaitChangesNothing) {
  const UndoCase& c = kCases[0];
  reset(c.files);
  std::string scratch = prefix.root() + "/scratch";
  prefix.make_dir(scratch);
  ASSERT_EQ(run(c).status, 0);
  TreeListing after_first = tree();
  testing_support::PausedRun second("open@/work/out/alpha.TXT",
                                    {"-q", "-y", "-s", "t.scr", "-o", "out", "-d", "0", "--journals=2", "logs/A.LOG"}, work,
                                    prefix.root(), scratch, "run");
  ASSERT_NE(second.wait_paused(), "");
  TreeListing held = tree();
  Outcome refused = split({"--undo", "--no-wait", "-o", "out"});
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_NE(refused.err.find(reinterpret_cast<const char*>(u8"他のSnipexが使用中です")), std::string::npos)
      << refused.err;
  EXPECT_EQ(tree_changes(held, tree()), "");
  pid_t undo = testing_support::start_split({"--undo", "-o", "out"}, work, prefix.root(), scratch, "undo");
  EXPECT_TRUE(testing_support::waits_for_a_lock(undo));
  EXPECT_EQ(second.finish().status, 0);
  testing_support::ProgramResult undone = testing_support::wait_split(undo, scratch, "undo");
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(tree_changes(after_first, tree()), "");
}

// The call shim kills the program just before its Nth call that changes a file, for N = 1, 2,
// ... until the program gets through; after every stop the folder must come back as it was.
class KilledAtEveryStep : public Undo {
 protected:
  static std::vector<std::string> kill_at(int n) {
    return {std::string("LD_PRELOAD=") + SNIPEX_CALL_SHIM, "SNIPEX_KILL_AT=change:" + std::to_string(n)};
  }
  const UndoCase& kCase = kCases[1];  // an index and its backup, disposition 1, a log kept as .bak
  static constexpr int kMostSteps = 400;

  // Kills the run of `c` before each of its steps in turn, each time undoing it and checking that
  // the folders are as they were, until a run gets through; how many were killed.
  int killed_at_every_step(const UndoCase& c) {
    int killed = 0;
    for (int n = 1; n <= kMostSteps && !HasFailure(); ++n) {
      SCOPED_TRACE(n);
      reset(c.files);
      TreeListing before = tree();
      Outcome r = run(c, kill_at(n));
      if (r.status == 0) break;
      EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
      ++killed;
      Outcome u = undo();
      EXPECT_TRUE(u.status == 0 || (u.status == 3 && u.err.find("no run to undo") != std::string::npos)) << u.err;
      EXPECT_EQ(tree_changes(before, tree()), "");
    }
    return killed;
  }
};

TEST_F(KilledAtEveryStep, ARunKilledAtAnyStepIsTakenBack) {
  int killed = killed_at_every_step(kCase);
  EXPECT_GT(killed, 20);  // the run was stopped at each of its steps before it got through
  EXPECT_LT(killed, kMostSteps);
}

// The index merged again from the bytes the run wrote, one update leaving it and its backup as
// they are, and then a list that changes it: killed at any step, the run is taken back.
TEST_F(KilledAtEveryStep, ARunThatMergesAnIndexAgainIsTakenBack) {
  const std::string list = "=== LIST\n103 c\n102 b\nEND LIST\nbye\n";
  const UndoCase again = {"an index merged four times, the third time without a change",
                          {{"t.scr", kScript},
                           {"logs/A.LOG", crlf(list + list + list + "=== LIST\n104 d\nEND LIST\n")},
                           {"out/LIST.IDX", crlf("=== LIST\n104 d\n103 old c\nEND\n")},
                           {"out/LIST.BAK", "an old backup\r\n"}},
                          1,
                          {"logs/A.LOG"},
                          0,
                          nullptr};
  int killed = killed_at_every_step(again);
  EXPECT_GT(killed, 20);
  EXPECT_LT(killed, kMostSteps);
  // The last list is complete and begins above the others: it alone stays.
  EXPECT_EQ(read("out/LIST.IDX"), crlf("=== LIST\n104 d\nEND\n"));
  EXPECT_EQ(read("out/LIST.BAK"), crlf("=== LIST\n103 c\n102 b\nEND\n=== LIST\n104 d\nEND LIST\n"));
}

// More new outputs than are held open at once: each new one pushes the oldest out, and the
// journal's records of both go out together before either file changes.
TEST_F(KilledAtEveryStep, ARunOfMoreNewOutputsThanAreHeldOpenIsTakenBack) {
  std::string log = "No.1 alpha\nbody\nEND\n";
  for (int i = 0; i < 40; ++i) log += "No.2 x" + std::to_string(i) + "\nbody " + std::to_string(i) + "\nEND\n";
  const UndoCase many = {"40 new outputs", {{"t.scr", kScript}, {"logs/A.LOG", crlf(log)}}, 0, {"logs/A.LOG"}, 0,
                         nullptr};
  int killed = killed_at_every_step(many);
  EXPECT_GT(killed, 80);  // a record, a file made and a file written for most outputs
  EXPECT_LT(killed, kMostSteps);
  EXPECT_EQ(read("out/x39.TXT"), "== x39 ==\r\nNo.2 x39\r\nbody 39\r\n\r\n");
}

TEST_F(KilledAtEveryStep, AnUndoKilledAtAnyStepIsFinishedByTheNext) {
  int killed = 0, blocked_runs = 0;
  for (int n = 1; n <= kMostSteps; ++n) {
    SCOPED_TRACE(n);
    reset(kCase.files);
    TreeListing before = tree();
    ASSERT_EQ(run(kCase).status, 0);
    Outcome u = undo(kill_at(n));
    if (u.status == 0) {
      EXPECT_EQ(tree_changes(before, tree()), "");
      break;
    }
    ASSERT_EQ(u.status, 128 + SIGKILL) << u.err;
    ++killed;
    // No split starts in the middle of an undo (a dry run, which would change nothing anyway).
    Outcome blocked = split({"-n", "-s", "t.scr", "-o", "out", "logs/A.LOG"});
    if (blocked.status == 2) {
      ++blocked_runs;
      EXPECT_NE(blocked.err.find("run --undo again first"), std::string::npos) << blocked.err;
    }
    Outcome again = undo();
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(tree_changes(before, tree()), "");
  }
  EXPECT_GT(killed, 5);
  EXPECT_GT(blocked_runs, 0);
  EXPECT_LT(killed, kMostSteps);
}

}  // namespace
}  // namespace journal_testing
