// The whole program as its entry runs it: the second instance, the missing settings file,
// the ways to end it with the settings written back, a fatal error in a batch, and the
// questions it answers on the terminal.
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest/QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/windows/application.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/qt_message_boxes.h"
#include "platform/windows/user.h"
#include "shell/terminal_answers.h"
#include "shell/win_main.h"
#include "tests/engine/split_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::ShellFixture;
using shell_testing::sjis;
using windows_testing::when_shown;

// WinMain runs its own message loop and returns only when the program ends, so each test that
// needs to act on the window hands its steps to when_shown before it calls run(). The program
// builds its own application object here: the fixture's app stays empty, and its helpers that go
// through window() do not apply. No settings file exists until a test calls write_settings_file().
class ProgramTest : public ShellFixture {
 protected:
  // An empty command line leaves the program with its default settings file, and a null previous
  // instance makes it the first one.
  int run(const char* command_line = "", win::HINSTANCE previous = nullptr) {
    return WinMain(win::kThisInstance, previous, command_line, win::SW_SHOWNORMAL);
  }
  // What the running program shows, from inside its loop.
  static TMainDialog& running_main() {
    // Valid only between the creation of the main window and the end of WinMain. The cast is
    // unchecked, so it relies on the main window being a TMainDialog.
    return *static_cast<TMainDialog*>(win::GetApplicationObject()->MainWindow);
  }
  static QWidget* running_control(int id) { return win::GetDlgItem(running_main().HWindow, id); }
};

