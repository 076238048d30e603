// The timed batch run in the real windows: ticks, the progress and abort dialogs, the backup
// question, the limits, and the same outputs as snipex-split gives.
#include <QtTest/QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/split_engine.h"
#include "platform/cp932/cp932.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/user.h"
#include "shell/batch_flags.h"
#include "tests/cli/run_program.h"
#include "tests/engine/split_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::click_in;
using shell_testing::DialogAnswers;
using shell_testing::ShellFixture;
using shell_testing::sjis;

// Each line ends in a bare "\n", and a count of 0 gives an empty string. Logs read back from disk
// go through from_crlf before they are compared with this text.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The tests share one order of calls: script, settings and logs first, then open_main, then
// run_all or a selection, then tick by tick. The tests that follow the batch closely set Unit to
// 1, so that a tick takes one step and the state between two lines can be checked.
class BatchTest : public ShellFixture {
 protected:
  // Selects every file listed and presses the run button.
  void run_all() {
    click(kSelectAllButton);
    click(win::IDOK);
  }
  // Presses the abort button of the progress dialog.
  void press_abort() {
    // A failed ASSERT returns from this helper only, which keeps the null pointer from the click
    // below; the test that called it still goes on.
    ASSERT_NE(progress_window(), nullptr);
    // The click only records a request. The question to the user comes up inside the next tick, so
    // a test may queue its DialogAnswers after this call but must do so before it ticks.
    click_in(progress_window(), kAbortButton);
  }
  std::string temp_file() { return prefix.host("LOGS/" + std::string(engine->log.temp_name)); }
  // The three conditions are separate on purpose: a batch that has ended but left its progress
  // dialog or a timer behind doesn't count as idle.
  bool is_idle() { return !batch_running() && progress_window() == nullptr && win::running_timers() == 0; }
};

TEST_F(BatchTest, TicksOfUnitStepsSplitALogWhileTheWindowIsDisabled) {
  script("\n");
  // With this value the rest replaces the log and no backup is kept, which is why the list at the
  // end holds A.LOG alone. The tests that leave LogDisp unset find an A.bak beside the log.
  setting("LogDisp", "2");
  log("A.LOG", numbered_lines(120));
  open_main();
  run_all();
  ASSERT_TRUE(batch_running());
  ASSERT_NE(progress_window(), nullptr);
  EXPECT_TRUE(progress_window()->isEnabled());
  EXPECT_EQ(win::running_timers(), 1);
  tick();
  // No Unit is set here, and a tick takes 50 steps of one line each. The 120 lines therefore need
  // three ticks: 50, 100, and then 20 lines plus the step that meets the end, which is counted
  // too.
  EXPECT_EQ(engine->log.line_count, 50);
  // Still exactly one: a tick that leaves work to do has a timer waiting for the next one, and
  // timers do not pile up.
  EXPECT_EQ(win::running_timers(), 1);
  tick();
  EXPECT_EQ(engine->log.line_count, 100);
  EXPECT_TRUE(batch_running());
  // The last tick's 21st step finds the end of the log.
  tick();
  EXPECT_EQ(engine->log.line_count, 121);
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 0 ／ 1"));
  EXPECT_EQ(listed(), std::vector<std::string>{"A.LOG"});
  // Nothing took a line: the rest, which replaced the log, is the whole log.
  EXPECT_EQ(testing_support::from_crlf(logs("A.LOG")), numbered_lines(120));
}

TEST_F(BatchTest, TheProgressDialogShowsTheLineNumberOfALogWithoutOutputs) {
  log("A.LOG", numbered_lines(120));
  open_main();
  run_all();
  tick();
  // The number is set right-aligned in six columns, with two spaces before the name: four blanks
  // before 50, three before 100.
  EXPECT_EQ(shell_testing::text_in(progress_window(), kInputText), "    50  A.LOG");
  tick();
  EXPECT_EQ(shell_testing::text_in(progress_window(), kInputText), "   100  A.LOG");
  EXPECT_EQ(shell_testing::text_in(progress_window(), kOutputText), "");
}

