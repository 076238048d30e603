// The settings dialog with its checks, and the editor, the browser and the script editing
// started from the menu.
#include <sys/stat.h>

#include <QLineEdit>
#include <QtTest/QTest>

#include "engine/split_engine.h"
#include "platform/windows/user.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::checked_in;
using shell_testing::click_in;
using shell_testing::DialogAnswers;
using shell_testing::ShellFixture;
using shell_testing::sjis;
using shell_testing::text_in;
using shell_testing::type_in;

// pick_menu() compares the whole text of the item, with its ampersand and dots. DialogAnswers
// compares the window title, which has neither.
const char8_t kSettingsMenu[] = u8"設定(&S)...";
const char8_t kSettingsCaption[] = u8"設定";

// Adds to the places the fixture's constructor has made: a second output folder to change to, and
// a file whose path exists but is no directory.
class SettingsTest : public ShellFixture {
 protected:
  void SetUp() override {
    prefix.make_dir(prefix.host("OUT2"));
    prefix.write(prefix.host("FILE.TXT"), "a file");
  }
};

TEST_F(SettingsTest, TheDialogShowsTheSettingsAndStoresWhatIsConfirmed) {
  // Differs from the fixture's 30000, so the dialog is seen to show the value from the file. It
  // has to come before open_main(), which writes that file.
  setting("Interval", "250");
  open_main();
  DialogAnswers answers;
  // The answer is queued before the menu is picked, because pick_menu() does not return while the
  // dialog is open. The steps run from a timer inside the dialog's own loop.
  answers.add(kSettingsCaption, [](QWidget* dialog) {
    EXPECT_FALSE(checked_in(dialog, kKeepLogRadio));
    // LogDisp=1 in the settings file is the backup choice. The replace button chosen below is
    // stored as 2.
    EXPECT_TRUE(checked_in(dialog, kBackupLogRadio));
    EXPECT_FALSE(checked_in(dialog, kReplaceLogRadio));
    EXPECT_EQ(text_in(dialog, kOutDirEdit), "C:\\OUT\\");
    EXPECT_EQ(text_in(dialog, kScriptEdit), "C:\\SCR\\T.SCR");
    EXPECT_EQ(text_in(dialog, kEditorEdit), "C:\\BIN\\EDITOR");
    EXPECT_EQ(text_in(dialog, kIntervalEdit), "250");
    EXPECT_EQ(text_in(dialog, kUnitEdit), "50");
    click_in(dialog, kReplaceLogRadio);
    EXPECT_TRUE(checked_in(dialog, kReplaceLogRadio));
    EXPECT_FALSE(checked_in(dialog, kBackupLogRadio));
    type_in(dialog, kBrowserEdit, "C:\\BIN\\VIEW");
    type_in(dialog, kIntervalEdit, "1000000");  // the edit takes 5 characters
    type_in(dialog, kUnitEdit, "x");
    click_in(dialog, win::IDOK);
  });
  pick_menu(kSettingsMenu);
  EXPECT_TRUE(answers.all_answered());
  Settings& s = settings;
  EXPECT_EQ(s.LogDisp, 2);
  EXPECT_STREQ(s.Browser, "C:\\BIN\\VIEW");
  // The edit drops what goes beyond its 5 characters, so 1000000 arrives as 10000.
  EXPECT_EQ(s.Interval, 10000);
  EXPECT_EQ(s.Unit, 0);  // a text without digits
  EXPECT_EQ(s.changed, 1);
  EXPECT_TRUE(prefix.boxes().boxes().empty());
}

TEST_F(SettingsTest, ConfirmingWithoutAChangeStillMarksTheSettingsChanged) {
  open_main();
  DialogAnswers answers;
  // OK marks the settings without comparing them with the old values. Cancelling leaves the mark
  // alone, as a later test checks.
  answers.add(kSettingsCaption, [](QWidget* dialog) { click_in(dialog, win::IDOK); });
  pick_menu(kSettingsMenu);
  EXPECT_EQ(settings.changed, 1);
}

