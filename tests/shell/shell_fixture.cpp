/*
 * Sets up a scratch DOS prefix with logs, a script and settings, and drives the program's real
 * main window with mouse clicks, key presses and menu actions. A test first shapes the files and
 * the settings lines, then calls open_main(), which writes the settings file and opens the window;
 * the helpers that find a control by its id work only after that. Modal dialogs block the code
 * that opens them, so their answers are queued beforehand and carried out from a timer. A batch
 * can be stepped by hand with timer messages or left to the program's own timer in the event loop.
 */
#include "tests/shell/shell_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QtTest/QTest>

#include <ctime>
#include <filesystem>
#include <set>

#include "platform/cp932/cp932.h"
#include "platform/dialogs/progress.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/failure.h"
#include "platform/windows/list_box.h"
#include "platform/windows/user.h"
#include "tests/engine/split_fixture.h"

namespace shell_testing {
namespace {

constexpr int kPatienceMs = 60000;  // bounds for a test that went wrong, not measurements
constexpr int kMostTicks = 100000;

}  // namespace

QString qt(const char8_t* utf8) { return QString::fromUtf8(reinterpret_cast<const char*>(utf8)); }

// The timer keeps firing in the loop of a modal dialog, while the test's own code is held up. That
// is the only way in once the dialog is open.
DialogAnswers::DialogAnswers() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(2);
}

void DialogAnswers::add(const char8_t* caption, std::function<void(QWidget*)> action) {
  // The patience clock starts only with the first entry of an empty queue, so adding more entries
  // does not extend the wait for the one in front.
  if (pending_.empty()) waited_.start();
  pending_.push_back({qt(caption), std::move(action)});
}

// Looks only for the first entry of the queue, so dialogs have to appear in the order in which
// they were added. Each call answers one dialog at most.
void DialogAnswers::poll() {
  if (pending_.empty()) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<win::DialogWidget*>(w);
    if (!dialog || !dialog->isVisible() || dialog->windowTitle() != pending_.front().caption) continue;
    // The entry leaves the queue before its action runs. An action can open a loop in which this
    // timer fires again, and the same answer would then be given twice.
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    ++answered_;
    waited_.start();
    next.action(dialog);
    // The action may have closed windows, so the list of widgets is not walked any further.
    return;
  }
  if (waited_.elapsed() > kPatienceMs) give_up();
}

// Turns a dialog that does not come into a failed test instead of a hanging one: cancelling
// whatever dialog is shown lets the blocked call return. The caption goes into the message before
// the queue is cleared.
void DialogAnswers::give_up() {
  ADD_FAILURE() << "waited " << kPatienceMs / 1000 << " s for the dialog " << pending_.front().caption.toStdString()
                << ", then cancelled the dialog shown";
  pending_.clear();
  if (auto* shown = windows_testing::shown<win::DialogWidget>()) shown->reject();
}

void click_in(QWidget* dialog, int id) {
  auto* button = dynamic_cast<QAbstractButton*>(win::GetDlgItem(dialog, id));
  ASSERT_NE(button, nullptr) << id;
  // A radio button takes clicks on its circle and its text only, at its left.
  QPoint at = dynamic_cast<QRadioButton*>(button) ? QPoint(button->height() / 2, button->height() / 2)
                                                  : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

bool checked_in(QWidget* dialog, int id) { return win::IsDlgButtonChecked(dialog, id) == win::BF_CHECKED; }

// Works as a user would, with keys, so limits of the edit apply: 1000000 typed into an edit of 5
// characters leaves 10000. The old text is selected and deleted first, which also makes an empty
// string clear the edit.
void type_in(QWidget* dialog, int id, const std::string& ascii) {
  auto* edit = dynamic_cast<QLineEdit*>(win::GetDlgItem(dialog, id));
  ASSERT_NE(edit, nullptr) << id;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromStdString(ascii));
}

// The text comes back in the program's own encoding, so Japanese text has to be compared with
// sjis().
std::string text_in(QWidget* dialog, int id) {
  char text[256] = {};
  win::GetDlgItemText(dialog, id, text);
  return text;
}

void set_stamp(const std::string& host_path, int year, int month, int day, int hour, int min, int sec) {
  testing_support::set_host_mtime(host_path, year, month, day, hour, min, sec);
}

ShellFixture::ShellFixture() {
  prefix.make_dir(prefix.host("LOGS"));
  prefix.make_dir(prefix.host("OUT"));
  ini_ = {"LogDisp=1",    "OutDir=C:\\OUT\\", "Script=C:\\SCR\\T.SCR", "Editor=C:\\BIN\\EDITOR",
          "Browser=C:\\BIN\\BROWSER", "Interval=30000", "Unit=50",  "LogPath=c:\\logs\\*.log",
          "Sort=0"};
  // The default script has to exist, because the settings dialog refuses a missing one.
  script("\n");
  engine = std::make_unique<SplitEngine>(settings);
}

// The application goes first, with its windows that are deleted later, because it was given a
// reference to the engine, which therefore goes last. In between, state shared by the whole
// process is put back, so that one test does not affect the next.
ShellFixture::~ShellFixture() {
  app.reset();
  windows_testing::flush_deleted();
  win::set_timer_capacity(16);
  win::detail::take_failure();
  platform::progress_dialog = nullptr;
  engine.reset();
}

