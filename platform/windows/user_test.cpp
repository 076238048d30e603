/*
 * Runs the window calls against a real dialog built from a small template, and the directory and
 * string calls without one. The fixture creates the dialog anew for each of its tests and hands
 * them its window, through which they reach the controls by id. Texts are checked both in the
 * widget, as Unicode, and through the calls, as code page 932 bytes.
 */
#include "platform/windows/user.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <string>

#include "platform/windows/dialog.h"
#include "platform/windows/qt_testing.h"

namespace {

using namespace win;
using windows_testing::flush_deleted;
using windows_testing::sjis;

// The radio buttons have consecutive ids because CheckRadioButton walks a range from first to
// last.
enum : int { kLabel = 10, kEdit = 11, kFirst = 12, kSecond = 13, kThird = 14 };

const DialogTemplate kTexts = {
    .caption = "Texts",
    .cx = 100,
    .cy = 60,
    .controls =
        {
            {ControlKind::kStatic, kLabel, "", 5, 5, 90, 10, WS_BORDER},
            {ControlKind::kEdit, kEdit, "", 5, 17, 90, 12, WS_BORDER | WS_TABSTOP},
            {ControlKind::kAutoRadioButton, kFirst, "1", 5, 32, 20, 10, WS_GROUP},
            {ControlKind::kAutoRadioButton, kSecond, "2", 30, 32, 20, 10},
            {ControlKind::kAutoRadioButton, kThird, "3", 55, 32, 20, 10},
        },
};
const ResourceTable kResources = {.dialogs = {{"texts", &kTexts}}};

class UserTest : public testing::Test {
 protected:
  void SetUp() override {
    // The resources must be set before the dialog is made, since it is named only by its key
    // "texts".
    set_resources(&kResources);
    dialog_ = new TDialog(nullptr, "texts");
    ASSERT_TRUE(dialog_->Create());
    window_ = dialog_->HWindow;
  }
  void TearDown() override {
    delete dialog_;
    // A window object leaves its widget to deleteLater, so the pending deletions are run before
    // the resources are taken away.
    flush_deleted();
    set_resources(nullptr);
  }
  TDialog* dialog_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(UserTest, TextsAreShownInUnicodeAndComeBackAsCodePage932) {
  std::string count = sjis(u8"ファイル選択 3 ／ 12");
  SetDlgItemText(window_, kLabel, count.c_str());
  EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(window_, kLabel))->text(),
            QString::fromUtf8(u8"ファイル選択 3 ／ 12"));
  char back[80];
  EXPECT_EQ(GetDlgItemText(window_, kLabel, back), static_cast<int>(count.size()));
  EXPECT_EQ(std::string(back), count);

  // Set through Qt, as typing would do, so the answer has to come from the edit itself and not
  // from bytes stored earlier.
  static_cast<QLineEdit*>(GetDlgItem(window_, kEdit))->setText(QString::fromUtf8(u8"c:\\ログ\\*.txt"));
  // 3 bytes for "c:\", 4 for the two double-byte characters, 1 for the backslash and 5 for "*.txt"
  // make 13.
  EXPECT_EQ(GetDlgItemText(window_, kEdit, back), 13);
  EXPECT_EQ(std::string(back), sjis(u8"c:\\ログ\\*.txt"));
  EXPECT_EQ(GetWindowTextLength(GetDlgItem(window_, kEdit)), 13);
}

TEST_F(UserTest, ATextThatDoesNotFitIsCutBeforeAWholeCharacter) {
  std::string text = sjis(u8"aログ");
  SetDlgItemText(window_, kLabel, text.c_str());
  // Room for 4 bytes and the zero. The text has 5 bytes, and cutting at 4 would split its last
  // character, so 3 remain.
  char small[5] = "****";
  EXPECT_EQ(GetDlgItemText(window_, kLabel, small), 3);  // "a" and one character of two bytes
  EXPECT_EQ(std::string(small), text.substr(0, 3));
  char none[1] = {'*'};
  EXPECT_EQ(GetDlgItemText(window_, kLabel, none), 0);
  EXPECT_EQ(none[0], '\0');
  // An unknown id gives no window, whose text is empty.
  EXPECT_EQ(GetDlgItemText(window_, 999, small), 0);
}

TEST_F(UserTest, RadioButtonsOfAGroupAreCheckedAndCleared) {
  CheckRadioButton(window_, kFirst, kThird, kSecond);
  EXPECT_EQ(IsDlgButtonChecked(window_, kFirst), BF_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, kSecond), BF_CHECKED);
  CheckDlgButton(window_, kThird, BF_CHECKED);
  // CheckDlgButton names only the third button; the second is cleared because the radio buttons
  // exclude each other.
  EXPECT_EQ(IsDlgButtonChecked(window_, kSecond), BF_UNCHECKED);
  CheckDlgButton(window_, kThird, BF_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, kThird), BF_UNCHECKED);
}

TEST(WindowsDirectory, IsCWindowsAndNeverOverruns) {
  char dir[80];
  EXPECT_EQ(GetWindowsDirectory(dir), 10);
  EXPECT_STREQ(dir, "C:\\WINDOWS");
  char small[5] = "****";
  // The size needed, 10 bytes and the zero, comes back, and the stars show that nothing was
  // written.
  EXPECT_EQ(GetWindowsDirectory(small), 11);
  EXPECT_STREQ(small, "****");
}

TEST(StringCompare, ByteOrderAndCaseFolding) {
  struct Case {
    const char* a;
    const char* b;
    int cmp, cmpi;
  };
  // "Z" against the byte 0x83 tells unsigned from signed comparison: as a signed char 0x83 would
  // be negative and sort first.
  for (const Case& c :
       {Case{"A.LOG", "A1.LOG", -1, -1}, Case{"A1.LOG", "B.LOG", -1, -1}, Case{"B.LOG", "A.LOG", 1, 1},
        Case{"abc", "ABC", 1, 0}, Case{"A", "AB", -1, -1}, Case{"", "", 0, 0}, Case{"Z", "\x83\x41", -1, -1},
        // The second byte of a double-byte character is never folded.
        Case{"\x83\x41", "\x83\x61", -1, -1}, Case{"\x83\x61", "\x83\x61", 0, 0}}) {
    int cmp = lstrcmp(c.a, c.b), cmpi = lstrcmpi(c.a, c.b);
    // Reduced to -1, 0 or 1, as only the sign of the result is promised.
    EXPECT_EQ((cmp > 0) - (cmp < 0), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ((cmpi > 0) - (cmpi < 0), c.cmpi) << c.a << " " << c.b;
  }
}

}  // namespace
