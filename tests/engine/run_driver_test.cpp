// The run driver: dispositions of the log, the backup question, abort modes, date variables
// and over-long lines.
#include "engine/run_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/format.h"
#include "tests/engine/split_fixture.h"

namespace {

using testing_support::SplitFixture;

class RunDriver : public SplitFixture {
 protected:
  void SetUp() override {
    script("No.# *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n");
    log("A.LOG", kLog);
    stamp_log("A.LOG", 1995, 5, 25, 13, 45, 30);
  }

  // Gives -1 when the file cannot be examined.
  long long host_mtime(const std::string& path) const {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : -1;
  }

  static constexpr const char* kLog = "hello\nNo.12 alpha\nbody\nEND\nrest\n";
  // CLOSE leaves its matched line to the rest, so END is here while the two lines of alpha.TXT are
  // gone.
  static constexpr const char* kRest = "hello\nEND\nrest\n";
};

TEST_F(RunDriver, DispositionsOfTheLog) {
  struct Case {
    int disp;
    const char* log_after;
    const char* backup;
    const char* listing;
  };
  // 0 leaves the log as it was, 1 puts the rest in its place and the old log in A.bak, and 2 does
  // the same without a backup. The listing also shows whether the temporary rest file was removed.
  const Case cases[] = {
      {0, kLog, "<none>", "A.LOG "},
      {1, kRest, kLog, "A.LOG A.bak "},
      {2, kRest, "<none>", "A.LOG "},
      {5, kLog, "<none>", "A.LOG temp$AA.AAA "},  // a hand-edited value keeps the rest aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disp);
    log("A.LOG", kLog);
    // Writing the log gives it a new time, so the stamp has to follow each write.
    stamp_log("A.LOG", 1995, 5, 25, 13, 45, 30);
    long long stamp = host_mtime(prefix.host("LOGS/A.LOG"));
    // Leftovers of the previous case would spoil this one: an existing A.bak raises the backup
    // question, and OPEN appends to an existing alpha.TXT.
    std::remove(prefix.host("LOGS/A.bak").c_str());
    std::remove(prefix.host("LOGS/temp$AA.AAA").c_str());
    std::remove(prefix.host("OUT/alpha.TXT").c_str());
    e.settings.LogDisp = static_cast<int16_t>(c.disp);
    ASSERT_EQ(split("A.LOG"), 1);
    EXPECT_EQ(logs("A.LOG"), c.log_after);
    EXPECT_EQ(logs("A.bak"), c.backup);
    EXPECT_EQ(log_dir_listing(), c.listing);
    EXPECT_EQ(out("alpha.TXT"), "No.12 alpha\nbody\n");
    EXPECT_EQ(host_mtime(prefix.host("LOGS/A.LOG")), stamp);  // the rest keeps the log's date
  }
}

TEST_F(RunDriver, EveryLineToOutputsLeavesAnEmptyLog) {
  script("?\t//OPEN ALL.TXT\n");
  split("A.LOG");
  EXPECT_EQ(logs("A.LOG"), "");
  EXPECT_EQ(out("ALL.TXT"), kLog);
}

TEST_F(RunDriver, BackupQuestion) {
  e.settings.LogDisp = 1;
  prefix.write(prefix.host("LOGS/A.bak"), "old backup\r\n");
  // The answer is queued beforehand because the box is raised and answered inside start_log().
  prefix.boxes().answer_next(platform::IDNO);
  EXPECT_EQ(e.start_log("A.LOG"), 0);
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  const auto& box = prefix.boxes().boxes()[0];
  EXPECT_EQ(box.text, format_text("  %sのバックアップ・ファイルが\n既に存在します。構わず実行しますか？", "A.LOG"));
  EXPECT_EQ(box.caption, "Snipex実行");
  EXPECT_EQ(box.style, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(logs("A.LOG"), kLog);
  EXPECT_EQ(logs("A.bak"), "old backup\n");
  EXPECT_EQ(log_dir_listing(), "A.LOG A.bak ");
  EXPECT_FALSE(out_exists("alpha.TXT"));

  // The refused start leaves the engine ready to start the same log again, and this time the old
  // backup is overwritten.
  prefix.boxes().answer_next(platform::IDYES);
  ASSERT_EQ(split("A.LOG"), 1);
  EXPECT_EQ(logs("A.bak"), kLog);
  EXPECT_EQ(logs("A.LOG"), kRest);
}

TEST_F(RunDriver, AScriptThatFailsToLoadStartsNothing) {
  script("X\t//BOGUS\n");
  EXPECT_EQ(e.start_log("A.LOG"), 0);
  // The load fails before a temporary rest file is left in the log folder.
  EXPECT_EQ(log_dir_listing(), "A.LOG ");
}

// The first two steps put "No.1 a" and "x" into a.TXT. The third meets "No.2 b" while stopping,
// which ends the first output without beginning b.TXT.
TEST_F(RunDriver, AbortAtOnceFinishesTheOpenOutputAndLeavesTheLog) {
  log("A.LOG", "No.1 a\nx\nNo.2 b\ny\n");
  ASSERT_EQ(e.start_log("A.LOG"), 1);
  EXPECT_EQ(e.step_line(AbortMode::kRunNormally), StepResult::kOutputOpen);
  EXPECT_EQ(e.step_line(AbortMode::kRunNormally), StepResult::kOutputOpen);
  EXPECT_EQ(e.step_line(AbortMode::kStopAtOnce), StepResult::kNoOutputOpen);  // OPEN closes a.TXT and opens nothing
  e.finish_log(false);
  EXPECT_EQ(out("a.TXT"), "No.1 a\nx\n");
  EXPECT_FALSE(out_exists("b.TXT"));
  EXPECT_EQ(logs("A.LOG"), "No.1 a\nx\nNo.2 b\ny\n");
  EXPECT_EQ(log_dir_listing(), "A.LOG ");
}

TEST_F(RunDriver, AbortAtOnceWithNoOutputOpenStopsAfterOneLine) {
  ASSERT_EQ(e.start_log("A.LOG"), 1);
  // The first line, "hello", matches no block, so there is no open output to wait for.
  EXPECT_EQ(e.step_line(AbortMode::kStopAtOnce), StepResult::kNoOutputOpen);
  e.finish_log(false);
  EXPECT_EQ(logs("A.LOG"), kLog);
  EXPECT_EQ(log_dir_listing(), "A.LOG ");
}

// Both front ends finish a log themselves, so that a normal end and an abort end alike.
TEST_F(RunDriver, ALogThatHasEndedWaitsForItsFinish) {
  ASSERT_EQ(e.start_log("A.LOG"), 1);
  int steps = 0;
  while (steps < 100 && e.step_line(AbortMode::kRunNormally) != StepResult::kLogEnded) ++steps;
  // Each of the five lines takes one step; the sixth call reports the end and is not counted.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(logs("A.LOG"), kLog);
  // Until finish_log() runs, the rest sits in the temporary file and the log is untouched.
  EXPECT_EQ(log_dir_listing(), "A.LOG temp$AA.AAA ");
  e.finish_log(true);
  EXPECT_EQ(logs("A.LOG"), kRest);
  EXPECT_EQ(log_dir_listing(), "A.LOG ");
}

// Stepping goes on to the last line, so b.TXT is complete, but split() finishes with false and the
// log stays whole despite disposition 2.
TEST_F(RunDriver, AbortAfterTheLogWritesEveryOutputAndLeavesTheLog) {
  log("A.LOG", "No.1 a\nx\nNo.2 b\ny\n");
  ASSERT_EQ(split("A.LOG", AbortMode::kStopAfterLog), 1);
  EXPECT_EQ(out("a.TXT"), "No.1 a\nx\n");
  EXPECT_EQ(out("b.TXT"), "No.2 b\ny\n");
  EXPECT_EQ(logs("A.LOG"), "No.1 a\nx\nNo.2 b\ny\n");
  EXPECT_EQ(log_dir_listing(), "A.LOG ");
}

TEST_F(RunDriver, DateAndTimeVariablesComeFromTheLogsStamp) {
  script("S\t//OPEN D.TXT\n\t//SAY $YEAR/$MONTH/$DAY $HOUR:$MIN:$SEC\n");
  struct Case {
    int year, month, day, hour, min, sec;
    const char* said;
  };
  // DOS file times count in steps of two seconds, so 31 is read back as 30 while 58 stays. Years
  // are written with two digits: 2003 gives 03.
  const Case cases[] = {
      {1995, 5, 25, 13, 45, 31, "95/05/25 13:45:30"},
      {2003, 12, 1, 0, 0, 0, "03/12/01 00:00:00"},
      {2026, 1, 9, 23, 59, 58, "26/01/09 23:59:58"},
  };
  for (const Case& c : cases) {
    // OPEN would append to the file of the previous case.
    std::remove(prefix.host("OUT/D.TXT").c_str());
    log("A.LOG", "S\nx\n");
    stamp_log("A.LOG", c.year, c.month, c.day, c.hour, c.min, c.sec);
    split("A.LOG");
    EXPECT_EQ(out("D.TXT"), std::string(c.said) + "\nS\nx\n");
  }
}

TEST_F(RunDriver, OverLongLinesArriveWhole) {
  std::string long_line = "S" + std::string(599, 'y');
  std::string long_rest = "L" + std::string(700, 'z');
  script("S\t//OPEN A.TXT\n\nE\t//CLOSE\n\nQ\t//OPEN Q.TXT\n\nA\t//OPEN B.TXT\nB\n");
  log("A.LOG", "S\n" + long_line + "\nE\n" + long_rest + "\nA\n" + "B" + std::string(600, 'b') + "\nC\n");
  split("A.LOG");
  EXPECT_EQ(out("A.TXT"), "S\n" + long_line + "\n");
  EXPECT_EQ(logs("A.LOG"), "E\n" + long_rest + "\nA\nB" + std::string(600, 'b') + "\nC\n");
  // The block needs a line B right after A, and here that line is B followed by 600 more letters.
  EXPECT_FALSE(out_exists("B.TXT"));
}

TEST_F(RunDriver, PiecesOfALineAreNeverMatchedAsLinesEvenWhenDropped) {
  e.settings.LogDisp = 0;
  script("Q\t//OPEN Q.TXT\n");
  // Lines are read in pieces of up to 255 bytes, so the second piece is exactly "Q" and would open
  // Q.TXT if it were matched as a line.
  log("A.LOG", std::string(255, 'x') + "Q\nend\n");
  split("A.LOG");
  EXPECT_FALSE(out_exists("Q.TXT"));
  e.settings.LogDisp = 2;
  // Disposition 0 left the log in place, so the same text is split again, now with the rest kept
  // and its pieces joined.
  split("A.LOG");
  EXPECT_EQ(logs("A.LOG"), std::string(255, 'x') + "Q\nend\n");
}

TEST_F(RunDriver, OutputStillOpenAtTheEndIsClosedWithItsBlankLines) {
  script("No.# *\t//OPEN $1.TXT\n\t//SPACE 2\n");
  split("A.LOG");
  // With no CLOSE in the script, END and rest belong to the output too, and the two blank lines of
  // SPACE come at the final close.
  EXPECT_EQ(out("alpha.TXT"), "No.12 alpha\nbody\nEND\nrest\n\n\n");
}

}  // namespace
