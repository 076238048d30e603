/*
 * Runs the list box calls against real controls in a dialog built from a template with a plain, a
 * sorted and a multiple-selection list. Each test fills a list through the calls and reads it back
 * the same way, going to the Qt widget underneath for what the calls do not tell, such as the
 * displayed text, or to click on entries. Notifications from the multiple list are gathered along
 * the way, which lets the tests tell a program's changes from a user's. The dialog is made anew
 * for each test, so lists start empty.
 */
#include "platform/windows/list_box.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "platform/windows/control_widgets.h"
#include "platform/windows/dialog.h"
#include "platform/windows/qt_testing.h"
#include "platform/windows/user.h"

namespace {

using namespace win;
using windows_testing::flush_deleted;
using windows_testing::sjis;

enum : int { kPlain = 1, kSorted = 2, kMultiple = 3 };

// All three lists have LBS_NOTIFY, so a missing notification cannot be put down to the style. The
// ids serve both here and in GetDlgItem.
const DialogTemplate kLists = {
    .caption = "Lists",
    .cx = 200,
    .cy = 100,
    .controls =
        {
            {ControlKind::kListBox, kPlain, "", 5, 5, 60, 90, LBS_NOTIFY},
            {ControlKind::kListBox, kSorted, "", 70, 5, 60, 90, LBS_NOTIFY | LBS_SORT},
            {ControlKind::kListBox, kMultiple, "", 135, 5, 60, 90, LBS_NOTIFY | LBS_MULTIPLESEL},
        },
};
const ResourceTable kResources = {.dialogs = {{"lists", &kLists}}};

class ListBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    set_resources(&kResources);
    dialog_ = new TDialog(nullptr, "lists");
    // Set before Create, so nothing sent from then on is missed. Only the multiple list is
    // listened to: codes_ tells nothing about the other two.
    dialog_->RespondTo(command(kMultiple), [this](TMessage& m) { codes_.push_back(m.code); });
    ASSERT_TRUE(dialog_->Create());
  }
  void TearDown() override {
    // The dialog goes first, then the deletions Qt has put off are carried out, and only then is
    // the resource table withdrawn, so no widget of this test lives on into the next.
    delete dialog_;
    flush_deleted();
    set_resources(nullptr);
  }
  HWND list(int id) { return GetDlgItem(dialog_->HWindow, id); }
  std::vector<std::string> texts(int id) {
    std::vector<std::string> out;
    for (int i = 0; i < ListBox_GetCount(list(id)); ++i) {
      // Room for 39 bytes and the terminator; a longer entry would come back cut and fail the
      // comparison.
      char text[40];
      ListBox_GetText(list(id), i, text);
      out.push_back(text);
    }
    return out;
  }

  TDialog* dialog_ = nullptr;
  std::vector<int> codes_;
};

TEST_F(ListBoxTest, APlainListKeepsTheOrderOfAdding) {
  for (const char* s : {"B.LOG", "A.LOG", "C.LOG"}) ListBox_AddString(list(kPlain), s);
  EXPECT_EQ(texts(kPlain), (std::vector<std::string>{"B.LOG", "A.LOG", "C.LOG"}));
}

TEST_F(ListBoxTest, ASortedListInsertsInItsPlace) {
  for (const char* s : {"[SUB]", "[-c-]", "[..]", "[abc]", "[-a-]", "[LOGS]"})
    ListBox_AddString(list(kSorted), s);
  // This is not byte order, which would put [-a-] first and [LOGS] before [abc]. Case is ignored,
  // and the entries with dashes come after the names.
  EXPECT_EQ(texts(kSorted), (std::vector<std::string>{"[..]", "[abc]", "[LOGS]", "[SUB]", "[-a-]", "[-c-]"}));
  // [B] belongs between [abc] at 1 and [LOGS] at 2, so it takes index 2 and moves the rest down.
  EXPECT_EQ(ListBox_AddString(list(kSorted), "[B]"), 2);
}

TEST_F(ListBoxTest, TextsComeBackAsTheBytesTheyWereGiven) {
  std::string japanese = sjis(u8"ログ.LOG");
  ListBox_AddString(list(kPlain), japanese.c_str());
  EXPECT_EQ(static_cast<QListWidget*>(list(kPlain))->item(0)->text(), QString::fromUtf8(u8"ログ.LOG"));
  // Two katakana of two bytes each and the four bytes of .LOG make 8; counted as characters it
  // would be 6.
  EXPECT_EQ(ListBox_GetTextLen(list(kPlain), 0), 8);
  char whole[9];
  EXPECT_EQ(ListBox_GetText(list(kPlain), 0, whole), 8);
  EXPECT_EQ(std::string(whole), japanese);
  char cut[4];  // room for one double-byte character, not for half of the second
  // The answer is the number of bytes copied, so a cut text gives less than ListBox_GetTextLen.
  EXPECT_EQ(ListBox_GetText(list(kPlain), 0, cut), 2);
  EXPECT_EQ(ListBox_GetText(list(kPlain), 5, cut), LB_ERR);
}

