/*
 * These tests answer live message boxes: each has a QtMessageBoxes installed as the seam for its
 * own scope, queues an action with when_shown and then calls MessageBox. That call does not return
 * until the box is answered, and the queued action runs inside its loop. The action must therefore
 * be queued first, and it copies what it sees of the box into locals, which are checked once the
 * call has returned. Tests that need an owner window also install a resource table, and withdraw
 * it only after their windows are deleted.
 */
#include "platform/windows/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <string>

#include "platform/dos/dos_names.h"
#include "platform/windows/user.h"

#include "platform/windows/dialog.h"
#include "platform/windows/qt_testing.h"
#include "tests/testing/temp_prefix.h"

namespace {

using namespace win;
using platform::MessageBox;
using windows_testing::flush_deleted;
using windows_testing::shown;
using windows_testing::sjis;
using windows_testing::when_shown;

// One style word with what the box must show for it, how the test answers and the ID that
// MessageBox must then return.
struct BoxCase {
  unsigned style;
  std::vector<QMessageBox::StandardButton> buttons;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton press;  // NoButton: Escape
  int answer;
};

// GoogleTest finds this overload by the argument's type and uses it to describe a failing case, in
// place of a dump of the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << "style " << c.style << " answered " << c.answer; }

class QtMessageBoxesTest : public testing::TestWithParam<BoxCase> {
 protected:
  // Declared before seam_, which takes its address: members are built in this order and destroyed
  // in reverse, so the boxes outlive the seam that points to them.
  QtMessageBoxes qt_boxes_;
  platform::ScopedMessageBoxSeam seam_{&qt_boxes_};
};

TEST_P(QtMessageBoxesTest, ShowsTheButtonsAndIconAndGivesTheAnswer) {
  const BoxCase& c = GetParam();
  QString text, caption;
  std::vector<QMessageBox::StandardButton> buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Runs inside the MessageBox call below, so the locals it captures by reference are still alive.
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr);
    text = box->text();
    caption = box->windowTitle();
    icon = box->icon();
    // Buttons are recorded as their standard values, so this test does not depend on their labels;
    // those have a test of their own below.
    for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
    if (c.press == QMessageBox::NoButton)
      QTest::keyClick(box, Qt::Key_Escape);
    else
      box->button(c.press)->click();
  });
  // The strings go in as code page 932 and are compared with UTF-8 originals further down, so the
  // conversion on the way to Qt is tested too.
  std::string message = sjis(u8"ファイルが見つからない");
  std::string title = sjis(u8"エディターの起動");
  int answer = MessageBox(nullptr, message.c_str(), title.c_str(), c.style);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(text, QString::fromUtf8(u8"ファイルが見つからない"));
  EXPECT_EQ(caption, QString::fromUtf8(u8"エディターの起動"));
  EXPECT_EQ(icon, c.icon);
  // The order in which the box lists its buttons is not under test. Sorting both lists leaves a
  // comparison that still notices a missing, extra or doubled button.
  std::sort(buttons.begin(), buttons.end());
  std::vector<QMessageBox::StandardButton> expected = c.buttons;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(buttons, expected);
}

