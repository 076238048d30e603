/*
 * Runs application objects on dialogs built from resource tables in memory, and checks how the
 * message loop ends, what Status becomes and when windows are deleted. Each test makes a TTestApp,
 * whose maker function supplies the main window that InitMainWindow sets. Run and ExecDialog do
 * not return before their loops end, so keys, clicks and timers are set up beforehand, to act once
 * a window shows. The dialogs note what happens in the fixture's Events, which outlives them, and
 * message boxes go to a recorder.
 */
#include "platform/windows/application.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPushButton>
#include <QtTest/QTest>

#include "platform/dialogs/message_box.h"
#include "platform/windows/dialog.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/program_icon.h"
#include "platform/windows/qt_testing.h"
#include "platform/windows/user.h"

namespace {

using namespace win;
using windows_testing::flush_deleted;
using windows_testing::shown;
using windows_testing::when_shown;

enum : int { kBoom = 20, kTickTimer = 1 };

const MenuTemplate kCommands = {{"&File", 0, {{"E&xit", CM_EXIT}}}};

const DialogTemplate kMain = {
    .caption = "Main",
    .x = 2,
    .y = 25,
    .cx = 120,
    .cy = 60,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
    .menu = "commands",
    .class_name = "Tester",
    .controls = {{ControlKind::kDefPushButton, IDOK, "Run", 5, 5, 40, 14, WS_TABSTOP}},
};

const DialogTemplate kInner = {
    .caption = "Inner",
    .cx = 80,
    .cy = 40,
    .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME,
    .controls = {{ControlKind::kPushButton, kBoom, "Boom", 5, 5, 40, 14, WS_TABSTOP}},
};

// The names differ in case from those asked for ("MAIN" and "main", "tester" and "TESTER"), so
// these tests also need a lookup that ignores case.
const ResourceTable kResources = {
    .dialogs = {{"MAIN", &kMain}, {"inner", &kInner}},
    .menus = {{"COMMANDS", &kCommands}},
    .icons = {{"tester", scissors_icon}},
};

// Stands in for the program's fatal error.
struct Boom {};

struct Events {
  int class_records = 0;
  bool main_destroyed = false;
  bool after_dialog = false;
  bool icon_shown = false;
};

class TInner : public TDialog {
 public:
  explicit TInner(TWindowsObject* parent) : TDialog(parent, "inner") {
    // Thrown inside the dialog's own modal loop. Boom is not a std::exception, so no text of it is
    // printed.
    RespondTo(command(kBoom), [](TMessage&) { throw Boom{}; });
  }
};

class TMain : public TDialog {
 public:
  TMain(Events* events, ResourceId resource = "main") : TDialog(nullptr, resource), events_(events) {
    EnableKBHandler();
    RespondTo(timer(kTickTimer), &TMain::tick);
  }
  // The flag is how a test sees that the object was deleted; the global pointer is cleared so that
  // it does not outlive the window.
  ~TMain() override {
    events_->main_destroyed = true;
    platform::main_window = nullptr;
  }
  const char* GetClassName() override { return "tester"; }
  // The base fills in the record first and the icon is then replaced. The count tells how often
  // the class was asked for its record.
  void GetWindowClass(WNDCLASS& record) override {
    TDialog::GetWindowClass(record);
    record.hIcon = LoadIcon(GetApplication()->hInstance, "TESTER");
    ++events_->class_records;
  }

 private:
  void tick() {
    // The timer must stop before ExecDialog, which runs a loop of its own: a further tick there
    // would open a second dialog.
    KillTimer(HWindow, kTickTimer);
    GetApplication()->ExecDialog(new TInner(this));
    // Reached only when ExecDialog returns; a failure rethrown by it skips this line.
    events_->after_dialog = true;
  }
  Events* events_;
};

class TTestApp : public TApplication {
 public:
  TTestApp(Events* events, std::function<TMain*(Events*)> make)
      : TApplication("Tester", kThisInstance, nullptr, "", SW_SHOWNORMAL),
        events_(events),
        make_(std::move(make)) {}
  void InitMainWindow() override {
    // When the maker throws, the assignment does not happen and MainWindow stays null.
    MainWindow = make_(events_);
    platform::main_window = MainWindow;
  }

