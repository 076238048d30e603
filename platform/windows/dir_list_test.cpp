/*
 * Runs the directory listing and the reading back of a chosen entry against a temporary directory
 * tree, through a real dialog with a path text and two list boxes. The fixture builds the tree and
 * a second drive before it creates the dialog. A test then lists a pattern and compares the
 * entries, the path text, the pattern left in the buffer and the current drive and directory. To
 * move on, it selects an entry, puts the pattern behind the text that comes back and lists again;
 * that text is relative, so each step depends on the directory the last one made current.
 */
#include "platform/windows/dir_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QListWidget>
#include <QtTest/QTest>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/windows/dialog.h"
#include "platform/windows/list_box.h"
#include "platform/windows/qt_testing.h"
#include "platform/windows/user.h"
#include "tests/testing/temp_prefix.h"

namespace {

using namespace win;
using testing_support::TempPrefix;
using windows_testing::flush_deleted;

enum : int { kFiles = 309, kDirs = 307, kPath = 320 };
constexpr unsigned kDirsAndDrives = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

// Only the directory list sorts. The listing adds the parent after the subdirectories, so "[..]"
// in the first row, which several tests count on, comes from LBS_SORT.
const DialogTemplate kSelector = {
    .caption = "Selector",
    .cx = 200,
    .cy = 120,
    .style = WS_POPUP,
    .controls =
        {
            {ControlKind::kStatic, kPath, "", 5, 5, 150, 10},
            {ControlKind::kListBox, kFiles, "", 5, 20, 60, 90, LBS_NOTIFY | LBS_MULTIPLESEL | WS_TABSTOP},
            {ControlKind::kListBox, kDirs, "", 80, 20, 60, 90, LBS_NOTIFY | LBS_SORT},
        },
};
const ResourceTable kResources = {.dialogs = {{"selector", &kSelector}}};

class DirListTest : public testing::Test {
 protected:
  void SetUp() override {
    set_resources(&kResources);
    prefix_.make_dir(prefix_.host("LOGS/SUB"));
    prefix_.make_dir(prefix_.host("LOGS/OTHER"));
    prefix_.make_dir(prefix_.host("LOGS/LongDirectoryName"));
    prefix_.write(prefix_.host("LOGS/A.TXT"), "a");
    prefix_.write(prefix_.host("LOGS/B.LOG"), "b");
    // This folder becomes drive D: through the link below, with DEEP as the one subdirectory of
    // its root.
    prefix_.make_dir(prefix_.root() + "/elsewhere/DEEP");
    std::filesystem::create_directory_symlink(prefix_.root() + "/elsewhere",
                                              prefix_.root() + "/dosdevices/d:");
    dialog_ = new TDialog(nullptr, "selector");
    ASSERT_TRUE(dialog_->Create());
    window_ = dialog_->HWindow;
  }
  void TearDown() override {
    // The dialog goes while the resource table it was created from is still set; the temporary
    // tree, a member, outlives both.
    delete dialog_;
    flush_deleted();
    set_resources(nullptr);
  }

  std::vector<std::string> entries(int id) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(window_, id);
    // Room enough for the longest entry: an 8.3 name of 12 bytes, two brackets and the terminator
    // make 15.
    char text[32];
    for (int i = 0; i < ListBox_GetCount(list); ++i) {
      ListBox_GetText(list, i, text);
      out.push_back(text);
    }
    return out;
  }
  std::string path_text() {
    char text[80];
    GetDlgItemText(window_, kPath, text);
    return text;
  }
  // The position in entries() is the row in the list. A missing entry ends only this helper, not
  // the test that called it, which goes on with the old selection.
  void select_dir(const std::string& entry) {
    std::vector<std::string> all = entries(kDirs);
    auto it = std::find(all.begin(), all.end(), entry);
    ASSERT_NE(it, all.end()) << entry;
    ListBox_SetCurSel(GetDlgItem(window_, kDirs), static_cast<int>(it - all.begin()));
  }