using QB = QMessageBox;
// The NoButton rows fix what Escape means for each set of buttons: OK where that is the sole
// button, Cancel where there is one, and No for a plain Yes/No box. So MB_YESNOCANCEL gives
// IDCANCEL on Escape, but MB_YESNO gives IDNO.
INSTANTIATE_TEST_SUITE_P(
    Styles, QtMessageBoxesTest,
    testing::Values(
        BoxCase{platform::MB_OK, {QB::Ok}, QB::NoIcon, QB::Ok, platform::IDOK},
        BoxCase{platform::MB_OK | platform::MB_ICONEXCLAMATION,
                {QB::Ok},
                QB::Warning,
                QB::NoButton,
                platform::IDOK},
        BoxCase{platform::MB_OKCANCEL | platform::MB_ICONSTOP,
                {QB::Ok, QB::Cancel},
                QB::Critical,
                QB::Cancel,
                platform::IDCANCEL},
        BoxCase{platform::MB_OKCANCEL, {QB::Ok, QB::Cancel}, QB::NoIcon, QB::NoButton, platform::IDCANCEL},
        BoxCase{platform::MB_YESNO | platform::MB_ICONQUESTION,
                {QB::Yes, QB::No},
                QB::Question,
                QB::Yes,
                platform::IDYES},
        BoxCase{platform::MB_YESNO, {QB::Yes, QB::No}, QB::NoIcon, QB::NoButton, platform::IDNO},
        BoxCase{platform::MB_YESNOCANCEL | platform::MB_ICONINFORMATION,
                {QB::Yes, QB::No, QB::Cancel},
                QB::Information,
                QB::No,
                platform::IDNO},
        BoxCase{platform::MB_YESNOCANCEL,
                {QB::Yes, QB::No, QB::Cancel},
                QB::NoIcon,
                QB::NoButton,
                platform::IDCANCEL}));

// Sizes are dialog units: 100 across is 25 average character widths, and 50 down is 6.25 font
// heights.
const DialogTemplate kOwner = {.caption = "Owner", .cx = 100, .cy = 50, .style = WS_POPUP | WS_VISIBLE};
const ResourceTable kResources = {.dialogs = {{"owner", &kOwner}}};

TEST(QtMessageBoxes, ABoxOfTheMainWindowDisablesItForItsTime) {
  set_resources(&kResources);
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  auto* owner = new TDialog(nullptr, "owner");
  ASSERT_TRUE(owner->Create());
  platform::main_window = owner;
  QWidget* parent = nullptr;
  // Starts as true, so that the check for false below passes only if the action ran and found the
  // owner disabled.
  bool owner_enabled = true;
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    parent = box->parentWidget();
    // Has to be read while the box is up, since the owner is enabled again by the time MessageBox
    // returns.
    owner_enabled = owner->HWindow->isEnabled();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MessageBox(platform::main_window, "text", "caption", platform::MB_OK), platform::IDOK);
  EXPECT_EQ(parent, owner->HWindow);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(owner->HWindow->isEnabled());
  // platform::main_window is not reset by the test here; the next box is asked for through it on
  // purpose.
  delete owner;
  // The window is gone: a box for it has no owner, and nothing dangles.
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    // Until this runs, parent still holds the first box's owner, so the null expected below can
    // come only from the second box.
    parent = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MessageBox(platform::main_window, "text", "caption", platform::MB_OK), platform::IDOK);
  EXPECT_EQ(parent, nullptr);
  platform::main_window = nullptr;
  // Widgets still waiting for deletion go before the table is withdrawn, because a table must
  // outlive the windows made from it.
  flush_deleted();
  set_resources(nullptr);
}

QString utf8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

TEST(QtMessageBoxes, ButtonsAreNamedInJapaneseAndTakeTheirMnemonics) {
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  struct Case {
    unsigned style;
    std::vector<QString> texts;
    Qt::Key mnemonic;
    int answer;
  };
  // Covers both ways of answering by key: a letter marked with & in a label, such as Alt+R for
  // IDRETRY, and Escape for a Cancel button, whose label carries no letter.
  const Case cases[] = {
      {platform::MB_YESNOCANCEL, {utf8(u8"はい(&Y)"), utf8(u8"いいえ(&N)"), utf8(u8"キャンセル")}, Qt::Key_N, platform::IDNO},
      {platform::MB_YESNO, {utf8(u8"はい(&Y)"), utf8(u8"いいえ(&N)")}, Qt::Key_Y, platform::IDYES},
      {platform::MB_RETRYCANCEL, {utf8(u8"再試行(&R)"), utf8(u8"キャンセル")}, Qt::Key_R, platform::IDRETRY},
      {platform::MB_OKCANCEL, {utf8(u8"OK"), utf8(u8"キャンセル")}, Qt::Key_Escape, platform::IDCANCEL},
  };
  for (const Case& c : cases) {
    std::vector<QString> texts;
    when_shown([&] {
      QMessageBox* box = shown<QMessageBox>();
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) texts.push_back(b->text());
      // Through the window, so that shortcuts take part; a key that answers nothing must
      // not leave the test waiting.
      QTimer::singleShot(5000, box, [box] { box->done(-1); });
      // Mnemonics answer to Alt with the letter, while Escape is sent bare.
      QTest::keyClick(box->windowHandle(), c.mnemonic,
                      c.mnemonic == Qt::Key_Escape ? Qt::NoModifier : Qt::AltModifier);
    });
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.style), c.answer) << c.style;
    std::sort(texts.begin(), texts.end());
    std::vector<QString> expected = c.texts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected) << c.style;
  }
}