 private:
  Events* events_;
  std::function<TMain*(Events*)> make_;
};

TMain* plain_main(Events* events) { return new TMain(events); }

class ApplicationTest : public testing::Test {
 protected:
  void SetUp() override { set_resources(&kResources); }
  void TearDown() override {
    // Windows still waiting for deletion go while the resource table is set.
    flush_deleted();
    set_resources(nullptr);
  }
  // Declared before the seam that points to it, so it is destroyed after the seam.
  platform::RecordingMessageBoxes boxes_;
  platform::ScopedMessageBoxSeam seam_{&boxes_};
  Events events_;
};

TEST_F(ApplicationTest, EscapeInTheMainWindowEndsTheLoopWithStatus0) {
  TTestApp app(&events_, plain_main);
  when_shown([this] {
    DialogWidget* main = shown<DialogWidget>();
    ASSERT_NE(main, nullptr);
    // Read now, because the window no longer exists when Run returns.
    events_.icon_shown = !main->windowIcon().isNull();
    QTest::keyClick(main, Qt::Key_Escape);
  });
  app.Run();
  EXPECT_EQ(app.Status, 0);
  EXPECT_TRUE(events_.main_destroyed);
  // A null pointer here keeps the application's destructor from deleting the window again.
  EXPECT_EQ(app.MainWindow, nullptr);
  EXPECT_TRUE(events_.icon_shown);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ApplicationTest, TheExitCommandEndsTheLoop) {
  TTestApp app(&events_, plain_main);
  when_shown([] {
    // The first entry of the first menu is the one with CM_EXIT.
    QMenu* file = shown<DialogWidget>()->findChild<QMenuBar*>()->actions()[0]->menu();
    file->actions()[0]->trigger();
  });
  app.Run();
  EXPECT_EQ(app.Status, 0);
  EXPECT_TRUE(events_.main_destroyed);
}

TEST_F(ApplicationTest, AFailureInANestedDialogEndsItsOpenerAndTheLoopWithStatus1) {
  TTestApp app(&events_, plain_main);
  // Put off until the window shows, because HWindow does not exist before Run has made it.
  when_shown([&app] { SetTimer(app.MainWindow->HWindow, kTickTimer, 1); });
  // Once the tick's dialog shows, its button fails.
  QTimer poll;
  // Finds the dialog by its title, as the main window is a top-level widget too, and stops itself
  // before the click so that the button is pressed once.
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Inner") {
        poll.stop();
        QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
      }
    }
  });
  poll.start(1);
  app.Run();
  // The button's exception ends the inner loop, ExecDialog throws it again in tick, that ends the
  // outer loop, and Run takes it and sets Status.
  EXPECT_EQ(app.Status, 1);
  EXPECT_FALSE(events_.after_dialog);
  // The main window is still there: the application deletes it.
  EXPECT_NE(app.MainWindow, nullptr);
  EXPECT_FALSE(events_.main_destroyed);
}

TEST_F(ApplicationTest, AFailureWhileTheMainWindowIsMadeEndsWithStatus1) {
  // Thrown before the loop starts, so it is Run's own handler that catches it.
  TTestApp app(&events_, [](Events*) -> TMain* { throw Boom{}; });
  app.Run();
  EXPECT_EQ(app.Status, 1);
  EXPECT_EQ(app.MainWindow, nullptr);
}

TEST_F(ApplicationTest, AMainWindowThatCannotBeMadeIsToldInTheApplicationsBox) {
  // No resource is called "missing", so Create fails; MakeWindow then shows the box and deletes
  // the window.
  TTestApp app(&events_, [](Events* events) { return new TMain(events, "missing"); });
  app.Run();
  EXPECT_EQ(app.Status, 1);
  EXPECT_TRUE(events_.main_destroyed);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Tester");
  EXPECT_EQ(boxes_.boxes()[0].owner, nullptr);
}

TEST_F(ApplicationTest, AWindowClassIsRegisteredOnceForAllItsWindows) {
  TTestApp app(&events_, plain_main);
  auto* first = new TMain(&events_);
  auto* second = new TMain(&events_);
  ASSERT_TRUE(app.MakeWindow(first));
  ASSERT_TRUE(app.MakeWindow(second));
  EXPECT_LE(events_.class_records, 1);  // none when an earlier test registered it
  // The second window has the icon although its class was not asked for a record again.
  EXPECT_FALSE(second->HWindow->windowIcon().isNull());
  // Neither window is the application's MainWindow, so the test has to delete them itself.
  delete first;
  delete second;
}

TEST_F(ApplicationTest, ExecDialogDeletesTheDialogAndTellsOfOneThatCannotBeMade) {
  TTestApp app(&events_, plain_main);
  when_shown([] { QTest::keyClick(shown<DialogWidget>(), Qt::Key_Escape); });
  EXPECT_EQ(app.ExecDialog(new TInner(nullptr)), IDCANCEL);
  // A TMain is used because its destructor sets the flag checked next.
  EXPECT_EQ(app.ExecDialog(new TMain(&events_, "missing")), -1);
  EXPECT_TRUE(events_.main_destroyed);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Tester");
}

}  // namespace