  TempPrefix prefix_;
  TDialog* dialog_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(DirListTest, ListsSubdirectoriesTheParentAndDrivesAndEntersTheDirectory) {
  char spec[80] = "C:\\LOGS\\*.TXT";
  ASSERT_NE(DlgDirList(window_, spec, kDirs, kPath, kDirsAndDrives), 0);
  EXPECT_STREQ(spec, "*.TXT");
  EXPECT_EQ(dos::current_drive(), 'C');
  EXPECT_EQ(dos::current_dir('C'), "\\LOGS");
  EXPECT_EQ(path_text(), "C:\\LOGS");
  // Every subdirectory whatever the pattern, a long name by its alias, drives last.
  EXPECT_EQ(entries(kDirs),
            (std::vector<std::string>{"[..]", "[LONGDI~1]", "[OTHER]", "[SUB]", "[-c-]", "[-d-]", "[-z-]"}));
}

// A folder of a long name is shown by that name (cut in the middle where the list is too
// narrow, whole in its tooltip) and entered by its alias.
TEST_F(DirListTest, ALongFolderNameIsShownAndEnteredByItsAlias) {
  char spec[80] = "C:\\LOGS\\*.*";
  ASSERT_NE(DlgDirList(window_, spec, kDirs, kPath, kDirsAndDrives), 0);
  auto* list = static_cast<QListWidget*>(GetDlgItem(window_, kDirs));
  // Row 0 is "[..]". The item holds the text shown, while entries() and DlgDirSelect() work with
  // the list box text, which is the alias.
  ASSERT_EQ(list->item(1)->text(), "[LongDirectoryName]");
  EXPECT_EQ(list->item(1)->toolTip(), "[LongDirectoryName]");
  EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
  select_dir("[LONGDI~1]");
  char selected[80];
  EXPECT_TRUE(DlgDirSelect(window_, selected, kDirs));
  EXPECT_STREQ(selected, "LONGDI~1\\");
  char next[80];
  snprintf(next, sizeof next, "%s%s", selected, spec);
  ASSERT_NE(DlgDirList(window_, next, kFiles, kPath, DDL_READWRITE), 0);
  EXPECT_EQ(path_text(), "C:\\LOGS\\LONGDI~1");
  EXPECT_EQ(dos::to_host("C:\\LOGS\\LONGDI~1"), prefix_.host("LOGS/LongDirectoryName"));
}

TEST_F(DirListTest, ListsMatchingFilesWithoutExclusive) {
  char spec[80] = "C:\\LOGS\\*.*";
  ASSERT_NE(DlgDirList(window_, spec, kFiles, 0, DDL_READWRITE), 0);
  // SUB and OTHER match the pattern too but are left out without DDL_DIRECTORY. This list does not
  // sort, so the order is that of the search.
  EXPECT_EQ(entries(kFiles), (std::vector<std::string>{"A.TXT", "B.LOG"}));
}

TEST_F(DirListTest, AnExistingDirectoryWithoutPatternIsListedWithAllFiles) {
  char spec[80] = "c:\\logs";
  ASSERT_NE(DlgDirList(window_, spec, kDirs, kPath, kDirsAndDrives), 0);
  EXPECT_STREQ(spec, "*.*");
  // Shown as the folder is named, whatever the case it was typed in.
  EXPECT_EQ(path_text(), "C:\\LOGS");
}

TEST_F(DirListTest, SelectedEntriesComeBackAsPathsThatListTheirPlace) {
  char spec[80] = "C:\\LOGS\\*.TXT";
  ASSERT_NE(DlgDirList(window_, spec, kDirs, kPath, kDirsAndDrives), 0);
  struct Step {
    std::string entry, selected, current;
  };
  for (const Step& step : {Step{"[SUB]", "SUB\\", "C:\\LOGS\\SUB"}, Step{"[..]", "..\\", "C:\\LOGS"},
                           Step{"[..]", "..\\", "C:\\"}, Step{"[-d-]", "d:", "D:\\"},
                           Step{"[DEEP]", "DEEP\\", "D:\\DEEP"}, Step{"[-c-]", "c:", "C:\\"}}) {
    select_dir(step.entry);
    char selected[80];
    EXPECT_TRUE(DlgDirSelect(window_, selected, kDirs));
    EXPECT_EQ(std::string(selected), step.selected);
    char next[80];
    snprintf(next, sizeof next, "%s%s", selected, spec);
    ASSERT_NE(DlgDirList(window_, next, kDirs, kPath, kDirsAndDrives), 0) << next;
    EXPECT_EQ(path_text(), step.current);
    EXPECT_STREQ(next, "*.TXT");
  }
  // The root has no parent entry.
  EXPECT_EQ(entries(kDirs).front(), "[LOGS]");
}

TEST_F(DirListTest, AMissingDriveOrDirectoryChangesNothing) {
  ASSERT_TRUE(dos::change_dir("C:\\LOGS"));
  // The drive Q fails the check of its root, with or without a directory; C:\NOWHERE passes that
  // check and fails as a directory.
  for (const char* missing : {"Q:\\NONE\\*.LOG", "Q:\\NONE", "C:\\NOWHERE\\*.*", "q:*.*"}) {
    char spec[80];
    snprintf(spec, sizeof spec, "%s", missing);
    EXPECT_EQ(DlgDirList(window_, spec, kDirs, kPath, kDirsAndDrives), 0) << missing;
    EXPECT_STREQ(spec, missing);
    EXPECT_EQ(dos::current_drive(), 'C');
    EXPECT_EQ(dos::current_dir('C'), "\\LOGS");
  }
}

TEST_F(DirListTest, NothingSelectedGivesAnEmptyText) {
  char selected[80] = "junk";
  EXPECT_FALSE(DlgDirSelect(window_, selected, kDirs));
  EXPECT_STREQ(selected, "");
}

TEST_F(DirListTest, ThePatternThatComesBackNeverOverrunsItsBuffer) {
  // Two characters and the terminator fill the buffer, while the pattern that replaces them needs
  // four bytes. The cut is no failure, so the call still gives nonzero.
  char spec[3] = "C:";
  ASSERT_NE(DlgDirList(window_, spec, kDirs, 0, kDirsAndDrives), 0);
  EXPECT_STREQ(spec, "*.");  // "*.*" cut to the buffer
}

}  // namespace