TEST_F(BatchTest, TheEndOfABatchListsTheNewFilesAndTellsWhereTheOutputsWent) {
  // The pattern has to take in every name, or the new .bak files would not show in the list. Under
  // the fixture's own pattern they stay out of the list and its count.
  setting("LogPath", "c:\\logs\\*.*");
  setting("Sort", "1");
  log("A.LOG", "x\n");
  log("B.LOG", "y\n", 1);
  open_main();
  EXPECT_EQ(shell_testing::text_in(window(), kStatusText), "");
  run_all();
  // Each log takes one tick here although its single line needs far fewer steps than a tick
  // allows: a tick stops at the end of a log, and the next log starts stepping in the following
  // one.
  tick();
  tick();
  ASSERT_TRUE(is_idle());
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.LOG", "A.bak", "B.LOG", "B.bak"}));
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 0 ／ 4"));
  // The window's texts are in code page 932 while the host path is UTF-8, so the path is converted
  // before it is joined to the expected message.
  std::string out_dir = platform::utf8_to_cp932(prefix.host("OUT"));
  EXPECT_EQ(shell_testing::text_in(window(), kStatusText),
            sjis(u8"ログ 2 件を分割しました。出力先: ") + out_dir);
  // The script takes no line: every line of the two logs is left as the rest.
  EXPECT_EQ(shell_testing::text_in(window(), kAccountText), sjis(u8"ファイル: 新規 0、追記 0　索引の更新 0　残り 2 行"));
}

TEST_F(BatchTest, AUnitOfZeroStillMakesOneStepATick) {
  setting("Unit", "0");
  log("A.LOG", numbered_lines(2));
  open_main();
  run_all();
  tick();
  EXPECT_EQ(engine->log.line_count, 1);
  tick();
  tick();
  EXPECT_TRUE(is_idle());
}

TEST_F(BatchTest, TheProgressDialogShowsTheOutputFile) {
  script("OPEN *\t//OPEN $0\n");
  log("A.LOG", "OPEN R1.TXT\nbody\n");
  // With one step a tick the batch pauses right after the OPEN line, while R1.TXT is open. At the
  // usual unit both lines would be done in one tick and the dialog gone before its texts could be
  // read.
  setting("Unit", "1");
  open_main();
  run_all();
  tick();
  EXPECT_NE(shell_testing::text_in(progress_window(), kOutputText).find("R1.TXT"), std::string::npos);
  EXPECT_NE(shell_testing::text_in(progress_window(), kInputText).find("A.LOG"), std::string::npos);
}

TEST_F(BatchTest, NothingSelectedRunsNothing) {
  log("A.LOG", "x\n");
  open_main();
  click(win::IDOK);
  EXPECT_TRUE(is_idle());
  // An empty selection is passed over without a message.
  EXPECT_TRUE(prefix.boxes().boxes().empty());
}

TEST_F(BatchTest, EnterInTheMainWindowRunsTheSelection) {
  log("A.LOG", "x\n");
  open_main();
  select("A.LOG");
  key(Qt::Key_Return);
  EXPECT_TRUE(batch_running());
  tick();
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(log_dir(), "A.LOG A.bak");
}

// 表 is 0x95 0x5C: the directory's last byte is no backslash between it and its logs' names.
TEST_F(BatchTest, ALogInADirectoryEndingInADoubleByteCharacterIsSplitThere) {
  std::string dir = prefix.host(reinterpret_cast<const char*>(u8"表"));
  prefix.write(dir + "/A.LOG", "x\r\n");
  setting("LogPath", sjis(u8"c:\\表\\*.log"));
  open_main();
  EXPECT_EQ(dir_text(), sjis(u8"C:\\表"));
  // The directory is shown with a capital drive letter although the setting has a small one, and
  // this difference must not count as a change to the settings.
  EXPECT_EQ(settings.changed, 0);
  select("A.LOG");
  click(win::IDOK);
  tick();
  EXPECT_TRUE(is_idle());
  EXPECT_TRUE(prefix.exists(dir + "/A.bak"));
  EXPECT_TRUE(prefix.boxes().boxes().empty());
}