void ShellFixture::setting(const std::string& key, const std::string& value) {
  for (std::string& line : ini_) {
    // The equals sign is part of the comparison, so a key does not match a longer one that begins
    // with it. A match is replaced in its place, so Unit=50 becomes Unit=1 and the order of the
    // file is kept; an unknown key is added at the end.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    line = key + "=" + value;
    return;
  }
  ini_.push_back(key + "=" + value);
}

void ShellFixture::write_settings_file() {
  std::string text = "[Snipex]\r\n";
  for (const std::string& line : ini_) text += line + "\r\n";
  prefix.write(ini_path(), text);
}

void ShellFixture::log(const std::string& name, const std::string& text, int day_offset) {
  std::string host = prefix.host("LOGS/" + name);
  prefix.write(host, testing_support::to_crlf(text));
  // All logs get the same time, 21:00, so only the day sets them apart: an offset of -24 is 1 May,
  // 0 is 25 May and 1 is 26 May.
  set_stamp(host, 1993, 5, 25 + day_offset, 21, 0, 0);
}

void ShellFixture::script(const std::string& text) { prefix.write(prefix.host("SCR/T.SCR"), testing_support::to_crlf(text)); }

std::string ShellFixture::log_dir() const {
  // A directory is read in no fixed order, so the names are sorted to give a text that can be
  // compared, such as "A.LOG B.LOG".
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(prefix.host("LOGS")))
    names.insert(entry.path().filename().string());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// Goes as far as showing the window but does not enter the program's message loop, so the test
// gets control back. A failed ASSERT leaves only this method, not the test that called it.
void ShellFixture::open_main() {
  write_settings_file();
  app = std::make_unique<TSnipexApp>("Snipex", win::kThisInstance, nullptr, "", win::SW_SHOWNORMAL, *engine);
  app->InitMainWindow();
  ASSERT_NE(app->MakeWindow(app->MainWindow), nullptr);
  app->MainWindow->Show(win::SW_SHOWNORMAL);
  window()->activateWindow();
  // Focus and key presses need an active window, and becoming active takes a while after the
  // request.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
}

QWidget* ShellFixture::control(int id) { return win::GetDlgItem(window(), id); }

QListWidget* ShellFixture::file_list() { return static_cast<QListWidget*>(control(kFileList)); }

std::vector<std::string> ShellFixture::listed() {
  std::vector<std::string> names;
  for (int i = 0; i < win::ListBox_GetCount(control(kFileList)); ++i) {
    // Room for an 8.3 name: 12 characters and the closing zero.
    char name[16];
    win::ListBox_GetText(control(kFileList), i, name);
    names.push_back(name);
  }
  return names;
}

std::string ShellFixture::dir_text() { return text_in(window(), kDirText); }
std::string ShellFixture::pattern_text() { return text_in(window(), kPatternEdit); }
std::string ShellFixture::count_text() { return text_in(window(), kCountText); }

void ShellFixture::click(int id) { click_in(window(), id); }

// Clicks the entry, so it toggles: a name already selected is taken out of the selection.
void ShellFixture::select(const std::string& name) {
  QListWidget* list = file_list();
  QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name;
  // The click goes to a position in the visible part of the list, so an entry further down has to
  // be scrolled into view first.
  list->scrollToItem(found[0]);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

void ShellFixture::type_pattern(const std::string& ascii) { type_in(window(), kPatternEdit, ascii); }

// Sent to the window, not to a control, so the key reaches whatever has the focus, and Tab, Enter
// and Escape work as they do for a user.
void ShellFixture::key(Qt::Key k) { QTest::keyClick(window()->windowHandle(), k); }

void ShellFixture::pick_menu(const char8_t* item) {
  QMenuBar* bar = window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  for (QAction* popup : bar->actions()) {
    if (!popup->menu()) continue;
    for (QAction* action : popup->menu()->actions()) {
      if (action->text() != qt(item)) continue;
      // If the item opens a modal dialog, this call returns only when that is closed, so its
      // answers have to be queued before. Menus inside a popup are not searched.
      action->trigger();
      return;
    }
  }
  ADD_FAILURE() << "no menu item " << reinterpret_cast<const char*>(item);
}

// Hands the timer message straight to the main window, so a test can advance a batch without
// waiting for the interval.
void ShellFixture::tick() {
  win::detail::deliver(app->MainWindow, win::TMessage{win::MessageKind::kTimer, TMainDialog::kBatchTimer, 0, nullptr});
}

// Returns at once when no batch is running. The limit on the ticks makes a batch that does not end
// fail the test instead of hanging it.
bool ShellFixture::tick_until_batch_ends() {
  for (int ticks = 0; batch_running(); ++ticks) {
    if (ticks == kMostTicks) {
      ADD_FAILURE() << "the batch still ran after " << kMostTicks << " ticks";
      return false;
    }
    tick();
  }
  return true;
}

// Unlike tick(), this leaves the batch to the program's own timer, so the Interval setting decides
// how long it takes.
bool ShellFixture::run_batch() {
  return windows_testing::run_until([this] { return !batch_running(); });
}

QWidget* ShellFixture::progress_window() {
  // The pointer is kept as a dialog interface, so the window is reached by a cast across to the
  // other base class. With no dialog the cast gives null, and so does this method.
  auto* dialog = dynamic_cast<win::TWindowsObject*>(platform::progress_dialog);
  return dialog ? dialog->HWindow : nullptr;
}

}  // namespace shell_testing
