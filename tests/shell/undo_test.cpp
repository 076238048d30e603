// The desktop program's records of a batch in the real windows: the account line under the
// file list, the question before a log is split into the same folder again, and the undo item
// of the menu with its confirmation.
#include <filesystem>

#include "platform/windows/user.h"
#include "tests/shell/shell_fixture.h"
#include "tests/testing/tree_listing.h"

namespace {

using shell_testing::ShellFixture;
using shell_testing::sjis;
using testing_support::list_tree;
using testing_support::tree_changes;

constexpr const char8_t* kUndoItem = u8"直前の実行の取り消し(&U)...";
constexpr const char* kScript =
    "No.# *\t//OPEN $1.TXT\n\t//NSAY == $1 ==\n\nEND LIST\t//CLOSE +1\n\nEND\t//CLOSE\n\n"
    "=== LIST\t//OPEN LIST.IDX\n\t//UPDATE END,1,3,BAK\n";

class UndoItem : public ShellFixture {
 protected:
  UndoItem() {
    script(kScript);
    setting("Interval", "1");
    log("A.LOG", "hi\nNo.1 alpha\nbody\nEND\n=== LIST\n102 b\n101 a\nEND LIST\nbye\n");
    prefix.write(prefix.host("OUT/alpha.TXT"), "older\r\n");
  }
  void split_all() {
    click(kSelectAllButton);
    click(win::IDOK);
    ASSERT_TRUE(run_batch());
  }
  std::string summary_line() { return shell_testing::text_in(window(), kAccountText); }
  testing_support::TreeListing tree() { return list_tree(prefix.drive_c()); }
  // The settings file is the program's own to write back; the journal the run's.
  std::string changes(const testing_support::TreeListing& before) {
    return tree_changes(before, tree(), {"windows"});
  }
};

TEST_F(UndoItem, TakesTheLastBatchBackAfterAYes) {
  open_main();
  testing_support::TreeListing before = tree();
  split_all();
  EXPECT_EQ(summary_line(), sjis(u8"ファイル: 新規 1、追記 1　索引の更新 1　残り 3 行"));
  ASSERT_TRUE(prefix.boxes().boxes().empty());
  EXPECT_NE(changes(before), "");
  pick_menu(kUndoItem);
  ASSERT_EQ(prefix.boxes().boxes().size(), 2u);
  const platform::MessageBoxRequest& question = prefix.boxes().boxes()[0];
  EXPECT_EQ(question.style, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_NE(question.text.find(sjis(u8"に書いたファイルと、分けたログを、実行前の状態に戻します。")), std::string::npos);
  // LIST.IDX and LIST.BAK deleted, alpha.TXT cut back, A.LOG back from A.bak.
  EXPECT_EQ(prefix.boxes().boxes()[1].text, sjis(u8"取り消しました。\n削除 2、元の大きさに戻したもの 1、元に戻したもの 1"));
  EXPECT_EQ(changes(before), "");
  EXPECT_EQ(summary_line(), "");
  EXPECT_EQ(listed(), std::vector<std::string>{"A.LOG"});
}

TEST_F(UndoItem, NoToTheConfirmationChangesNothing) {
  open_main();
  split_all();
  testing_support::TreeListing after_batch = tree();
  prefix.boxes().answer_next(platform::IDNO);
  pick_menu(kUndoItem);
  EXPECT_EQ(prefix.boxes().boxes().size(), 1u);
  EXPECT_EQ(tree_changes(after_batch, tree()), "");
}

TEST_F(UndoItem, RefusesWhenAFileHasChangedSinceAndChangesNothing) {
  open_main();
  split_all();
  prefix.write(prefix.host("OUT/alpha.TXT"), prefix.read(prefix.host("OUT/alpha.TXT")) + "edited\r\n");
  testing_support::TreeListing edited = tree();
  pick_menu(kUndoItem);
  ASSERT_EQ(prefix.boxes().boxes().size(), 2u);
  EXPECT_NE(prefix.boxes().boxes()[1].text.find(sjis(u8"は実行のあとで変更されているため、取り消せません。")),
            std::string::npos);
  EXPECT_EQ(prefix.boxes().boxes()[1].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(tree_changes(edited, tree()), "");
}

TEST_F(UndoItem, NothingToUndoIsSaid) {
  open_main();
  pick_menu(kUndoItem);
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  EXPECT_EQ(prefix.boxes().boxes()[0].text, sjis(u8"出力先 C:\\OUT\\ には、取り消せる実行がありません。"));
}

// A log split into the folder before would double its outputs: the batch asks first.
TEST_F(UndoItem, ALogSplitBeforeIsSplitAgainOnlyAfterAYes) {
  setting("LogDisp", "0");
  open_main();
  split_all();
  testing_support::TreeListing once = tree();
  prefix.boxes().answer_next(platform::IDNO);
  split_all();
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  EXPECT_EQ(prefix.boxes().boxes()[0].text,
            sjis(u8"  A.LOGは既にこの出力先に分割されています。\n出力ファイルの内容が二重になります。構わず実行しますか？"));
  EXPECT_EQ(prefix.boxes().boxes()[0].style, platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
  EXPECT_EQ(tree_changes(once, tree()), "");
  split_all();  // Yes this time
  EXPECT_EQ(prefix.boxes().boxes().size(), 2u);
  EXPECT_NE(tree_changes(once, tree()), "");
}

}  // namespace