TEST_F(BatchTest, OneHundredFilesRunAndOneHundredAndOneAreRefused) {
  script("NAME *\t//OPEN $0.OUT\n");
  setting("LogDisp", "0");
  setting("Interval", "1");
  for (int i = 0; i < 101; ++i) {
    // Starting at 100 keeps the names equally long, N100 to N200. The script turns the first line
    // of each log into an output of its own, so the outputs can be counted against the logs.
    std::string name = "N" + std::to_string(100 + i);
    log(name + ".LOG", "NAME " + name + "\n");
  }
  open_main();
  run_all();
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  const platform::MessageBoxRequest& box = prefix.boxes().boxes()[0];
  EXPECT_EQ(box.text, sjis(u8"選択可能ファイル数:100"));
  EXPECT_EQ(box.caption, sjis(u8"エラー"));
  EXPECT_EQ(box.style, platform::MB_OK);
  EXPECT_EQ(box.owner, platform::main_window);
  EXPECT_TRUE(is_idle());
  // The refusal leaves the selection as it was, and the next step relies on that.
  EXPECT_EQ(main().selected_count, 101);
  // Selecting a file that is already selected takes it out, which brings 101 down to the 100
  // allowed. The loop below checks that N150 is the one left out.
  select("N150.LOG");
  click(win::IDOK);
  ASSERT_TRUE(run_batch());
  int outputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(prefix.host("OUT"))) {
    if (entry.path().filename().string().rfind(".snipex-journal.", 0) == 0) continue;  // the batch's journal
    ++outputs;
    EXPECT_NE(entry.path().filename(), "N150.OUT");
  }
  EXPECT_EQ(outputs, 100);
}

TEST_F(BatchTest, NoToTheBackupQuestionOfTheFirstLogStartsNothing) {
  log("A.LOG", "x\n");
  log("B.LOG", "y\n", 1);
  // The old backup is in capitals while a batch names its own A.bak, so the question must come up
  // whatever the case of the name.
  prefix.write(prefix.host("LOGS/A.BAK"), "old");
  prefix.boxes().answer_next(platform::IDNO);
  open_main();
  run_all();
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  EXPECT_EQ(prefix.boxes().boxes()[0].text,
            sjis(u8"  A.LOGのバックアップ・ファイルが\n既に存在します。構わず実行しますか？"));
  EXPECT_EQ(prefix.boxes().boxes()[0].owner, platform::main_window);
  EXPECT_TRUE(is_idle());
  // Both files are still selected, since the batch never began. When it ends after a first log, as
  // in the test of the second log's question, the selection is cleared.
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 2 ／ 2"));
  EXPECT_EQ(log_dir(), "A.BAK A.LOG B.LOG");
}

// The window must not hang waiting for another run (snipex-split, or a desktop program of
// another prefix): it says so, and nothing starts.
TEST_F(BatchTest, ALogOrOutputFolderThatAnotherRunHoldsStartsNothing) {
  struct Case {
    const char* held;  // on drive C:
    const char8_t* text;
  };
  const Case cases[] = {
      {"LOGS/A.LOG", u8"A.LOGは、他のSnipexが分割中です。"},
      {"OUT", u8"出力ディレクトリC:\\OUT\\は、\n他のSnipexが使用中です。"},
  };
  script("\n");
  setting("LogDisp", "2");
  log("A.LOG", "x\n");
  open_main();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    prefix.boxes().clear();
    // flock locks belong to the open file description, so this second opening conflicts with the
    // batch's own even within one process. If the open fails, flock fails on the descriptor -1 and
    // the ASSERT stops the test.
    int other_run = open(prefix.host(c.held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(other_run, LOCK_EX), 0);
    run_all();
    // Closing the descriptor drops the lock, so the next case meets only the lock that it takes
    // itself.
    close(other_run);
    ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
    EXPECT_EQ(prefix.boxes().boxes()[0].text, sjis(c.text));
    EXPECT_EQ(prefix.boxes().boxes()[0].caption, sjis(u8"Snipex実行"));
    EXPECT_TRUE(is_idle());
    EXPECT_EQ(log_dir(), "A.LOG");
    EXPECT_EQ(testing_support::from_crlf(logs("A.LOG")), "x\n");
  }
}