// Enter takes the default button: the first, or the second where the box asks for it (a
// question whose Yes would double what a run wrote).
TEST(QtMessageBoxes, EnterAnswersTheDefaultButton) {
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  // The last row asks for a second button that an OK box does not have; the default then stays
  // with the first, and Enter gives IDOK.
  const std::pair<unsigned, int> cases[] = {
      {platform::MB_YESNO, platform::IDYES},
      {platform::MB_YESNO | platform::MB_DEFBUTTON2, platform::IDNO},
      {platform::MB_OK | platform::MB_DEFBUTTON2, platform::IDOK},
  };
  for (const auto& [style, answer] : cases) {
    when_shown([&] {
      QMessageBox* box = shown<QMessageBox>();
      ASSERT_NE(box, nullptr);
      // The box is the timer's context object, so a box destroyed before the five seconds are over
      // takes the pending call with it.
      QTimer::singleShot(5000, box, [box] { box->done(-1); });
      QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", style), answer) << style;
  }
}

TEST(QtMessageBoxes, ABoxIsWiderThanItsCaptionAndGivesTheHostPathOfADosPath) {
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  std::string caption = sjis(u8"設定（出力先ディレクトリ）の確認に失敗したときの長い長い見出し");
  // The second byte of 表 in code page 932 is 0x5C, the code of the backslash. A search for the
  // path that went byte by byte would take it for a separator.
  std::string text = sjis(u8"ファイル(C:\\WINDOWS\\表示.INI mode=r)をオープンできません.");
  int width = 0, caption_width = 0;
  QString shown_text;
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    // The caption is measured in bold, which normally runs wider than the plain font, so the box
    // has to leave room for a title bar that draws its text bold.
    QFont bold = box->font();
    bold.setBold(true);
    caption_width = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
    width = box->width();
    shown_text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  MessageBox(nullptr, text.c_str(), caption.c_str(), platform::MB_OK);
  EXPECT_GT(width, caption_width);
  // Converted from the path alone: the " mode=r)" that follows it in the message must not have
  // become part of the file name.
  std::string host = dos::to_host(sjis(u8"C:\\WINDOWS\\表示.INI").c_str());
  EXPECT_TRUE(shown_text.startsWith(utf8(u8"ファイル(C:\\WINDOWS\\表示.INI mode=r)"))) << shown_text.toStdString();
  EXPECT_TRUE(shown_text.endsWith(QString::fromStdString(host))) << shown_text.toStdString();
}

// The busy folder's box and the undo item's refusals: their paths run on into the sentence,
// which keeps its particle, whether the path names something or not any more.
TEST(QtMessageBoxes, TheHostPathOfADosPathLeavesTheSentenceItStandsInWhole) {
  testing_support::TempPrefix prefix;
  // The test makes just this folder and none of the files, so the cases below hold both a path
  // that exists and paths that do not.
  prefix.make_dir(prefix.host("WINDOWS"));
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  // Ends in a backslash and is followed directly by は in the first case, so the path has to stop
  // at the separator and leave the particle to the sentence.
  std::string folder = sjis(u8"C:\\WINDOWS\\");
  struct Case {
    std::string text;
    std::string path;
  } cases[] = {
      {sjis(u8"出力ディレクトリ") + folder + sjis(u8"は、\n他のSnipexが使用中です。"), folder},
      {sjis(u8"ファイル(C:\\WINDOWS\\表示.INI mode=r)をオープンできません."), sjis(u8"C:\\WINDOWS\\表示.INI")},
      // Files that are gone (the undo item's refusal names one changed since the run).
      {sjis(u8"C:\\WINDOWS\\A.TXTは実行のあとで変更されているため、取り消せません。"), sjis(u8"C:\\WINDOWS\\A.TXT")},
      {sjis(u8"C:\\WINDOWS\\日記.TXTの元の内容は残されていないため、取り消せません。"), sjis(u8"C:\\WINDOWS\\日記.TXT")},
  };
  for (const Case& c : cases) {
    QString shown_text;
    when_shown([&] {
      QMessageBox* box = shown<QMessageBox>();
      shown_text = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    MessageBox(nullptr, c.text.c_str(), "", platform::MB_OK);
    // The host path is expected on a last line of its own, after a blank line and behind its
    // label. A particle wrongly taken into the path would change this line.
    QString host_line = utf8(u8"ホストのパス: ") + QString::fromStdString(dos::to_host(c.path.c_str()));
    EXPECT_TRUE(shown_text.endsWith("\n\n" + host_line)) << shown_text.toStdString();
  }
}

// The button covers 30 to 70 across and 10 to 24 down in dialog units, which puts the centre that
// the test clicks at about 50, 17.
const DialogTemplate kCompanion = {
    .caption = "Companion",
    .x = 0,
    .y = 0,
    .cx = 100,
    .cy = 40,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION,
    .controls = {{ControlKind::kPushButton, 300, "Stop", 30, 10, 40, 14, WS_TABSTOP}},
};
const ResourceTable kWithCompanion = {.dialogs = {{"owner", &kOwner}, {"companion", &kCompanion}}};

// A batch's progress dialog beside a box of the main window: its button still takes a real
// click, the box stays above it and does not cover it.
TEST(QtMessageBoxes, TheOwnersOtherWindowsStayUsableAndUncovered) {
  set_resources(&kWithCompanion);
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  auto* owner = new TDialog(nullptr, "owner");
  ASSERT_TRUE(owner->Create());
  owner->HWindow->show();
  // The owner is disabled before the box comes, while the companion, created next as its child
  // window, stays enabled.
  EnableWindow(owner->HWindow, false);
  auto* companion = new TDialog(owner, "companion");
  ASSERT_TRUE(companion->Create());
  int presses = 0;
  companion->RespondTo(command(300), [&presses](TMessage&) { ++presses; });
  QWindow* transient = nullptr;
  QRect box_place, companion_place;
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    QWidget* stop = GetDlgItem(companion->HWindow, 300);
    // The click enters at the companion's native window, as one from the desktop does, so a box
    // modal to the whole program would swallow it. The button's centre is therefore mapped to that
    // window's coordinates.
    QTest::mouseClick(companion->HWindow->windowHandle(), Qt::LeftButton, {},
                      stop->mapTo(companion->HWindow, stop->rect().center()));
    // The transient parent is the window that the window system keeps the box above. It must be
    // the companion, although the box was asked for with the owner.
    transient = box->windowHandle()->transientParent();
    // Both frames are taken while the box is still open, title bars included, so that the overlap
    // check covers the whole windows.
    box_place = box->frameGeometry();
    companion_place = companion->HWindow->frameGeometry();
    box->button(QMessageBox::Ok)->click();
  });
  MessageBox(owner, "text", "caption", platform::MB_OK);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(transient, companion->HWindow->windowHandle());
  EXPECT_FALSE(box_place.intersects(companion_place));
  delete owner;
  flush_deleted();
  set_resources(nullptr);
}

}  // namespace
