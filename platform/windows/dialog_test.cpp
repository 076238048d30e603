/*
 * Drives real dialogs in Qt widgets and checks what a program sees of them: transferred values,
 * results and messages. The templates reach the dialogs through kResources, which the fixture sets
 * before each test and withdraws afterwards. TForm joins a template to a transfer buffer and
 * copies the messages its table takes into a Seen that outlives the form. Modeless tests call
 * Create and act on the window directly; modal ones use exec_answered, which acts from inside the
 * dialog's loop. That call also deletes the form, while a modeless form is deleted by the test
 * unless closing it already did.
 */
#include "platform/windows/dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/windows/application.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog_units.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/list_box.h"
#include "platform/windows/qt_testing.h"
#include "platform/windows/user.h"

namespace {

using namespace win;
using windows_testing::flush_deleted;
using windows_testing::run_until;
using windows_testing::shown;
using windows_testing::sjis;
using windows_testing::when_shown;

// Numbers shared by the templates, the response table and the lookups in the tests.
enum : int { kName = 101, kFirst = 102, kSecond = 103, kList = 104, kPress = 105, kMenuHello = 900 };

// The order of the controls matters: it gives the tab order, makes the edit the target of the
// label's mnemonic, and bounds the radio group, which runs from kFirst to the next WS_GROUP at
// kList. Without WS_VISIBLE, Create leaves the form hidden.
const DialogTemplate kForm = {
    .caption = "Form",
    .x = 10,
    .y = 10,
    .cx = 160,
    .cy = 100,
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
    .controls =
        {
            {ControlKind::kStatic, -1, "&Name:", 5, 5, 30, 10},
            {ControlKind::kEdit, kName, "", 40, 4, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {ControlKind::kAutoRadioButton, kFirst, "One", 5, 20, 40, 10, WS_GROUP | WS_TABSTOP},
            {ControlKind::kAutoRadioButton, kSecond, "Two", 50, 20, 40, 10, WS_TABSTOP},
            {ControlKind::kListBox, kList, "", 5, 35, 60, 50,
             LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
            {ControlKind::kPushButton, kPress, "&Press", 100, 35, 50, 14, WS_TABSTOP},
            {ControlKind::kDefPushButton, IDOK, "OK", 100, 55, 50, 14, WS_TABSTOP},
            {ControlKind::kPushButton, IDCANCEL, "Cancel", 100, 75, 50, 14, WS_TABSTOP},
        },
};

// The empty entry has no text and so becomes a separator.
const MenuTemplate kMenu = {
    {"&File", 0, {{"&Hello", kMenuHello}, {}, {"E&xit", CM_EXIT}}},
};

// Has no edit or radio buttons, so a TForm cannot be made from it; a plain TDialog can.
const DialogTemplate kWithMenu = {
    .caption = "Menu",
    .cx = 100,
    .cy = 40,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION,
    .menu = "menu",
    .controls = {{ControlKind::kDefPushButton, IDOK, "OK", 5, 5, 40, 14, WS_TABSTOP}},
};

// A label with the letter of a menu: the menu takes Alt and the letter.
const DialogTemplate kLabelAndMenu = {
    .caption = "Both",
    .cx = 100,
    .cy = 60,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION,
    .menu = "menu",
    .controls = {{ControlKind::kStatic, -1, "&Files:", 5, 5, 40, 10},
                 {ControlKind::kListBox, kList, "", 5, 16, 60, 30, WS_BORDER | WS_TABSTOP},
                 {ControlKind::kDefPushButton, IDOK, "OK", 70, 16, 25, 14, WS_TABSTOP}},
};

// The names are in capitals while the tests ask for "form" and the templates for "menu", so these
// lookups also depend on case being ignored.
const ResourceTable kResources = {
    .dialogs = {{"FORM", &kForm}, {300, &kWithMenu}, {301, &kLabelAndMenu}},
    .menus = {{"MENU", &kMenu}},
};

#pragma pack(push, 1)
// The fields follow the order in which TForm makes its data controls, and packing keeps them
// adjacent: 2 + 2 + 6 = 10 bytes. Reordering either side alone would put values in the wrong
// controls.
struct FormTransfer {
  uint16_t first;
  uint16_t second;
  char name[6];
};
#pragma pack(pop)

// Kept outside the form, so a test can still read it once the form has been deleted.
struct Seen {
  std::vector<TMessage> messages;
  bool destroyed = false;
};

class TForm : public TDialog {
 public:
  TForm(TWindowsObject* parent, FormTransfer* transfer, Seen* seen, ResourceId resource = "form")
      : TDialog(parent, resource), seen_(seen) {
    // The parent takes ownership of its children, so the pointers are not kept. Each number must
    // exist in the template, or Create fails.
    new TRadioButton(this, kFirst);
    new TRadioButton(this, kSecond);
    // The field's 6 bytes leave the edit 5 and the terminator one. Sizeof doesn't evaluate its
    // operand, so the pointer is not followed here.
    new TEdit(this, kName, sizeof transfer->name);
    SetTransferBuffer(transfer);
    SetResponseTable(kTable);
  }
  ~TForm() override { seen_->destroyed = true; }

  void SetupWindow() override {
    TDialog::SetupWindow();
    // The list is no data control, so the transfer doesn't fill it; the entries are added by hand
    // once the window exists.
    for (const char* entry : {"A", "B", "C"}) ListBox_AddString(GetDlgItem(HWindow, kList), entry);
  }

 private:
  void record(TMessage& message) { seen_->messages.push_back(message); }
  // Double-clicks are the only notification of the list taken here, so a plain selection leaves no
  // record. The timer entry names no number and takes the tests' timer 7.
  static constexpr Response<TForm> kTable[] = {
      {command(kPress), &TForm::record},
      {notify(kList, LBN_DBLCLK), &TForm::record},
      {timer(), &TForm::record},
      {menu(kMenuHello), &TForm::record},
  };
  Seen* seen_;
};

class DialogTest : public testing::Test {
 protected:
  void SetUp() override { set_resources(&kResources); }
  void TearDown() override {
    // Pending deletions are carried out while the resources are still set and the fixture's buffer
    // and Seen still exist.
    flush_deleted();
    set_resources(nullptr);
  }

  // Starts with the second radio button checked and "abc" in the edit.
  FormTransfer transfer_{0, 1, "abc"};
  Seen seen_;
};

QWidget* item(TWindowsObject* dialog, int id) { return GetDlgItem(dialog->HWindow, id); }

// Runs `form` modally; `answer` is called once it shows, with its window.
int exec_answered(TWindowsObject* form, const std::function<void(QWidget*)>& answer) {
  // Arranged before the dialog runs, because the modal call below returns only when the dialog has
  // ended.
  when_shown([answer] { answer(shown<DialogWidget>()); });
  TApplication* app = GetApplicationObject();
  // The form is gone after either branch: ExecDialog disposes of it, and without an application it
  // is deleted here. Callers must not use or delete it afterwards.
  return app ? app->ExecDialog(form) : [&] {
    int result = form->Execute();
    delete form;
    return result;
  }();
}

TEST_F(DialogTest, ControlsAreLaidOutInDialogUnitsOfTheDialogFont) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  ASSERT_TRUE(form->Create());
  // Measured from the form's own font, so the expected rectangles don't depend on the desktop.
  // They hold while every text of kForm fits its control; a longer text could make the dialog grow
  // its units.
  BaseUnits units = base_units(form->HWindow->font());
  EXPECT_EQ(item(form, kName)->geometry(), units_to_rect(40, 4, 60, 12, units));
  EXPECT_EQ(item(form, kList)->geometry(), units_to_rect(5, 35, 60, 50, units));
  EXPECT_EQ(form->HWindow->size(), units_to_rect(10, 10, 160, 100, units).size());
  char caption[16];
  // The length leaves out the terminator.
  EXPECT_EQ(GetWindowText(form->HWindow, caption, sizeof caption), 4);
  EXPECT_STREQ(caption, "Form");
  // A label's mnemonic leads to the control after it.
  auto labels = form->HWindow->findChildren<QLabel*>();
  // The label has number -1, which GetDlgItem cannot find, so it is looked up by type.
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->buddy(), item(form, kName));
  EXPECT_EQ(GetDlgItem(form->HWindow, 999), nullptr);
  delete form;
  EXPECT_TRUE(seen_.destroyed);
}

TEST_F(DialogTest, TransferFillsTheControlsAndOkReadsThemBack) {
  int result = exec_answered(new TForm(nullptr, &transfer_, &seen_), [](QWidget* dialog) {
    EXPECT_FALSE(IsDlgButtonChecked(dialog, kFirst));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kSecond));
    auto* name = static_cast<QLineEdit*>(GetDlgItem(dialog, kName));
    EXPECT_EQ(name->text(), "abc");
    QTest::mouseClick(static_cast<QRadioButton*>(GetDlgItem(dialog, kFirst)), Qt::LeftButton);
    name->setFocus();
    // Puts the cursor behind "abc" with nothing selected, so the typed letters are appended
    // instead of replacing the text.
    name->end(false);
    QTest::keyClicks(name, "defgh");  // the field holds 6 bytes: the edit takes 5
    EXPECT_EQ(name->text(), "abcde");
    // Return in the edit presses the default button, and so goes through Ok and the reading back.
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(seen_.destroyed);
  // Checking the first button has cleared the second, as both are automatic buttons of one group.
  EXPECT_EQ(transfer_.first, 1);
  EXPECT_EQ(transfer_.second, 0);
  EXPECT_STREQ(transfer_.name, "abcde");
}

TEST_F(DialogTest, EscapeCancelsWithoutReadingBack) {
  int result = exec_answered(new TForm(nullptr, &transfer_, &seen_), [](QWidget* dialog) {
    auto* name = static_cast<QLineEdit*>(GetDlgItem(dialog, kName));
    // Would show up in the buffer if cancelling read the controls back.
    name->setText("zz");
    QTest::keyClick(name, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_STREQ(transfer_.name, "abc");
  EXPECT_EQ(transfer_.second, 1);
}

TEST_F(DialogTest, TheCloseBoxCancels) {
  int result =
      exec_answered(new TForm(nullptr, &transfer_, &seen_), [](QWidget* dialog) { dialog->close(); });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, EnterPressesTheFocusedPushButtonElseTheDefaultOne) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  int result = exec_answered(form, [this](QWidget* dialog) {
    auto* press = static_cast<QPushButton*>(GetDlgItem(dialog, kPress));
    press->setFocus();
    QTest::keyClick(press, Qt::Key_Return);
    // The dialog is still open here: kPress is merely recorded and ends nothing.
    EXPECT_EQ(seen_.messages.size(), 1u);
    // A radio button is no push button, so Return falls to the default one, OK. That command isn't
    // in the form's table, which keeps the count at one.
    QTest::keyClick(GetDlgItem(dialog, kFirst), Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(seen_.messages.size(), 1u);
  EXPECT_EQ(seen_.messages[0].id, kPress);
}

TEST_F(DialogTest, EditsCountTheirLimitInCodePage932Bytes) {
  // The edit starts empty, so all 5 bytes are free.
  transfer_ = FormTransfer{1, 0, ""};
  exec_answered(new TForm(nullptr, &transfer_, &seen_), [](QWidget* dialog) {
    auto* name = static_cast<QLineEdit*>(GetDlgItem(dialog, kName));
    // Typed one character at a time, as an input method commits them.
    for (QChar c : QString::fromUtf8(u8"日本語")) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(name, &press);
    }
    // Each of these characters takes two bytes: two make 4, and a third would need 6 where 5 are
    // allowed. It is dropped whole, not split.
    EXPECT_EQ(name->text(), QString::fromUtf8(u8"日本"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_EQ(std::string(transfer_.name), sjis(u8"日本"));
}

TEST_F(DialogTest, ButtonClicksAndListDoubleClicksReachTheResponseTable) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  // The form stays hidden, yet clicks sent straight to its widgets still arrive.
  ASSERT_TRUE(form->Create());
  QTest::mouseClick(static_cast<QPushButton*>(item(form, kPress)), Qt::LeftButton);
  auto* list = static_cast<QListWidget*>(item(form, kList));
  // Row 1 is "B", the second entry added by SetupWindow.
  QPoint second = list->visualItemRect(list->item(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
  ASSERT_EQ(seen_.messages.size(), 2u);
  EXPECT_EQ(seen_.messages[0].kind, MessageKind::kCommand);
  EXPECT_EQ(seen_.messages[0].id, kPress);
  EXPECT_EQ(seen_.messages[0].code, BN_CLICKED);
  EXPECT_EQ(seen_.messages[1].id, kList);
  EXPECT_EQ(seen_.messages[1].code, LBN_DBLCLK);
  // The message carries the widget that sent it, so a handler can ask the list for its selection.
  EXPECT_EQ(seen_.messages[1].control, list);
  EXPECT_EQ(ListBox_GetCurSel(list), 1);
  delete form;
}

TEST_F(DialogTest, TimerMessagesReachTheResponseTableUntilKilled) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  ASSERT_TRUE(form->Create());
  ASSERT_EQ(SetTimer(form->HWindow, 7, 1), 7u);
  // Three ticks show that the timer repeats until it is killed.
  ASSERT_TRUE(run_until([&] { return seen_.messages.size() >= 3; }));
  EXPECT_TRUE(KillTimer(form->HWindow, 7));
  // The first call removed the number, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(form->HWindow, 7));
  size_t ticks = seen_.messages.size();
  // Time enough for a timer of 1 ms to tick again if it were still running.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(seen_.messages.size(), ticks);
  EXPECT_EQ(seen_.messages[0].kind, MessageKind::kTimer);
  EXPECT_EQ(seen_.messages[0].id, 7);
  delete form;
}

TEST_F(DialogTest, NoTimerIsGivenPastTheCapacity) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  ASSERT_TRUE(form->Create());
  // The capacity counts the running timers of all dialogs together, so the test expects none left
  // over from earlier ones.
  set_timer_capacity(1);
  EXPECT_EQ(SetTimer(form->HWindow, 1, 1000), 1u);
  EXPECT_EQ(SetTimer(form->HWindow, 1, 500), 1u);  // setting it again is no new timer
  // A refused timer is reported as 0, which is why the timers here are numbered from 1.
  EXPECT_EQ(SetTimer(form->HWindow, 2, 1000), 0u);
  // Puts back the default; the capacity is shared by the whole process and would otherwise limit
  // later tests.
  set_timer_capacity(16);
  EXPECT_EQ(SetTimer(form->HWindow, 2, 1000), 2u);
  EXPECT_EQ(running_timers(), 2);
  delete form;
  // Deleting the form stops its timers and gives their places back.
  EXPECT_EQ(running_timers(), 0);
}

// A tick that opens a modal dialog stops its timer first, as the program's ticks do; the
// dialog's own loop runs inside the tick.
class TTicking : public TDialog {
 public:
  // Uses the form's template without data controls or a transfer buffer, which Create allows.
  explicit TTicking(Seen* seen) : TDialog(nullptr, "form"), seen_(seen) {
    RespondTo(timer(1), &TTicking::tick);
  }
  // Stays 0 until the inner dialog has ended; every result of Execute is nonzero, so the test can
  // wait on it.
  int nested = 0;
  // The ticks in progress at once, and the highest number reached; above 1 would mean that a tick
  // was entered again from the inner loop.
  int depth = 0, deepest = 0;

 private:
  void tick() {
    // Must come first: the inner loop also delivers timer messages, and a running timer would open
    // another dialog on top of this one.
    KillTimer(HWindow, 1);
    ++depth;
    deepest = std::max(deepest, depth);
    // A local buffer is enough, as exec_answered returns only after the inner form is gone.
    FormTransfer inner{1, 0, "x"};
    nested = exec_answered(new TForm(this, &inner, seen_),
                           [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    --depth;
  }
  Seen* seen_;
};

TEST_F(DialogTest, AModalDialogInATimerTickRunsItsOwnLoop) {
  auto* ticking = new TTicking(&seen_);
  ASSERT_TRUE(ticking->Create());
  SetTimer(ticking->HWindow, 1, 1);
  ASSERT_TRUE(run_until([&] { return ticking->nested != 0; }));
  EXPECT_EQ(ticking->nested, IDCANCEL);
  EXPECT_EQ(ticking->deepest, 1);
  EXPECT_TRUE(seen_.destroyed);
  delete ticking;
}

TEST_F(DialogTest, EscapeClosesAModelessDialogAndDeletesItsObject) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  ASSERT_TRUE(form->Create());
  // Kept separately because Escape deletes the form; the widget itself is still there for the last
  // check.
  QWidget* window = form->HWindow;
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(seen_.destroyed);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(DialogTest, CloseWindowDestroysAModelessDialog) {
  auto* form = new TForm(nullptr, &transfer_, &seen_);
  ASSERT_TRUE(form->Create());
  // The form must not be used after this, as closing a modeless dialog deletes its object.
  form->CloseWindow();
  EXPECT_TRUE(seen_.destroyed);
}

TEST_F(DialogTest, AParentDeletesItsDialogsWithItself) {
  Seen parent_seen;
  auto* parent = new TForm(nullptr, &transfer_, &parent_seen);
  ASSERT_TRUE(parent->Create());
  // All zero: neither radio button is checked and the edit is empty.
  FormTransfer child_transfer{};
  auto* child = new TForm(parent, &child_transfer, &seen_);
  ASSERT_TRUE(child->Create());
  // The windows are nested like the objects, not just the objects alone.
  EXPECT_EQ(child->HWindow->parentWidget(), parent->HWindow);
  // Takes the child along, so deleting the child as well would be a double delete.
  delete parent;
  EXPECT_TRUE(seen_.destroyed);
  EXPECT_TRUE(parent_seen.destroyed);
}

TEST_F(DialogTest, MenuCommandsReachTheResponseTable) {
  auto* form = new TForm(nullptr, &transfer_, &seen_, 300);
  // The template has no edit or radio buttons: the data controls cannot find theirs.
  EXPECT_FALSE(form->Create());
  // A failed Create leaves the object with its caller.
  delete form;

  struct TMenuDialog : TDialog {
    explicit TMenuDialog(Seen* seen) : TDialog(nullptr, 300) {
      // A handler may also be a callable given to RespondTo, added here instead of a table.
      RespondTo(menu(kMenuHello), [seen](TMessage& m) { seen->messages.push_back(m); });
    }
  };
  auto* dialog = new TMenuDialog(&seen_);
  ASSERT_TRUE(dialog->Create());
  EXPECT_TRUE(dialog->HWindow->isVisible());
  auto* bar = dialog->HWindow->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  QMenu* file = bar->actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->title(), "&File");
  ASSERT_EQ(file->actions().size(), 3);
  // The second entry of kMenu, the one without text.
  EXPECT_TRUE(file->actions()[1]->isSeparator());
  // Triggers the action directly, so the menu need not be opened.
  file->actions()[0]->trigger();
  ASSERT_EQ(seen_.messages.size(), 1u);
  EXPECT_EQ(seen_.messages[0].kind, MessageKind::kMenu);
  EXPECT_EQ(seen_.messages[0].id, kMenuHello);
  // Controls sit below the menu bar.
  EXPECT_GE(GetDlgItem(dialog->HWindow, IDOK)->y(), bar->height());
  delete dialog;
}

TEST_F(DialogTest, DisablingAWindowLeavesItsDialogsUsable) {
  Seen parent_seen;
  auto* parent = new TForm(nullptr, &transfer_, &parent_seen);
  ASSERT_TRUE(parent->Create());
  FormTransfer child_transfer{};
  auto* child = new TForm(parent, &child_transfer, &seen_);
  ASSERT_TRUE(child->Create());
  // EnableWindow tells whether the window was disabled before: false here, true when it is enabled
  // again below.
  EXPECT_FALSE(EnableWindow(parent->HWindow, false));
  EXPECT_FALSE(IsWindowEnabled(parent->HWindow));
  // Qt would pass the disabled state on to child widgets, but a dialog is a window of its own and
  // keeps its state.
  EXPECT_TRUE(IsWindowEnabled(child->HWindow));
  QTest::mouseClick(static_cast<QPushButton*>(item(parent, kPress)), Qt::LeftButton);
  QTest::mouseClick(static_cast<QPushButton*>(item(child, kPress)), Qt::LeftButton);
  EXPECT_TRUE(parent_seen.messages.empty());
  EXPECT_EQ(seen_.messages.size(), 1u);
  // A dialog made while its owner is disabled takes input too.
  Seen later_seen;
  FormTransfer later_transfer{};
  auto* later = new TForm(parent, &later_transfer, &later_seen);
  ASSERT_TRUE(later->Create());
  // Holds because make_window sets the enabled state explicitly from the template's style.
  EXPECT_TRUE(IsWindowEnabled(later->HWindow));
  // Nor does a disabled window close.
  parent->HWindow->close();
  // The close event is ignored and no cancel command is sent, so the object lives on.
  EXPECT_FALSE(parent_seen.destroyed);
  EXPECT_TRUE(EnableWindow(parent->HWindow, true));
  EXPECT_TRUE(IsWindowEnabled(item(parent, kPress)));
  // Deletes both child dialogs too.
  delete parent;
}

// As on Windows, a modal dialog disables its owner only: another dialog of the owner (the
// progress dialog of a batch) can still be used while it is open.
TEST_F(DialogTest, AModalDialogLeavesTheOwnersOtherDialogsUsable) {
  Seen owner_seen, other_seen;
  auto* owner = new TForm(nullptr, &transfer_, &owner_seen);
  ASSERT_TRUE(owner->Create());
  FormTransfer other_transfer{}, modal_transfer{};
  auto* other = new TForm(owner, &other_transfer, &other_seen);
  ASSERT_TRUE(other->Create());
  // Starts as true, so the false expected below can only come from the answer having run.
  bool owner_enabled = true;
  int result = exec_answered(new TForm(owner, &modal_transfer, &seen_), [&](QWidget* dialog) {
    owner_enabled = IsWindowEnabled(owner->HWindow);
    // Both clicks happen while the modal dialog is open; only the one on the other dialog may be
    // recorded.
    QTest::mouseClick(static_cast<QPushButton*>(item(other, kPress)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QPushButton*>(item(owner, kPress)), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(owner_enabled);
  // The owner is enabled again once the modal dialog has ended.
  EXPECT_TRUE(IsWindowEnabled(owner->HWindow));
  EXPECT_EQ(other_seen.messages.size(), 1u);
  EXPECT_TRUE(owner_seen.messages.empty());
  delete owner;
}

TEST_F(DialogTest, AMissingTemplateMakesNoWindow) {
  auto* form = new TForm(nullptr, &transfer_, &seen_, "nowhere");
  EXPECT_FALSE(form->Create());
  EXPECT_EQ(form->HWindow, nullptr);
  // The failed Create left no window behind, so Execute tries afresh; -1 tells this apart from a
  // cancelled dialog.
  EXPECT_EQ(form->Execute(), -1);
  delete form;
}

}  // namespace

namespace {

// Adds an active window and real key delivery to the fixture, since focus and shortcuts depend on
// both. The form lives from SetUp to TearDown, so the tests must not close it.
class KeyboardTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    form_ = new TForm(nullptr, &transfer_, &seen_);
    // The form's own table has no entry for the edit losing the focus, so one is added here.
    form_->RespondTo(notify(kName, EN_KILLFOCUS), [this](TMessage& m) { seen_.messages.push_back(m); });
    ASSERT_TRUE(form_->Create());
    window_ = form_->HWindow;
    // The template isn't WS_VISIBLE, so Create has not shown the window.
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  }
  void TearDown() override {
    // Goes first, while the resources are still set.
    delete form_;
    DialogTest::TearDown();
  }
  // Keys go through the window, as the desktop delivers them, so shortcuts take part.
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window_->windowHandle(), k, modifiers);
  }
  // The template number of the focused control, read from the property that the dialog widget
  // gives each control; 0 when nothing has the focus.
  int focused() const {
    return window_->focusWidget() ? window_->focusWidget()->property("control_id").toInt() : 0;
  }

  TForm* form_ = nullptr;
  QWidget* window_ = nullptr;
};

TEST_F(KeyboardTest, TabAndShiftTabGoThroughTheTabStopsInTemplateOrder) {
  SetFocus(GetDlgItem(window_, kName));
  EXPECT_EQ(focused(), kName);
  // Every tab stop of the template is one, each radio button of a group too.
  std::vector<int> stops;
  // Five steps from the edit end at OK; Cancel, the last tab stop, is not reached.
  for (int i = 0; i < 5; ++i) {
    key(Qt::Key_Tab);
    stops.push_back(focused());
  }
  EXPECT_EQ(stops, (std::vector<int>{kFirst, kSecond, kList, kPress, IDOK}));
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), kPress);
  // Leaving the edit told the dialog.
  ASSERT_FALSE(seen_.messages.empty());
  // The first Tab took the focus from the edit, so this notice comes before anything else.
  EXPECT_EQ(seen_.messages[0].id, kName);
  EXPECT_EQ(seen_.messages[0].code, EN_KILLFOCUS);
}

TEST_F(KeyboardTest, TheArrowKeysMoveThroughARadioGroupAndCheck) {
  SetFocus(GetDlgItem(window_, kFirst));
  // Moving the focus with an arrow also checks the button reached.
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), kSecond);
  EXPECT_EQ(IsDlgButtonChecked(window_, kSecond), BF_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, kFirst), BF_UNCHECKED);
  key(Qt::Key_Down);  // round to the first again
  EXPECT_EQ(focused(), kFirst);
  EXPECT_EQ(IsDlgButtonChecked(window_, kFirst), BF_CHECKED);
}

TEST_F(KeyboardTest, MnemonicsPressButtonsAndLeadLabelsToTheirControl) {
  SetFocus(GetDlgItem(window_, kList));
  // The label "&Name:" cannot take the focus itself and hands it to the edit after it.
  key(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(focused(), kName);
  key(Qt::Key_P, Qt::AltModifier);
  // The press may arrive after the key call has returned, so the test waits for its message.
  ASSERT_TRUE(run_until([&] {
    for (const TMessage& m : seen_.messages)
      if (m.id == kPress) return true;
    return false;
  }));
}

}  // namespace

namespace {

// An open menu is a top-level widget of its own, not found among the dialog's children; null when
// none is open.
QMenu* open_popup() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = dynamic_cast<QMenu*>(w); menu && menu->isVisible()) return menu;
  return nullptr;
}

TEST_F(DialogTest, F10AndAMenusAltKeyOpenTheMenuBeforeALabelOfTheSameLetter) {
  // The menu "&File" and the label "&Files:" both claim Alt+F here, and the label's next control
  // is the list.
  auto* dialog = new TDialog(nullptr, 301);
  ASSERT_TRUE(dialog->Create());
  QWidget* window = dialog->HWindow;
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* ok = GetDlgItem(window, IDOK);
  // Starting away from the list means that focus on it later could only come from the label.
  SetFocus(ok);
  for (auto [key, modifiers] : {std::pair{Qt::Key_F10, Qt::NoModifier}, std::pair{Qt::Key_F, Qt::AltModifier}}) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
    ASSERT_TRUE(run_until([] { return open_popup() != nullptr; })) << key;
    EXPECT_EQ(open_popup()->title(), "&File");
    // Closed before the next round, which would otherwise find this menu and pass without its key.
    open_popup()->close();
    ASSERT_TRUE(run_until([] { return open_popup() == nullptr; }));
    EXPECT_NE(window->focusWidget(), GetDlgItem(window, kList)) << "the label took the key";
  }
  delete dialog;
}

TEST_F(DialogTest, APasteThatIsTooLongKeepsWhatFits) {
  exec_answered(new TForm(nullptr, &transfer_, &seen_), [](QWidget* dialog) {
    auto* name = static_cast<QLineEdit*>(GetDlgItem(dialog, kName));
    name->setText("ab");
    name->setCursorPosition(1);
    // "ab" uses 2 of the 5 bytes, so 3 of the 9 characters fit. They go in at the cursor, and the
    // "b" behind it is kept.
    name->insert("123456789");
    EXPECT_EQ(name->text(), "a123b");
    // Typing into a full edit changes nothing.
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_X);
    EXPECT_EQ(name->text(), "a123b");
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_STREQ(transfer_.name, "a123b");
}

}  // namespace