TEST_F(BatchTest, NoToTheBackupQuestionOfTheSecondLogEndsTheBatchAfterTheFirst) {
  script("\n");
  log("A.LOG", "x\n");
  log("B.LOG", "y\n", 1);
  prefix.write(prefix.host("LOGS/B.BAK"), "old");
  prefix.boxes().answer_next(platform::IDNO);
  open_main();
  run_all();
  // One tick both finishes A and turns to B, so B's backup question is asked and answered within
  // it. The No queued above goes to B because A has no backup to ask about.
  tick();
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 0 ／ 2"));
  // A was split (its rest replaced it, the log kept as A.bak); B was left alone.
  EXPECT_EQ(log_dir(), "A.LOG A.bak B.BAK B.LOG");
  EXPECT_EQ(testing_support::from_crlf(logs("B.LOG")), "y\n");
  EXPECT_EQ(prefix.boxes().boxes().size(), 1u);
}

TEST_F(BatchTest, StopAtOnceWithoutAnOutputFileStepsOnceMoreAndLeavesTheLog) {
  log("A.LOG", numbered_lines(10));
  setting("Unit", "1");
  open_main();
  run_all();
  tick();
  press_abort();
  // Only the request is noted so far; the dialog opens in the next tick, which also sets this back
  // to 0.
  EXPECT_EQ(abort_requested, 1);
  DialogAnswers answers;
  bool opened_at_once = false;
  answers.add(u8"中断", [&](QWidget* dialog) {
    opened_at_once = shell_testing::checked_in(dialog, kImmediateRadio);
    click_in(dialog, win::IDOK);
  });
  tick();
  EXPECT_TRUE(answers.all_answered());
  EXPECT_TRUE(opened_at_once);
  EXPECT_EQ(engine->log.line_count, 2);
  EXPECT_EQ(abort_mode, AbortMode::kStopAtOnce);
  EXPECT_EQ(abort_requested, 0);
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(log_dir(), "A.LOG");
  EXPECT_EQ(testing_support::from_crlf(logs("A.LOG")), numbered_lines(10));
}

TEST_F(BatchTest, StopAtOnceWithAnOutputFileGoesOnUntilAnOpenOpensNoOther) {
  script("A\t//OPEN A.TXT\n\nEND\t//CLOSE\n\nB\t//OPEN B.TXT\n");
  log("A.LOG", "A\nx\ny\nB\nz\nEND\n");
  setting("Unit", "1");
  open_main();
  run_all();
  tick();
  press_abort();
  DialogAnswers answers;
  answers.add(u8"中断", [](QWidget* dialog) { click_in(dialog, win::IDOK); });
  // Tick by tick: A opens A.TXT before the abort, x is read in the tick that asks, y in the next,
  // and B in the fourth. The lines z and END are never reached, so the CLOSE plays no part.
  tick();
  tick();
  EXPECT_TRUE(batch_running());
  // B's OPEN closes A.TXT and, stopping, opens nothing: no output file is open any more.
  tick();
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(testing_support::from_crlf(out("A.TXT")), "A\nx\ny\n");
  EXPECT_FALSE(out_exists("B.TXT"));
  EXPECT_EQ(log_dir(), "A.LOG");
}

TEST_F(BatchTest, StopAfterTheLogFinishesItsOutputsAndStartsNoOther) {
  script("A\t//OPEN A.TXT\n\nB\t//OPEN B.TXT\n");
  log("A.LOG", "A\nx\ny\nz\n", 0);
  log("B.LOG", "B\nw\n", 1);
  setting("Unit", "1");
  open_main();
  run_all();
  tick();
  press_abort();
  DialogAnswers answers;
  answers.add(u8"中断", [](QWidget* dialog) {
    click_in(dialog, kAfterLogRadio);
    click_in(dialog, win::IDOK);
  });
  tick();
  EXPECT_EQ(abort_mode, AbortMode::kStopAfterLog);
  ASSERT_TRUE(tick_until_batch_ends());
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(testing_support::from_crlf(out("A.TXT")), "A\nx\ny\nz\n");
  EXPECT_FALSE(out_exists("B.TXT"));
  // A was read to its end and its output is complete, yet there is no A.bak: a log during which a
  // stop was chosen is not replaced.
  EXPECT_EQ(log_dir(), "A.LOG B.LOG");
}

