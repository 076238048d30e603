// The log file selector in the real main window: listing by pattern and directory, the
// fallback for a missing place, both orders, the selection and its count.
#include <QtTest/QTest>

#include "platform/dos/dos_names.h"
#include "platform/windows/user.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::ShellFixture;
using shell_testing::sjis;
using Names = std::vector<std::string>;

// Logs and settings are put in place before open_main(), because the window lists its remembered
// directory as it opens. The third argument of log() is a number of days from 25 May 1993, so a
// higher number means a newer file, which comes earlier in date order.
class SelectorTest : public ShellFixture {};

TEST_F(SelectorTest, TheRememberedPlaceIsListedAtTheStartInItsOrder) {
  log("OLD.LOG", "x\n", 0);
  log("NEW.LOG", "x\n", 1);
  log("NOTE.TXT", "x\n", 2);
  // A folder in the log directory must not turn up among the files, just as NOTE.TXT must not pass
  // the pattern *.log.
  prefix.make_dir(prefix.host("LOGS/SUB"));
  open_main();
  EXPECT_EQ(listed(), (Names{"NEW.LOG", "OLD.LOG"}));
  // The directory as its folders are named, not as the remembered path spells it.
  EXPECT_EQ(dir_text(), "C:\\LOGS");
  EXPECT_EQ(pattern_text(), "*.log");
  EXPECT_TRUE(shell_testing::checked_in(window(), kSortByDateRadio));
  EXPECT_FALSE(shell_testing::checked_in(window(), kSortByNameRadio));
  EXPECT_EQ(win::GetFocus(), control(kPatternEdit));
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 0 ／ 2"));
  // Listing a directory also makes it the drive's current one, which the fallback for a missing
  // place builds on.
  EXPECT_EQ(dos::current_dir('C'), "\\LOGS");
  // Listing the remembered place again changes no setting.
  EXPECT_EQ(settings.changed, 0);
}

TEST_F(SelectorTest, APatternWithADirectoryIsListedWhenTheEditIsLeft) {
  // Starting in the root makes the move to C:\LOGS a real change of directory, not a second
  // listing of the same one.
  setting("LogPath", "c:\\*.*");
  log("A.TXT", "x\n", 0);
  log("B.TXT", "x\n", 1);
  log("C.LOG", "x\n", 2);
  open_main();
  EXPECT_EQ(dir_text(), "C:\\");
  type_pattern("C:\\LOGS\\*.TXT");
  key(Qt::Key_Tab);
  EXPECT_EQ(dir_text(), "C:\\LOGS");
  EXPECT_EQ(listed(), (Names{"B.TXT", "A.TXT"}));
  EXPECT_EQ(pattern_text(), "*.TXT");
  // The edit keeps the pattern as it was typed, while the remembered path is stored in small
  // letters.
  EXPECT_STREQ(settings.LogPath, "c:\\logs\\*.txt");
  EXPECT_EQ(dos::current_dir('C'), "\\LOGS");
  EXPECT_EQ(settings.changed, 1);
  // The same pattern in other letters is not listed again.
  log("D.TXT", "x\n", 3);
  type_pattern("*.txt");
  key(Qt::Key_Tab);
  // D.TXT is the newest match and would stand first after a new listing. Its absence shows that
  // the directory was not read.
  EXPECT_EQ(listed(), (Names{"B.TXT", "A.TXT"}));
}

TEST_F(SelectorTest, EnterAfterANewPatternListsItInsteadOfRunning) {
  log("A.LOG", "x\n");
  log("B.TXT", "x\n");
  open_main();
  // With a log selected, Enter could start a batch. The pattern not yet listed has to take the key
  // first, and the new listing then holds B.TXT alone.
  select("A.LOG");
  type_pattern("*.TXT");
  key(Qt::Key_Return);
  EXPECT_EQ(listed(), (Names{"B.TXT"}));
  EXPECT_FALSE(batch_running());
  EXPECT_EQ(progress_window(), nullptr);
}

TEST_F(SelectorTest, AMissingDriveOrDirectoryListsTheWindowsDrivesCurrentDirectory) {
  struct Case {
    const char* typed;
    const char* pattern;
    Names names;
  };
  // The fallback keeps the typed pattern and replaces only the place. Q:\NONE has no pattern part,
  // so it lists *.*, and Q:*.TXT names a drive without a directory. All of them end in C:\LOGS,
  // which became the current directory when the window opened.
  const Case cases[] = {
      {"Q:\\NONE\\*.LOG", "*.LOG", {"B.LOG", "A.LOG"}},
      {"Q:\\NONE", "*.*", {"C.TXT", "B.LOG", "A.LOG"}},
      {"C:\\NONE\\*.LOG", "*.LOG", {"B.LOG", "A.LOG"}},
      {"Q:*.TXT", "*.TXT", {"C.TXT"}},
  };
  log("A.LOG", "x\n", 0);
  log("B.LOG", "x\n", 1);
  log("C.TXT", "x\n", 2);
  open_main();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type_pattern(c.typed);
    key(Qt::Key_Tab);
    EXPECT_EQ(dir_text(), "C:\\LOGS");
    EXPECT_EQ(pattern_text(), c.pattern);
    EXPECT_EQ(listed(), c.names);
    // Back to the remembered pattern, so that each case starts from the same listing and does not
    // depend on the one before it.
    type_pattern("*.log");
    key(Qt::Key_Tab);
  }
}

