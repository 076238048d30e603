// The desktop program in a fresh prefix on the offscreen desktop: its settings file, logs and
// script, the application with its main window, and the helpers that click, type and tick
// as a user and the timer do. Compiled in UTF-8 (it includes Qt's widgets): Japanese texts
// are written u8"" and compared through sjis().
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/split_engine.h"
#include "platform/windows/qt_testing.h"
#include "shell/main_dialog.h"
#include "shell/resources.h"
#include "shell/snipex_app.h"
#include "tests/testing/temp_prefix.h"

namespace shell_testing {

using windows_testing::sjis;

/// A UTF-8 literal as Qt shows it.
QString qt(const char8_t* utf8);

/// Answers the modal dialogs that a handler opens, one after the other: each action runs once
/// the dialog of its caption shows, with the dialog's window. A dialog that is waited for in
/// vain fails the test once kPatienceMs have passed, and the dialog shown last is cancelled,
/// so that the handler's modal loop ends.
class DialogAnswers {
 public:
  DialogAnswers();
  void add(const char8_t* caption, std::function<void(QWidget*)> action);
  bool all_answered() const { return pending_.empty(); }
  int answered() const { return answered_; }

 private:
  struct Pending {
    QString caption;
    std::function<void(QWidget*)> action;
  };
  void poll();
  void give_up();
  QTimer timer_;
  QElapsedTimer waited_;  // since the first of pending_ was waited for
  std::deque<Pending> pending_;
  int answered_ = 0;
};

// In a dialog's window: a click on a button, a state, typing into an edit, an edit's text.
void click_in(QWidget* dialog, int id);
bool checked_in(QWidget* dialog, int id);
void type_in(QWidget* dialog, int id, const std::string& ascii);
std::string text_in(QWidget* dialog, int id);

/// Host file times in local time.
void set_stamp(const std::string& host_path, int year, int month, int day, int hour, int min, int sec);

class ShellFixture : public testing::Test {
 protected:
  ShellFixture();
  ~ShellFixture() override;

  /// A line "KEY=VALUE" of the settings file written by open_main (replacing the default).
  void setting(const std::string& key, const std::string& value);
  void write_settings_file();
  std::string ini_path() const { return prefix.host("WINDOWS/snipex.ini"); }
  /// C:\LOGS\<name> with CR LF line ends, dated 1993-05-25 plus `day_offset` days.
  void log(const std::string& name, const std::string& text, int day_offset = 0);
  /// C:\SCR\T.SCR with CR LF line ends.
  void script(const std::string& text);
  std::string logs(const std::string& name) const { return prefix.read(prefix.host("LOGS/" + name)); }
  bool logs_exist(const std::string& name) const { return prefix.exists(prefix.host("LOGS/" + name)); }
  std::string out(const std::string& name) const { return prefix.read(prefix.host("OUT/" + name)); }
  bool out_exists(const std::string& name) const { return prefix.exists(prefix.host("OUT/" + name)); }
  /// Names in C:\LOGS, sorted, joined by spaces.
  std::string log_dir() const;

  /// Writes the settings and makes and shows the main window, as the application's Run
  /// does before its loop; the test then is the loop.
  void open_main();
  TMainDialog& main() { return *static_cast<TMainDialog*>(app->MainWindow); }
  QWidget* window() { return main().HWindow; }
  QWidget* control(int id);
  QListWidget* file_list();

  std::vector<std::string> listed();
  std::string dir_text();
  std::string pattern_text();
  std::string count_text();

  void click(int id);
  /// A click on the file list's entry `name`, which toggles it.
  void select(const std::string& name);
  void type_pattern(const std::string& ascii);
  /// A key through the main window, as the desktop delivers it.
  void key(Qt::Key k);
  /// Picks the menu item with this text (UTF-8), as a click on it does.
  void pick_menu(const char8_t* item);
  /// One timer message of the main window.
  void tick();
  /// Ticks until the batch has ended; false, with a failure, when it still runs after
  /// kMostTicks ticks.
  [[nodiscard]] bool tick_until_batch_ends();
  bool batch_running() { return app && app->MainWindow && !window()->isEnabled(); }
  /// Lets the batch timer tick until the batch has ended.
  bool run_batch();
  /// The progress dialog's window while one is open.
  QWidget* progress_window();

  testing_support::TempPrefix prefix;
  Settings settings;
  std::unique_ptr<SplitEngine> engine;
  std::unique_ptr<TSnipexApp> app;

 private:
  std::vector<std::string> ini_;
};

}  // namespace shell_testing