TEST_F(BatchTest, GoingOnAfterAChoiceToStopAfterTheLogRunsNormallyAgain) {
  log("A.LOG", numbered_lines(3), 0);
  // The second log is what proves the point: it is split only if the earlier choice to stop after
  // A has really been withdrawn. Three lines at one step a tick leave room for both questions
  // while A is still being read.
  log("B.LOG", numbered_lines(3), 1);
  setting("Unit", "1");
  open_main();
  run_all();
  tick();
  DialogAnswers answers;
  answers.add(u8"中断", [](QWidget* dialog) {
    click_in(dialog, kAfterLogRadio);
    click_in(dialog, win::IDOK);
  });
  bool opened_at_once = false;
  answers.add(u8"中断", [&](QWidget* dialog) {
    // The dialog opens on the immediate choice again, although the other one was taken the time
    // before.
    opened_at_once = shell_testing::checked_in(dialog, kImmediateRadio);
    click_in(dialog, win::IDCANCEL);
  });
  press_abort();
  tick();
  EXPECT_EQ(abort_mode, AbortMode::kStopAfterLog);
  press_abort();
  tick();
  EXPECT_EQ(answers.answered(), 2);
  EXPECT_TRUE(opened_at_once);
  EXPECT_EQ(abort_mode, AbortMode::kRunNormally);
  ASSERT_TRUE(tick_until_batch_ends());
  // Both logs were split: each replaced by its rest, with its backup.
  EXPECT_EQ(log_dir(), "A.LOG A.bak B.LOG B.bak");
}

TEST_F(BatchTest, EscapeInTheAbortDialogGoesOn) {
  log("A.LOG", numbered_lines(3));
  setting("Unit", "1");
  open_main();
  run_all();
  // The request comes before the first tick, so the question is asked before the batch has
  // finished any tick.
  press_abort();
  DialogAnswers answers;
  answers.add(u8"中断", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  tick();
  EXPECT_TRUE(answers.all_answered());
  EXPECT_EQ(abort_mode, AbortMode::kRunNormally);
  ASSERT_TRUE(tick_until_batch_ends());
  EXPECT_EQ(log_dir(), "A.LOG A.bak");
}

TEST_F(BatchTest, AProgressDialogClosedByTheUserLeavesTheBatchRunning) {
  log("A.LOG", numbered_lines(3));
  setting("Unit", "1");
  open_main();
  run_all();
  QTest::keyClick(progress_window(), Qt::Key_Escape);
  // The closed dialog is deleted later, not during the key press, so pending deletions are carried
  // out before the pointer is checked.
  windows_testing::flush_deleted();
  EXPECT_EQ(progress_window(), nullptr);
  EXPECT_TRUE(batch_running());
  ASSERT_TRUE(tick_until_batch_ends());
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(log_dir(), "A.LOG A.bak");
}

// Boxes that give the desktop a timer back when they are answered Retry.
class TimerBoxes : public platform::RecordingMessageBoxes {
 public:
  int show(const platform::MessageBoxRequest& box) override {
    int answer = RecordingMessageBoxes::show(box);
    // The capacity is raised before the answer is returned, so the caller's next attempt to get a
    // timer succeeds.
    if (answer == platform::IDRETRY) win::set_timer_capacity(16);
    return answer;
  }
};

TEST_F(BatchTest, WithoutATimerRetryTriesAgainAndCancelAbandonsTheLog) {
  // At 50 steps a tick, 100 lines can't be finished in one, so the tick below must ask for another
  // timer and meets the lack of one in the middle of a log.
  log("A.LOG", numbered_lines(100));
  TimerBoxes boxes;
  // From here to the end of the test the message boxes go to this recorder and not to the one in
  // prefix. It is declared after boxes, so it is destroyed first.
  platform::ScopedMessageBoxSeam seam(&boxes);
  open_main();
  win::set_timer_capacity(0);
  boxes.answer_next(platform::IDRETRY);
  run_all();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, sjis(u8"時計かタイマーが多すぎる"));
  EXPECT_EQ(boxes.boxes()[0].caption, "Snipex");
  EXPECT_EQ(boxes.boxes()[0].style, platform::MB_RETRYCANCEL | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(win::running_timers(), 1);
  // Cancel: no timer will come, so the log is left as it was and the window usable again.
  win::set_timer_capacity(0);
  tick();
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_TRUE(is_idle());
  EXPECT_EQ(log_dir(), "A.LOG");
  // Giving up on the log also removes the temporary file the batch had been using beside it.
  EXPECT_FALSE(prefix.exists(temp_file()));
}

// The batch splits each log exactly as the command line does.
class SameAsTheCommandLine : public BatchTest {
 protected:
  void copy_samples(const std::string& logs_dir) {
    for (const auto& [name, day, hour, min, sec] : {std::tuple{"NIF0525.LOG", 25, 21, 27, 0},
                                                    std::tuple{"NIF0526.LOG", 26, 22, 52, 10}}) {
      std::string host = prefix.host(logs_dir + "/" + name);
      prefix.write(host, testing_support::read_host_file(std::string(SNIPEX_EXAMPLES) + "/logs/" + name));
      // The stamp is set after the write, which would otherwise leave the current time. Both
      // folders get the same fixed times, so the two runs start from equal logs.
      shell_testing::set_stamp(host, 1993, 5, day, hour, min, sec);
    }
  }
  // The journals of the two runs name their own folders and times: they are left out.
  std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.host(dir)))
      if (entry.path().filename().string().rfind(".snipex-", 0) != 0) names.insert(entry.path().filename().string());
    return names;
  }
  void expect_same_files(const std::string& desktop, const std::string& command_line) {
    std::set<std::string> names = names_in(desktop);
    // Comparing the sets of names first catches a file that only one run made; the loop goes
    // through the desktop's names alone.
    EXPECT_EQ(names, names_in(command_line));
    for (const std::string& name : names) {
      SCOPED_TRACE(desktop + "/" + name);
      EXPECT_EQ(prefix.read(prefix.host(desktop + "/" + name)), prefix.read(prefix.host(command_line + "/" + name)));
    }
  }
};