TEST_F(SettingsTest, TheOutputDirectoryAndTheScriptAreChecked) {
  struct Case {
    const char* out_dir;
    const char* script;
    const char8_t* refused_by;  // the caption of the box, or none when accepted
    const char* stored;
  };
  // An accepted folder is stored with exactly one backslash at its end, added if missing and not
  // doubled if typed, and its letters stay as typed. The refused ones are a relative path, a path
  // without a drive, a missing folder and a file. The script has to be an existing file, so the
  // folder C:\SCR is refused.
  const Case cases[] = {
      {"C:\\OUT2", "C:\\SCR\\T.SCR", nullptr, "C:\\OUT2\\"},
      {"C:\\OUT2\\", "C:\\SCR\\T.SCR", nullptr, "C:\\OUT2\\"},
      {"c:\\out2", "c:\\scr\\t.scr", nullptr, "c:\\out2\\"},
      {"OUT2", "C:\\SCR\\T.SCR", u8"設定（出力先ディレクトリ）", nullptr},
      {"\\OUT2", "C:\\SCR\\T.SCR", u8"設定（出力先ディレクトリ）", nullptr},
      {"C:\\NONE", "C:\\SCR\\T.SCR", u8"設定（出力先ディレクトリ）", nullptr},
      {"C:\\FILE.TXT", "C:\\SCR\\T.SCR", u8"設定（出力先ディレクトリ）", nullptr},
      {"C:\\OUT2", "C:\\SCR", u8"設定（スクリプト）", nullptr},
      {"C:\\OUT2", "SCR\\T.SCR", u8"設定（スクリプト）", nullptr},
      {"C:\\OUT2", "C:\\SCR\\NONE.SCR", u8"設定（スクリプト）", nullptr},
  };
  open_main();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out_dir + std::string(" ") + c.script);
    // Boxes and the changed mark carry over from case to case, so both are cleared before the
    // dialog opens.
    prefix.boxes().clear();
    settings.changed = 0;
    DialogAnswers answers;
    answers.add(kSettingsCaption, [&](QWidget* dialog) {
      type_in(dialog, kOutDirEdit, c.out_dir);
      type_in(dialog, kScriptEdit, c.script);
      click_in(dialog, win::IDOK);
    });
    std::string shown_again;
    // A refusal brings the dialog back, so a second answer is needed to close it. For an accepted
    // case that answer would stay pending and all_answered() would fail.
    if (c.refused_by) {
      // The dialog opens again with what was typed; it is then cancelled.
      answers.add(kSettingsCaption, [&](QWidget* dialog) {
        shown_again = text_in(dialog, kOutDirEdit) + " " + text_in(dialog, kScriptEdit);
        click_in(dialog, win::IDCANCEL);
      });
    }
    pick_menu(kSettingsMenu);
    EXPECT_TRUE(answers.all_answered());
    if (c.stored) {
      EXPECT_TRUE(prefix.boxes().boxes().empty());
      EXPECT_STREQ(settings.OutDir, c.stored);
      EXPECT_EQ(settings.changed, 1);
      // Puts the first folder back, so that the refused cases can tell from OutDir that nothing
      // was stored.
      std::strcpy(settings.OutDir, "C:\\OUT\\");
      continue;
    }
    ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
    const platform::MessageBoxRequest& box = prefix.boxes().boxes()[0];
    EXPECT_EQ(box.text, sjis(u8"存在しないかフルパスでない"));
    EXPECT_EQ(box.caption, sjis(c.refused_by));
    EXPECT_EQ(box.style, platform::MB_OK);
    // Both texts come back as typed, also the one that was not at fault.
    EXPECT_EQ(shown_again, std::string(c.out_dir) + " " + c.script);
    // Nothing is stored in part: where only the script is refused, the valid C:\OUT2 is not kept
    // either.
    EXPECT_STREQ(settings.OutDir, "C:\\OUT\\");
    EXPECT_EQ(settings.changed, 0);
  }
}