// A host name too long for the list keeps its beginning and its end on the screen; the text a
// program reads back stays the entry's own.
TEST_F(ListBoxTest, AnEntryShownAsALongNameIsCutInTheMiddle) {
  const std::string shown = reinterpret_cast<const char*>(u8"2024-06-11-nifty-afternoon-session ニフティ.log");
  ASSERT_EQ(ListBox_AddStringShownAs(list(kMultiple), "2024-0~1.LOG", shown), 0);
  auto* widget = static_cast<QListWidget*>(list(kMultiple));
  // Reading back gives the short name, although the widget's own item holds the long one.
  EXPECT_EQ(texts(kMultiple), std::vector<std::string>{"2024-0~1.LOG"});
  EXPECT_EQ(widget->item(0)->text(), QString::fromStdString(shown));
  EXPECT_EQ(widget->item(0)->toolTip(), QString::fromStdString(shown));
  EXPECT_EQ(widget->textElideMode(), Qt::ElideMiddle);
  // Wider than the list: what is drawn is cut to it.
  EXPECT_GT(widget->fontMetrics().horizontalAdvance(widget->item(0)->text()), widget->viewport()->width());
}

TEST_F(ListBoxTest, SelectionsOfAMultipleList) {
  HWND files = list(kMultiple);
  for (const char* s : {"A", "B", "C", "D"}) ListBox_AddString(files, s);
  EXPECT_EQ(ListBox_SetSel(files, true, 2), 0);
  EXPECT_EQ(ListBox_GetSelCount(files), 1);
  EXPECT_EQ(ListBox_GetSel(files, 2), 1);
  EXPECT_EQ(ListBox_GetSel(files, 1), 0);
  EXPECT_EQ(ListBox_SetSel(files, true, -1), 0);
  EXPECT_EQ(ListBox_GetSelCount(files), 4);
  EXPECT_EQ(ListBox_SetSel(files, false, -1), 0);
  EXPECT_EQ(ListBox_GetSelCount(files), 0);
  // Only indexes 0 to 3 exist, and the one special value is -1.
  EXPECT_EQ(ListBox_SetSel(files, true, 9), LB_ERR);
  // The program's own changes are not told to the dialog.
  EXPECT_TRUE(codes_.empty());
  // Refused because the list takes a single selection; the same -1 was accepted by the multiple
  // list above.
  EXPECT_EQ(ListBox_SetSel(list(kPlain), true, -1), LB_ERR);
}

TEST_F(ListBoxTest, AClickTogglesAnEntryAndTellsTheDialog) {
  HWND files = list(kMultiple);
  for (const char* s : {"A", "B", "C"}) ListBox_AddString(files, s);
  auto* widget = static_cast<QListWidget*>(files);
  // Item views take their mouse input on the viewport, and visualItemRect answers in its
  // coordinates, so the centre can be clicked as it is.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(0)).center());
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(2)).center());
  EXPECT_EQ(ListBox_GetSelCount(files), 2);
  // The second click on the first entry takes it out again: the selection goes from {0} to {0, 2}
  // to {2}.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(0)).center());
  EXPECT_EQ(ListBox_GetSelCount(files), 1);
  EXPECT_EQ(ListBox_GetSel(files, 2), 1);
  // Deselecting counts as a change too, hence three codes for three clicks.
  EXPECT_EQ(codes_, (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(ListBoxTest, ResetEmptiesTheList) {
  ListBox_AddString(list(kSorted), "X");
  // Needs a single-selection list, since ListBox_SetCurSel refuses a multiple one. Selecting first
  // shows that the reset drops the selection along with the entries.
  ListBox_SetCurSel(list(kSorted), 0);
  EXPECT_EQ(ListBox_GetCurSel(list(kSorted)), 0);
  ListBox_ResetContent(list(kSorted));
  EXPECT_EQ(ListBox_GetCount(list(kSorted)), 0);
  EXPECT_EQ(ListBox_GetCurSel(list(kSorted)), LB_ERR);
}

}  // namespace