// Status 0 is what tells the two cases apart: with the same missing file, a first instance ends
// with 1, as the next test shows.
TEST_F(ProgramTest, ASecondInstanceIsRefusedWithoutReadingTheSettings) {
  // No settings file: reading it would be fatal.
  EXPECT_EQ(run("", win::kOtherInstance), 0);
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  const platform::MessageBoxRequest& box = prefix.boxes().boxes()[0];
  EXPECT_EQ(box.text, sjis(u8"Snipexは、既に起動されています。"));
  EXPECT_EQ(box.caption, "Snipex");
  EXPECT_EQ(box.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(box.owner, nullptr);
}

TEST_F(ProgramTest, AMissingSettingsFileEndsTheProgramWithStatus1) {
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  const platform::MessageBoxRequest& box = prefix.boxes().boxes()[0];
  EXPECT_EQ(box.text, sjis(u8"ファイル(C:\\WINDOWS\\snipex.ini mode=r)をオープンできません."));
  EXPECT_EQ(box.caption, sjis(u8"重大エラー発生により異常終了"));
  EXPECT_EQ(box.owner, nullptr);
  // The error comes before a main window exists, which is also why the box has no owner.
  EXPECT_EQ(platform::main_window, nullptr);
}

TEST_F(ProgramTest, TheCommandLineNamesTheSettingsFile) {
  write_settings_file();
  // The spaces are dropped from the command line, so these letters name work.ini, and a name
  // without a directory is looked for in C:\WINDOWS. The default file has been written just
  // before, so the failure also shows that the program does not fall back to it.
  EXPECT_EQ(run("w o r k . i n i"), 1);
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  EXPECT_EQ(prefix.boxes().boxes()[0].text, sjis(u8"ファイル(C:\\WINDOWS\\work.ini mode=r)をオープンできません."));
}

TEST_F(ProgramTest, EscapeEndsTheProgramAndAChangedSettingIsWrittenBack) {
  log("A.LOG", "x\n");
  write_settings_file();
  bool had_icon = false;
  // These steps run inside run(), while this function waits on it. Capturing had_icon by reference
  // is sound because run() returns before the variable goes out of scope.
  when_shown([&] {
    QWidget* window = running_main().HWindow;
    had_icon = !window->windowIcon().isNull();
    // The settings file says Sort=0, so this click is a real change, to Sort=1. Without it nothing
    // would be written back.
    shell_testing::click_in(running_main().HWindow, kSortByNameRadio);
    QTest::keyClick(running_control(kPatternEdit), Qt::Key_Escape);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(had_icon);
  EXPECT_TRUE(prefix.boxes().boxes().empty());
  EXPECT_EQ(platform::main_window, nullptr);
  // Sort is the one value that differs from the fixture's lines. Their order and the other values
  // have to survive the round trip.
  EXPECT_EQ(testing_support::from_crlf(prefix.read(ini_path())),
            "[Snipex]\nLogDisp=1\nOutDir=C:\\OUT\\\nScript=C:\\SCR\\T.SCR\nEditor=C:\\BIN\\EDITOR\n"
            "Browser=C:\\BIN\\BROWSER\nInterval=30000\nUnit=50\nLogPath=c:\\logs\\*.log\nSort=1\n");
}

TEST_F(ProgramTest, UnchangedSettingsAreNotRewritten) {
  write_settings_file();
  // The extra line makes a rewrite visible: a file put together from the known settings alone
  // would lack it.
  prefix.write(ini_path(), prefix.read(ini_path()) + "; a line the program does not know\r\n");
  std::string before = prefix.read(ini_path());
  when_shown([] { QTest::keyClick(running_control(kPatternEdit), Qt::Key_Escape); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(prefix.read(ini_path()), before);
}

TEST_F(ProgramTest, TheExitMenuItemEndsTheProgram) {
  write_settings_file();
  when_shown([] {
    // The item is found by its place, the last of the first menu, and its text is checked before
    // it is triggered, so a reordered menu fails here instead of starting another command.
    QMenu* file = running_main().HWindow->findChild<QMenuBar*>()->actions()[0]->menu();
    ASSERT_EQ(file->actions().back()->text(), shell_testing::qt(u8"終了(&X)"));
    file->actions().back()->trigger();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(platform::main_window, nullptr);
}

// A fatal error in the middle of a log ends the program; the half-written rest is not left
// beside the log, and the log stays as it was.
TEST_F(ProgramTest, AFatalErrorInATickEndsWithStatus1AndLeavesTheLogAsItWas) {
  // The log's middle line calls for the output A.TXT, so the error strikes after the first line
  // and before the last.
  script("A\t//OPEN A.TXT\n");
  log("A.LOG", "first\nA\nlast\n");
  // The output cannot be made: a folder holds its name.
  prefix.make_dir(prefix.host("OUT/A.TXT"));
  // setting() only changes the lines kept in memory, so both calls have to come before
  // write_settings_file().
  setting("Interval", "1");
  setting("Unit", "1");
  write_settings_file();
  // Nothing here closes the window. The fatal error has to end the loop by itself, or run() would
  // not return.
  when_shown([] {
    shell_testing::click_in(running_main().HWindow, kSelectAllButton);
    shell_testing::click_in(running_main().HWindow, win::IDOK);
  });
  EXPECT_EQ(run(), 1);
  ASSERT_FALSE(prefix.boxes().boxes().empty());
  // Only the last box is looked at, so a box shown earlier in the batch would not matter.
  EXPECT_EQ(prefix.boxes().boxes().back().caption, sjis(u8"重大エラー発生により異常終了"));
  // log_dir() names everything in the folder, so this one name rules out a leftover work file as
  // well as a backup.
  EXPECT_EQ(log_dir(), "A.LOG");
  EXPECT_EQ(testing_support::from_crlf(logs("A.LOG")), "first\nA\nlast\n");
}

// The Retry and Cancel box of the desktop.
TEST(TerminalAnswers, HelpAndVersionAnswerWithoutMakingAPrefixAnythingElseNamesTheSettings) {
  testing_support::TempPrefix scratch;
  // The path lies in the scratch folder but is not created. Its absence after the loop shows that
  // both options are answered before the program sets up a prefix.
  std::string prefix = scratch.root() + "/never-made";
  setenv("SNIPEX_PREFIX", prefix.c_str(), 1);
  for (auto [option, says] : {std::pair{"--help", "Usage: snipex [SETTINGS-FILE]"}, std::pair{"--version", "snipex "}}) {
    char name[] = "snipex";
    std::string arg = option;
    // Laid out as main receives it: writable strings and a null pointer after the last one. argc
    // is 2, as the null is not counted.
    char* argv[] = {name, arg.data(), nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(snipex_main(2, argv), 0) << option;
    // rfind with position 0 can match only at the start, so this tests how the output begins and
    // leaves the rest, such as the version number, open.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(says, 0), 0u) << option;
  }
  EXPECT_FALSE(std::filesystem::exists(prefix));
  // The checks above are EXPECTs, which do not leave the test, so the variable is removed even
  // after a failure and does not reach later tests.
  unsetenv("SNIPEX_PREFIX");
  char name[] = "snipex", ini[] = "my.ini", help[] = "--help", more[] = "x";
  char* settings[] = {name, ini, nullptr};
  char* help_and_more[] = {name, help, more, nullptr};
  // False means that the program should go on to start. A settings file gives that, and so does
  // --help with a further argument: the option counts only when it stands alone.
  EXPECT_FALSE(answer_on_terminal(2, settings));
  EXPECT_FALSE(answer_on_terminal(3, help_and_more));
}

TEST(RetryCancelBox, RetryAndCancelGiveTheirAnswersAndEscapeCancels) {
  win::QtMessageBoxes boxes;
  for (auto [button, answer] : {std::pair{QMessageBox::Retry, platform::IDRETRY},
                                std::pair{QMessageBox::Cancel, platform::IDCANCEL}}) {
    // Queued before show(), which blocks until the box is closed. The button is copied into the
    // lambda.
    when_shown([button = button] {
      auto* box = windows_testing::shown<QMessageBox>();
      ASSERT_NE(box, nullptr);
      QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
    EXPECT_EQ(boxes.show({nullptr, "text", "caption", platform::MB_RETRYCANCEL}), answer);
  }
  // Escape has to give the Cancel answer, although no button is pressed.
  when_shown([] { QTest::keyClick(windows_testing::shown<QMessageBox>(), Qt::Key_Escape); });
  EXPECT_EQ(boxes.show({nullptr, "text", "caption", platform::MB_RETRYCANCEL}), platform::IDCANCEL);
  // The recording boxes show no window and answer Cancel at once, so a test that meets such a box
  // goes the same way as a user who cancels.
  platform::RecordingMessageBoxes recording;
  EXPECT_EQ(recording.show({nullptr, "text", "caption", platform::MB_RETRYCANCEL}), platform::IDCANCEL);
}

}  // namespace