// An output's path is its folder, a backslash and a name of up to 12 bytes, within 79 bytes: a
// folder of 67 bytes would end every run with a fatal error.
TEST_F(SettingsTest, AnOutputFolderThatLeavesNoRoomForTheNamesIsRefusedWithTheLimit) {
  // With a backslash and a 12-byte name this makes 66 + 1 + 12 = 79 bytes, the most that fits. One
  // byte more makes 80.
  const std::string fits = "C:\\" + std::string(63, 'F');  // 66 bytes
  const std::string too_long = "C:\\" + std::string(64, 'L');  // 67 bytes
  // Both folders exist, so the long one can be refused for its length only. substr(3) cuts off
  // C:\, as host() is given paths below the drive.
  for (const std::string& dir : {fits, too_long}) prefix.make_dir(prefix.host(dir.substr(3)));
  open_main();
  // The long folder goes first, while OutDir still holds C:\OUT\. After the accepted one, the
  // check that nothing was stored would compare with the wrong value.
  for (const std::string& dir : {too_long, fits}) {
    SCOPED_TRACE(dir.size());
    prefix.boxes().clear();
    DialogAnswers answers;
    answers.add(kSettingsCaption, [&](QWidget* dialog) {
      type_in(dialog, kOutDirEdit, dir.c_str());
      type_in(dialog, kScriptEdit, "C:\\SCR\\T.SCR");
      click_in(dialog, win::IDOK);
    });
    // Closes the dialog that opens again after the refusal. The accepted folder gets no second
    // dialog.
    if (dir == too_long) answers.add(kSettingsCaption, [](QWidget* dialog) { click_in(dialog, win::IDCANCEL); });
    pick_menu(kSettingsMenu);
    EXPECT_TRUE(answers.all_answered());
    if (dir == fits) {
      EXPECT_TRUE(prefix.boxes().boxes().empty());
      EXPECT_EQ(std::string(settings.OutDir), fits + "\\");
      continue;
    }
    ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
    EXPECT_EQ(prefix.boxes().boxes()[0].text,
              sjis(u8"出力先ディレクトリのパスが長すぎます。\n出力ファイル名(8.3)が入るよう、66バイト以内にしてください。"));
    EXPECT_EQ(prefix.boxes().boxes()[0].caption, sjis(u8"設定（出力先ディレクトリ）"));
    EXPECT_STREQ(settings.OutDir, "C:\\OUT\\");
  }
}

// 表 is 0x95 0x5C: its second byte is not a backslash that ends the directory.
TEST_F(SettingsTest, ADirectoryEndingInADoubleByteCharacterGetsItsBackslash) {
  prefix.make_dir(prefix.host(reinterpret_cast<const char*>(u8"表")));
  open_main();
  DialogAnswers answers;
  answers.add(kSettingsCaption, [](QWidget* dialog) {
    // type_in() sends single key presses and is meant for ASCII, so this text is put into the edit
    // in one piece.
    auto* edit = dynamic_cast<QLineEdit*>(win::GetDlgItem(dialog, kOutDirEdit));
    edit->selectAll();
    edit->insert(shell_testing::qt(u8"C:\\表"));  // typed with an input method
    click_in(dialog, win::IDOK);
  });
  pick_menu(kSettingsMenu);
  EXPECT_TRUE(prefix.boxes().boxes().empty());
  // In bytes the end is 95 5C 5C: the first 5C belongs to the character and the second is the
  // added separator. A check of the last byte alone would take the first 5C for a separator and
  // add nothing.
  EXPECT_EQ(std::string(settings.OutDir), sjis(u8"C:\\表\\"));
}

TEST_F(SettingsTest, TheScriptIsReadAgainAfterTheDialogEvenWhenItIsCancelled) {
  open_main();
  char script[kPathSize] = "C:\\SCR\\T.SCR";
  // A script has to be loaded first, or the empty path at the end would prove nothing.
  ASSERT_EQ(engine->scripts.load(script), 0);
  ASSERT_NE(engine->scripts.loaded_path()[0], 0);
  DialogAnswers answers;
  answers.add(kSettingsCaption, [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  pick_menu(kSettingsMenu);
  EXPECT_TRUE(answers.all_answered());
  // An empty path means that no script is held, so the next use has to read the file again. This
  // happens even though Escape stored no setting.
  EXPECT_EQ(engine->scripts.loaded_path()[0], 0);
  EXPECT_EQ(settings.changed, 0);
}

// The editor and the browser: a small program in the prefix that writes the arguments it is
// started with.
class ToolsTest : public ShellFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"EDITOR", "BROWSER"}) {
      std::string program = prefix.host(std::string("BIN/") + name);
      // Each argument goes on a line of its own, into a file beside the program. It is written
      // under another name and then renamed, so a test that sees the .out file sees it complete.
      // Without arguments the file is still made, but empty.
      prefix.write(program, "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.out\"\n");
      // The program has to be executable to be started. TEXT.TXT in a later test is left without
      // this step and is refused.
      chmod(program.c_str(), 0755);
    }
  }
  // The arguments a program was started with, once it has written them.
  std::string arguments_of(const char* name) {
    std::string out = prefix.host(std::string("BIN/") + name + ".out");
    // The tool runs as a process of its own and may still be at work when the menu command
    // returns, so its output is waited for.
    windows_testing::run_until([&] { return prefix.exists(out); });
    return prefix.read(out);
  }
};