TEST_F(SameAsTheCommandLine, TwoSampleLogsInNameOrderGiveTheSameFilesByteForByte) {
  for (const char* name : {"sample.scr", "pcv.scr"})
    prefix.write(prefix.host(std::string("SCR/") + name),
                 testing_support::read_host_file(std::string(SNIPEX_EXAMPLES) + "/" + name));
  copy_samples("LOGS");
  copy_samples("LOGS2");
  prefix.make_dir(prefix.host("OUT2"));
  setting("Script", "C:\\SCR\\SAMPLE.SCR");
  setting("Interval", "1");
  setting("Unit", "50");
  open_main();
  // Listed by date, the newer log first; split in name order.
  ASSERT_EQ(listed(), (std::vector<std::string>{"NIF0526.LOG", "NIF0525.LOG"}));
  run_all();
  ASSERT_TRUE(run_batch());
  EXPECT_TRUE(prefix.boxes().boxes().empty());

  // The logs are named in the order in which the desktop splits them, not the order in which it
  // lists them, and --disp=1 has to treat them as the desktop does, since the log folders are
  // compared too.
  testing_support::ProgramResult split = testing_support::run_program(
      SNIPEX_SPLIT,
      {"--quiet", "--script=C:\\SCR\\SAMPLE.SCR", "--out-dir=C:\\OUT2", "--disp=1", "C:\\LOGS2\\NIF0525.LOG",
       "C:\\LOGS2\\NIF0526.LOG"},
      prefix.root(), prefix.root());
  ASSERT_EQ(split.status, 0) << split.err;
  // The count of 14 keeps the comparison from passing on two folders that are equally empty.
  EXPECT_EQ(names_in("OUT").size(), 19u - 5u);  // the PCV-NET log is not among these two
  expect_same_files("OUT", "OUT2");
  expect_same_files("LOGS", "LOGS2");
}

}  // namespace