TEST_F(SelectorTest, TheSortButtonsOrderByDateOrByNameAndListAgainEachTime) {
  // Three files dated 1993-05-01, 05-25 and 05-03; two of one day apart by their times.
  log("A.LOG", "x\n", -24);
  log("B.LOG", "x\n", 0);
  log("A1.LOG", "x\n", -22);
  log("B1.LOG", "x\n", 0);
  // B1.LOG moves to 08:00, while B.LOG keeps the 21:00 that log() gives. Both are of 25 May, so
  // only a comparison of the times puts B.LOG first.
  shell_testing::set_stamp(prefix.host("LOGS/B1.LOG"), 1993, 5, 25, 8, 0, 0);
  open_main();
  EXPECT_EQ(listed(), (Names{"B.LOG", "B1.LOG", "A1.LOG", "A.LOG"}));
  click(kSortByNameRadio);
  // A.LOG comes before A1.LOG because the dot sorts below the digit 1.
  EXPECT_EQ(listed(), (Names{"A.LOG", "A1.LOG", "B.LOG", "B1.LOG"}));
  EXPECT_EQ(settings.Sort, 1);
  EXPECT_EQ(settings.changed, 1);
  click(kSortByDateRadio);
  EXPECT_EQ(listed(), (Names{"B.LOG", "B1.LOG", "A1.LOG", "A.LOG"}));
  EXPECT_EQ(settings.Sort, 0);
  // The button of the order already chosen reads the directory again, changing no setting.
  settings.changed = 0;
  // Stamped 26 May, newer than the rest, so it stands at the front once the directory is read
  // again.
  log("C.LOG", "x\n", 1);
  click(kSortByDateRadio);
  EXPECT_EQ(listed().front(), "C.LOG");
  EXPECT_EQ(settings.changed, 0);
}

TEST_F(SelectorTest, TheCountTextFollowsClicksAndTheSelectButtons) {
  for (int i = 0; i < 12; ++i) log("F" + std::to_string(10 + i) + ".LOG", "x\n", i);
  open_main();
  for (const char* name : {"F10.LOG", "F15.LOG", "F21.LOG"}) select(name);
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 3 ／ 12"));
  // A second click on a selected name takes it out again, so the count falls from 3 to 2 and the
  // other two names stay selected.
  select("F15.LOG");
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 2 ／ 12"));
  click(kSelectAllButton);
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 12 ／ 12"));
  // The counts behind the text are checked too, as the text alone could be right while they are
  // not.
  EXPECT_EQ(main().selected_count, 12);
  EXPECT_EQ(main().file_count, 12);
  click(kDeselectAllButton);
  EXPECT_EQ(count_text(), sjis(u8"ファイル選択 0 ／ 12"));
}

TEST_F(SelectorTest, TheSelectedNamesAreCollectedInNameOrder) {
  log("A.LOG", "x\n", 0);
  log("C.LOG", "x\n", 1);
  log("B.LOG", "x\n", 2);
  open_main();
  // Newest first gives B, C, A, which differs from name order. Otherwise the test could not tell
  // whether the names were sorted or taken as listed.
  ASSERT_EQ(listed(), (Names{"B.LOG", "C.LOG", "A.LOG"}));
  click(kSelectAllButton);
  // Has to come before next_selected(), which hands out the collected names one at a time and
  // returns null after the last.
  main().collect_selection();
  Names collected;
  while (const char* name = main().next_selected()) collected.push_back(name);
  EXPECT_EQ(collected, (Names{"A.LOG", "B.LOG", "C.LOG"}));
  EXPECT_EQ(main().next_selected(), nullptr);
}

TEST_F(SelectorTest, DoubleClickingTheDirectoryListMovesWithTheSamePattern) {
  log("TOP.LOG", "x\n");
  // Written directly because log() only writes into LOGS itself, so the line ends are spelled out
  // here.
  prefix.write(prefix.host("LOGS/SUB/IN.LOG"), "x\r\n");
  prefix.write(prefix.host("LOGS/SUB/IN.TXT"), "x\r\n");
  setting("LogPath", "c:\\logs\\sub\\*.log");
  open_main();
  EXPECT_EQ(listed(), (Names{"IN.LOG"}));
  auto* dirs = static_cast<QListWidget*>(control(kDirectoryList));
  QList<QListWidgetItem*> parent = dirs->findItems("[..]", Qt::MatchExactly);
  ASSERT_EQ(parent.size(), 1);
  QPoint at = dirs->visualItemRect(parent[0]).center();
  // A user's double click begins with a single click that selects the entry, so both are sent at
  // the same spot.
  QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(dir_text(), "C:\\LOGS");
  EXPECT_EQ(listed(), (Names{"TOP.LOG"}));
  EXPECT_STREQ(settings.LogPath, "c:\\logs\\*.log");
}

// A run names a log by its directory and name in 79 bytes: a deeper directory is not stayed in.
TEST_F(SelectorTest, ADirectoryTooDeepForTheProgramsPathsListsItsParent) {
  std::string fits = "LOGS\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" + std::string(8, 'C') +
                     "\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" + std::string(8, 'F');
  std::string deep = fits + "\\GGGGGGGG";
  prefix.write(prefix.host(deep + "\\X.LOG"), "x\r\n");
  open_main();
  type_pattern("C:\\" + deep + "\\*.LOG");
  key(Qt::Key_Tab);
  EXPECT_EQ(dir_text(), "C:\\" + fits);
  // 66 bytes of directory, a backslash and an 8.3 name of 12 bytes make exactly 79.
  EXPECT_LE(dir_text().size(), 66u);
  // X.LOG lies in the deeper folder only, so an empty list shows that the parent was read.
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(pattern_text(), "*.LOG");
}

}  // namespace