namespace {

// The way a program moves through directories: a double click on the directory list lists
// the chosen place with the same pattern, from inside the list's own notification.
TEST_F(DirListTest, ADoubleClickedDirectoryIsListedFromItsNotification) {
  char pattern[80] = "C:\\LOGS\\*.TXT";
  ASSERT_NE(DlgDirList(window_, pattern, kDirs, kPath, kDirsAndDrives), 0);
  // The selection must be read before the listing, which empties the list. By now the pattern is
  // down to "*.TXT", so a double click on "[SUB]" lists "SUB\*.TXT".
  dialog_->RespondTo(notify(kDirs, LBN_DBLCLK), [&](TMessage&) {
    char spec[80];
    DlgDirSelect(window_, spec, kDirs);
    strncat(spec, pattern, sizeof spec - strlen(spec) - 1);
    DlgDirList(window_, spec, kDirs, kPath, kDirsAndDrives);
  });
  auto* list = static_cast<QListWidget*>(GetDlgItem(window_, kDirs));
  // The place is taken before the clicks, since the handler refills the list and the rows change
  // under the mouse.
  QPoint sub = list->visualItemRect(list->item(3)).center();
  ASSERT_EQ(list->item(3)->text(), "[SUB]");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sub);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, sub);
  EXPECT_EQ(path_text(), "C:\\LOGS\\SUB");
  EXPECT_EQ(entries(kDirs).front(), "[..]");
}

}  // namespace