TEST_F(ToolsTest, TheEditorGetsTheFirstSelectedLogInNameOrder) {
  log("A.LOG", "x\n", 0);
  log("B.LOG", "x\n", 1);
  open_main();
  // B.LOG stands first in the list and is also clicked first, so getting A.LOG shows that neither
  // the list order nor the click order counts.
  ASSERT_EQ(listed(), (std::vector<std::string>{"B.LOG", "A.LOG"}));
  select("B.LOG");
  select("A.LOG");
  pick_menu(u8"エディター(&E)");
  // The tool receives the path of the host's file system, not the DOS path C:\LOGS\A.LOG.
  EXPECT_EQ(arguments_of("EDITOR"), prefix.host("LOGS/A.LOG") + "\n");
  EXPECT_TRUE(prefix.boxes().boxes().empty());
}

TEST_F(ToolsTest, TheBrowserWithoutASelectionGetsNoArgument) {
  log("A.LOG", "x\n");
  open_main();
  pick_menu(u8"ブラウザー(&B)");
  EXPECT_EQ(arguments_of("BROWSER"), "");
}

TEST_F(ToolsTest, EditingTheScriptStartsTheEditorOnItAndReadsItAgainLater) {
  open_main();
  char script[kPathSize] = "C:\\SCR\\T.SCR";
  ASSERT_EQ(engine->scripts.load(script), 0);
  pick_menu(u8"スクリプトの編集(&E)");
  EXPECT_EQ(arguments_of("EDITOR"), prefix.host("SCR/T.SCR") + "\n");
  // The editor may change the file at any time, so the loaded copy is dropped as soon as the
  // editor has been started.
  EXPECT_EQ(engine->scripts.loaded_path()[0], 0);
}

TEST_F(ToolsTest, AProgramThatCannotBeStartedIsToldUnderTheCommandsCaption) {
  struct Case {
    const char* editor;
    const char8_t* menu_item;
    const char8_t* caption;
    const char8_t* text;
  };
  prefix.write(prefix.host("BIN/TEXT.TXT"), "not a program");
  // The first two cases fail in the same way and differ only in the command, so the caption has to
  // come from the command. TEXT.TXT exists but is no program, which gives the text with the return
  // value 5 instead of the one for a missing file.
  const Case cases[] = {
      {"C:\\BIN\\NONE", u8"エディター(&E)", u8"エディターの起動", u8"ファイルが見つからない"},
      {"C:\\BIN\\NONE", u8"スクリプトの編集(&E)", u8"スクリプトの編集", u8"ファイルが見つからない"},
      {"C:\\BIN\\TEXT.TXT", u8"エディター(&E)", u8"エディターの起動", u8"起動不可能  戻り値：5"},
      // No program at all: the log itself is not taken for one.
      {"", u8"エディター(&E)", u8"エディターの起動", u8"ファイルが見つからない"},
  };
  log("A.LOG", "x\n");
  open_main();
  select("A.LOG");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    // The command reads the setting when it is picked, so changing it in memory is enough and the
    // window stays open for all cases.
    std::strcpy(settings.Editor, c.editor);
    prefix.boxes().clear();
    pick_menu(c.menu_item);
    ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
    EXPECT_EQ(prefix.boxes().boxes()[0].text, sjis(c.text));
    EXPECT_EQ(prefix.boxes().boxes()[0].caption, sjis(c.caption));
    EXPECT_EQ(prefix.boxes().boxes()[0].style, platform::MB_OK);
  }
}

TEST_F(ToolsTest, TheAboutBoxNamesTheProductItsVersionAndDate) {
  open_main();
  pick_menu(u8"Snipexについて(&A)...");
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  const platform::MessageBoxRequest& box = prefix.boxes().boxes()[0];
  EXPECT_EQ(box.caption, sjis(u8"Snipexについて"));
  // Only the beginning is compared, so text after the date may change without breaking the test.
  EXPECT_EQ(box.text.rfind("Snipex for Windows Ver1.2\n\n1993.5.25", 0), 0u);
  EXPECT_EQ(box.style, platform::MB_OK);
  EXPECT_EQ(box.owner, platform::main_window);
}

}  // namespace
