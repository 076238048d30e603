// The desktop program as a user meets it: the real snipex under Xvfb with a window manager,
// driven by pointer and key events that go through the X server. Every control that takes
// input is clicked at its centre and must answer; a batch is stopped with the mouse through
// the abort dialog; the abort button is pressed while the backup question is open. The
// program reports where its windows and controls are (SNIPEX_WINDOW_REPORT); every wait is
// a poll of that report with a deadline, after which the program is killed. A key goes to the
// window that has the focus, which the window manager gives back some time after a dialog
// closes: every key waits until its window is the active one. The helpers say whether they
// got through, and a test ends at the first that did not.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <X11/keysym.h>

#include <filesystem>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/desktop/window_report.h"
#include "tests/desktop/x_session.h"
#include "tests/testing/temp_prefix.h"
#include "tests/testing/tree_listing.h"

namespace {

using desktop_testing::Control;
using desktop_testing::Point;
using desktop_testing::Rect;
using desktop_testing::Report;
using desktop_testing::Window;

using desktop_testing::kPatienceMs;
constexpr int kPollMs = 20;

// Numbers and texts of the program's templates.
enum : int {
  kOk = 1, kCancel = 2, kAbortButton = 300, kAfterLog = 301, kImmediately = 302, kSelectAll = 303,
  kDeselectAll = 305, kDirectoryList = 307, kFileList = 309, kStatusText = 327, kPattern = 319,
  kByDate = 322, kByName = 323, kKeepLog = 313, kBackupLog = 314, kReplaceLog = 315, kAccountText = 328,
  kDirText = 320,
};
const std::string kMain = "Snipex";
const std::string kProgress = "Snipex実行状況";
const std::string kAbort = "中断";
const std::string kSettings = "設定";
const std::string kBackupCaption = "Snipex実行";

using desktop_testing::now_ms;

// Sessions of a made-up service: each opens one of 30 outputs, which the open outputs' cache
// keeps between them, and writes a few lines to it.
std::string sessions(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "FILE F" + std::to_string(i % 30) + ".TXT\r\n";
    for (int j = 0; j < 8; ++j) text += "message " + std::to_string(i) + " line " + std::to_string(j) + "\r\n";
  }
  return text;
}
constexpr char kSessionsScript[] = "FILE *\t//OPEN $0\r\n";

// The line number that the progress dialog shows, 0 before it shows one.
long long progress_line(const Report& r) {
  const Window* w = r.window("Snipex実行状況");
  if (!w) return 0;
  for (const Control& c : w->controls)
    if (c.id == 311) return std::atoll(c.text.c_str());
  return 0;
}

// The exit status of `pid` once it has ended; -1, with the reason, when it had not by the
// deadline (it is killed then).
int exit_status_by_deadline(pid_t pid, const std::string& what) {
  long long deadline = now_ms() + kPatienceMs;
  int status = -1;
  while ((status = desktop_testing::exit_status_if_ended(pid)) < 0 && now_ms() < deadline)
    desktop_testing::pause_ms(kPollMs);
  if (status >= 0) return status;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ADD_FAILURE() << "waited " << kPatienceMs / 1000 << " s for " << what << ", then killed it";
  return -1;
}

std::string lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class PointerTest : public testing::Test {
 protected:
  explicit PointerTest(const std::string& screen = "1280x1024") : x_(screen) {}

  void SetUp() override {
    ASSERT_EQ(x_.error(), "");
    for (const char* dir : {"LOGS", "OUT", "SCR"}) prefix_.make_dir(prefix_.host(dir));
    prefix_.write(prefix_.host("SCR/T.SCR"), "\r\n");
    report_path_ = prefix_.root() + "/windows.report";
  }
  void TearDown() override { desktop_testing::stop_program(program_); }

  void log(const std::string& name, const std::string& text) { prefix_.write(prefix_.host("LOGS/" + name), text); }
  std::string logs(const std::string& name) { return prefix_.read(prefix_.host("LOGS/" + name)); }

  // The settings file of the tests, with `out_dir` for OutDir.
  void write_settings(int interval, int unit, const std::string& out_dir = "C:\\OUT\\",
                      const std::string& program = "Z:\\bin\\true") {
    prefix_.write(prefix_.root() + "/drive_c/windows/snipex.ini",
                  "[Snipex]\r\nLogDisp=1\r\nOutDir=" + out_dir + "\r\nScript=C:\\SCR\\T.SCR\r\nEditor=" + program + "\r\n"
                  "Browser=" + program + "\r\nInterval=" + std::to_string(interval) + "\r\nUnit=" + std::to_string(unit) +
                  "\r\nLogPath=c:\\logs\\*.log\r\nSort=1\r\n");
  }
  [[nodiscard]] bool start(int interval, int unit) {
    write_settings(interval, unit);
    return start_program() && wait_for_main_window();
  }
  // The program on the settings file as it is, with `environment` added to the tests' own.
  [[nodiscard]] bool start_program(const std::vector<std::string>& environment = {}) {
    std::vector<std::string> env = {"DISPLAY=" + x_.display_name(), "SNIPEX_PREFIX=" + prefix_.root(),
                                    "SNIPEX_WINDOW_REPORT=" + report_path_, "QT_QPA_PLATFORM=xcb",
                                    "XDG_RUNTIME_DIR=" + prefix_.root(),
                                    "LSAN_OPTIONS=suppressions=" SNIPEX_LEAK_SUPPRESSIONS};
    env.insert(env.end(), environment.begin(), environment.end());
    program_ = desktop_testing::spawn({SNIPEX_PROGRAM}, env);
    if (program_ <= 0) ADD_FAILURE() << "cannot start " << SNIPEX_PROGRAM;
    return program_ > 0;
  }
  [[nodiscard]] bool wait_for_main_window() {
    return wait_for("the main window listing the logs", [](const Report& r) {
      const Window* main = r.window(kMain);
      return main && main->active && main->control(kFileList) && !main->control(kFileList)->entries.empty();
    });
  }

  [[nodiscard]] bool wait_for(const std::string& what, const std::function<bool(const Report&)>& done) {
    std::string failure = desktop_testing::wait_for_report(program_, report_path_, report_, what, done);
    if (!failure.empty()) ADD_FAILURE() << failure;
    return failure.empty();
  }

  bool read_report_now() { return desktop_testing::read_report(report_path_, report_); }
  const Window& window(const std::string& title, const std::string& kind = "dialog") {
    const Window* w = report_.window(title, kind);
    static const Window none;
    EXPECT_NE(w, nullptr) << title;
    return w ? *w : none;
  }
  // A click at the centre of control `id` of `title`, or of its entry `entry`; false when the
  // report has no such control.
  [[nodiscard]] bool click(const std::string& title, int id, int entry = -1) {
    const Control* c = window(title).control(id);
    if (!c || entry >= static_cast<int>(c->entries.size())) {
      ADD_FAILURE() << title << " has no control " << id << (entry >= 0 ? " entry " + std::to_string(entry) : "");
      return false;
    }
    x_.click(entry < 0 ? c->place.centre() : c->entries[static_cast<size_t>(entry)].place.centre());
    return true;
  }
  // The key, with `modifiers` held, once `title` is the active window both for the window
  // manager and for the program: the X server gives a key to the window with the focus.
  [[nodiscard]] bool key_in(const std::string& title, unsigned long keysym,
                            const std::vector<unsigned long>& modifiers = {}) {
    if (!wait_for(title + " active for a key", [&](const Report& r) {
          const Window* w = r.window(title);
          return w && w->active && x_.active_window() == w->xid;
        }))
      return false;
    x_.key(keysym, modifiers);
    return true;
  }

  static bool state_is(const Report& r, const std::string& title, int id, int state) {
    const Window* w = r.window(title);
    const Control* c = w ? w->control(id) : nullptr;
    return c && c->state == state;
  }
  static bool focus_on(const Report& r, const std::string& title, int id) {
    const Window* w = r.window(title);
    const Control* c = w ? w->control(id) : nullptr;
    return c && c->focused;
  }
  // The text of the box `caption` (its static text), empty when no such box is shown.
  static std::string box_text(const Report& r, const std::string& caption) {
    const Window* w = r.window(caption, "box");
    if (w)
      for (const Control& c : w->controls)
        if (c.kind == "static") return c.text;
    return "";
  }
  // Types `text` (ASCII letters, digits, "\\", ":" and ".") with the keyboard into `title`.
  [[nodiscard]] bool type_in(const std::string& title, const std::string& text) {
    for (char c : text) {
      unsigned long keysym = c == '\\' ? XK_backslash : c == ':' ? XK_colon : c == '.' ? XK_period : static_cast<unsigned long>(c);
      std::vector<unsigned long> modifiers;
      if (c == ':' || (c >= 'A' && c <= 'Z')) modifiers.push_back(XK_Shift_L);
      if (c >= 'A' && c <= 'Z') keysym = static_cast<unsigned long>(c - 'A' + 'a');
      if (!key_in(title, keysym, modifiers)) return false;
    }
    return true;
  }
  // Replaces the text of edit `id` of `title` by typing: a click, Ctrl+A, the text.
  [[nodiscard]] bool retype(const std::string& title, int id, const std::string& text) {
    return click_edits(title, {id}) && key_in(title, XK_a, {XK_Control_L}) && type_in(title, text) &&
           wait_for(title + ": edit " + std::to_string(id) + " holds " + text, [&](const Report& r) {
             const Window* w = r.window(title);
             return w && w->control(id) && w->control(id)->text == text;
           });
  }
  // OK in the box `caption`, once it is settled.
  [[nodiscard]] bool answer_ok(const std::string& caption) {
    if (!wait_for("the box " + caption, [&](const Report& r) { return settled(r, caption, "box"); })) return false;
    const Control* ok = window(caption, "box").button("OK");
    if (!ok) return false;
    x_.click(ok->place.centre());
    return wait_for("the box " + caption + " closed", [&](const Report& r) { return !shown(r, caption, "box"); });
  }

  static bool shown(const Report& r, const std::string& title, const std::string& kind = "dialog") {
    return r.window(title, kind) != nullptr;
  }
  // Shown and given the focus by the window manager, which has placed it by then: its
  // controls are where the report says.
  static bool settled(const Report& r, const std::string& title, const std::string& kind = "dialog") {
    const Window* w = r.window(title, kind);
    return w && w->active;
  }

  // Clicks each radio button in turn and sees it checked and the others of `group` cleared.
  [[nodiscard]] bool click_radios(const std::string& title, const std::vector<int>& group, const std::vector<int>& order) {
    for (int id : order) {
      bool checked_alone = click(title, id) && wait_for(title + ": radio " + std::to_string(id) + " checked alone", [&](const Report& r) {
        for (int other : group)
          if (!state_is(r, title, other, other == id ? 1 : 0)) return false;
        return true;
      });
      if (!checked_alone) return false;
    }
    return true;
  }
  [[nodiscard]] bool click_edits(const std::string& title, const std::vector<int>& edits) {
    for (int id : edits) {
      bool focused = click(title, id) && wait_for(title + ": edit " + std::to_string(id) + " takes the focus",
                                                  [&](const Report& r) { return focus_on(r, title, id); });
      if (!focused) return false;
    }
    return true;
  }
  // The menu item `item` of the popup that Alt and `letter` open, clicked.
  [[nodiscard]] bool pick_menu(unsigned long letter, const std::string& item) {
    bool shown = key_in(kMain, letter, {XK_Alt_L}) && wait_for("the menu holding " + item, [&](const Report& r) {
      const Window* menu = r.of_kind("menu");
      return menu && menu->entry(item) && r.window(kMain)->active;
    });
    if (!shown) return false;
    x_.click(report_.of_kind("menu")->entry(item)->place.centre());
    return true;
  }

  // 中 断 again, and 終了 with 直ちに (as the abort dialog opens): the batch ends.
  [[nodiscard]] bool stop_at_once() {
    return click(kProgress, kAbortButton) &&
           wait_for("the abort dialog again", [](const Report& r) { return settled(r, kAbort); }) &&
           click(kAbort, kOk) && wait_for("the end of the batch", [](const Report& r) {
             return !shown(r, kProgress) && !shown(r, kAbort) && r.window(kMain)->enabled;
           });
  }

  // Escape in the main window ends the program.
  [[nodiscard]] bool end_program() {
    if (!click_edits(kMain, {kPattern}) || !key_in(kMain, XK_Escape)) return false;
    int status = exit_status_by_deadline(program_, "Escape to end the program");
    program_ = -1;
    if (status < 0) return false;
    EXPECT_EQ(status, 0) << "the program ended with status " << status << " at Escape";
    return status == 0;
  }

  desktop_testing::XSession x_;
  testing_support::TempPrefix prefix_;
  std::string report_path_;
  pid_t program_ = -1;
  Report report_;
};

TEST_F(PointerTest, EveryControlOfTheMainWindowAndTheSettingsDialogAnswersAClickAtItsCentre) {
  log("A.LOG", lines(3));
  log("B.LOG", lines(3));
  ASSERT_TRUE(start(200, 1));
  // The lists and the edit take the focus where they are clicked.
  ASSERT_TRUE(click_edits(kMain, {kFileList, kDirectoryList, kPattern}));
  ASSERT_TRUE(click_radios(kMain, {kByDate, kByName}, {kByName, kByDate}));
  ASSERT_TRUE(click(kMain, kSelectAll));
  ASSERT_TRUE(wait_for("全て選択 selects every log", [](const Report& r) { return state_is(r, kMain, kFileList, 2); }));
  ASSERT_TRUE(click(kMain, kDeselectAll));
  ASSERT_TRUE(wait_for("全て解除 clears the selection", [](const Report& r) { return state_is(r, kMain, kFileList, 0); }));
  // A click on an entry toggles it.
  ASSERT_TRUE(click(kMain, kFileList, 1));
  ASSERT_TRUE(wait_for("a click selects B.LOG", [](const Report& r) { return state_is(r, kMain, kFileList, 1); }));

  // The keyboard: Tab reaches both sort buttons; F10 and Alt+F open the menu, not the label
  // ファイル(&F) of the file list.
  ASSERT_TRUE(click_edits(kMain, {kPattern}));
  for (int id : {kFileList, kByDate, kByName}) {
    ASSERT_TRUE(key_in(kMain, XK_Tab));
    ASSERT_TRUE(wait_for("Tab to control " + std::to_string(id), [id](const Report& r) { return focus_on(r, kMain, id); }));
  }
  for (auto [key, modifiers] : {std::pair{XK_F10, std::vector<unsigned long>{}}, std::pair{XK_f, std::vector<unsigned long>{XK_Alt_L}}}) {
    ASSERT_TRUE(key_in(kMain, key, modifiers));
    ASSERT_TRUE(wait_for("the ファイル menu", [](const Report& r) {
      const Window* menu = r.of_kind("menu");
      return menu && menu->title == "ﾌｧｲﾙ(&F)";
    }));
    ASSERT_TRUE(key_in(kMain, XK_Escape));
    ASSERT_TRUE(wait_for("the menu closed", [](const Report& r) { return r.of_kind("menu") == nullptr; }));
  }

  // The settings dialog, cancelled, then confirmed.
  ASSERT_TRUE(pick_menu(XK_o, "設定(&S)..."));
  ASSERT_TRUE(wait_for("the settings dialog", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(click_radios(kSettings, {kKeepLog, kBackupLog, kReplaceLog}, {kKeepLog, kReplaceLog, kBackupLog}));
  ASSERT_TRUE(click_edits(kSettings, {317, 324, 325, 304, 312, 326}));
  ASSERT_TRUE(click(kSettings, kCancel));
  ASSERT_TRUE(wait_for("取消 closes the settings", [](const Report& r) { return !shown(r, kSettings); }));
  ASSERT_TRUE(pick_menu(XK_o, "設定(&S)..."));
  ASSERT_TRUE(wait_for("the settings dialog again", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(click_radios(kSettings, {kKeepLog, kBackupLog, kReplaceLog}, {kReplaceLog, kBackupLog}));
  ASSERT_TRUE(click(kSettings, kOk));
  ASSERT_TRUE(wait_for("了解 closes the settings", [](const Report& r) { return !shown(r, kSettings); }));
  ASSERT_TRUE(end_program());
}

TEST_F(PointerTest, ABatchIsStoppedWithTheMouseThroughTheAbortDialog) {
  log("A.LOG", lines(3));
  log("C.LOG", lines(300));
  ASSERT_TRUE(start(200, 1));
  const std::string before = logs("C.LOG");
  ASSERT_TRUE(click(kMain, kFileList, 1));
  ASSERT_TRUE(wait_for("C.LOG selected", [](const Report& r) { return state_is(r, kMain, kFileList, 1); }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(wait_for("the progress dialog over a disabled main window", [](const Report& r) {
    return settled(r, kProgress) && !r.window(kMain)->enabled;
  }));
  ASSERT_TRUE(click(kProgress, kAbortButton));
  ASSERT_TRUE(wait_for("the abort dialog", [](const Report& r) { return settled(r, kAbort); }));
  ASSERT_TRUE(click_radios(kAbort, {kImmediately, kAfterLog}, {kAfterLog}));
  // A click on 中 断 meanwhile leaves the abort dialog in front: once a later click on the
  // abort dialog has been answered, the window manager has dealt with the first one too.
  ASSERT_TRUE(click(kProgress, kAbortButton));
  ASSERT_TRUE(click_radios(kAbort, {kImmediately, kAfterLog}, {kImmediately}));
  unsigned long abort_frame = x_.frame_of(window(kAbort).xid), progress_frame = x_.frame_of(window(kProgress).xid);
  std::vector<unsigned long> order = x_.stacking();
  auto abort_at = std::find(order.begin(), order.end(), abort_frame);
  auto progress_at = std::find(order.begin(), order.end(), progress_frame);
  ASSERT_NE(abort_at, order.end());
  ASSERT_NE(progress_at, order.end());
  EXPECT_GT(abort_at, progress_at) << "the progress dialog came in front of the abort dialog";
  // 処理継続 goes on; the next 中 断 and 終了 stop at once.
  ASSERT_TRUE(click(kAbort, kCancel));
  ASSERT_TRUE(wait_for("the batch going on", [](const Report& r) { return !shown(r, kAbort) && shown(r, kProgress); }));
  ASSERT_TRUE(stop_at_once());
  EXPECT_EQ(logs("C.LOG"), before);
  EXPECT_FALSE(prefix_.exists(prefix_.host("LOGS/C.bak")));
  std::string status;
  for (const Control& c : window(kMain).controls)  // a static text, by its number
    if (c.id == kStatusText) status = c.text;
  EXPECT_EQ(status.rfind("中断しました。", 0), 0u) << status;
  ASSERT_TRUE(end_program());
}

// While the abort dialog asks, 中 断 does nothing and the progress dialog takes no key: the
// question keeps the focus, Escape answers it, and the batch can still be stopped.
TEST_F(PointerTest, TheAbortDialogKeepsTheFocusWhile中断IsClickedAgain) {
  log("C.LOG", lines(3000));
  ASSERT_TRUE(start(200, 1));
  const std::string before = logs("C.LOG");
  ASSERT_TRUE(click(kMain, kFileList, 0));
  ASSERT_TRUE(wait_for("C.LOG selected", [](const Report& r) { return state_is(r, kMain, kFileList, 1); }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(wait_for("the progress dialog", [](const Report& r) { return settled(r, kProgress); }));
  ASSERT_TRUE(click(kProgress, kAbortButton));
  ASSERT_TRUE(wait_for("the abort dialog", [](const Report& r) { return settled(r, kAbort); }));
  ASSERT_TRUE(click(kProgress, kAbortButton));
  ASSERT_TRUE(x_.window_manager_caught_up());
  ASSERT_EQ(x_.frame_of(x_.focus_window()), x_.frame_of(window(kAbort).xid)) << "the click took the focus away";
  // Escape goes to the abort dialog: 処理継続.
  ASSERT_TRUE(key_in(kAbort, XK_Escape));
  ASSERT_TRUE(wait_for("the batch going on after Escape", [](const Report& r) {
    return !shown(r, kAbort) && shown(r, kProgress);
  }));
  ASSERT_TRUE(stop_at_once());
  EXPECT_EQ(logs("C.LOG"), before);
  ASSERT_TRUE(end_program());
}

TEST_F(PointerTest, TheAbortButtonIsPressedWhileTheBackupQuestionIsOpen) {
  log("A.LOG", lines(3));
  log("B.LOG", lines(300));
  prefix_.write(prefix_.host("LOGS/B.BAK"), "old");
  ASSERT_TRUE(start(100, 1));
  const std::string before = logs("B.LOG");
  ASSERT_TRUE(click(kMain, kSelectAll));
  ASSERT_TRUE(wait_for("both logs selected", [](const Report& r) { return state_is(r, kMain, kFileList, 2); }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(wait_for("the backup question of B.LOG beside the progress dialog", [](const Report& r) {
    return settled(r, kBackupCaption, "box") && shown(r, kProgress);
  }));
  const Control* abort_control = window(kProgress).control(kAbortButton);
  ASSERT_NE(abort_control, nullptr);
  Rect abort_button = abort_control->place;
  Rect box = x_.frame_rect(window(kBackupCaption, "box").xid);
  EXPECT_FALSE(box.intersects(abort_button)) << "the box covers 中 断";
  x_.click(abort_button.centre());
  // The window manager gives the progress dialog the focus for the click: it went through.
  ASSERT_TRUE(wait_for("the click on 中 断 taken", [](const Report& r) { return settled(r, kProgress); }));
  ASSERT_TRUE(read_report_now());
  const Control* yes = window(kBackupCaption, "box").button("はい(&Y)");
  ASSERT_NE(yes, nullptr);
  x_.click(yes->place.centre());
  ASSERT_TRUE(wait_for("the abort dialog at the next step after Yes", [](const Report& r) { return settled(r, kAbort); }));
  ASSERT_TRUE(click(kAbort, kOk));
  ASSERT_TRUE(wait_for("the end of the batch", [](const Report& r) {
    return !shown(r, kProgress) && !shown(r, kAbort) && r.window(kMain)->enabled;
  }));
  EXPECT_TRUE(prefix_.exists(prefix_.host("LOGS/A.bak")));
  EXPECT_EQ(logs("B.LOG"), before);
  EXPECT_EQ(logs("B.BAK"), "old");
  ASSERT_TRUE(end_program());
}

}  // namespace

namespace {

// The way a session ends under the program: a signal, or the X server gone.
struct SessionEnd {
  const char* name;
  int signal_number;  // 0: the X server is killed
  int status;         // the program's exit status then
};

void PrintTo(const SessionEnd& end, std::ostream* os) { *os << end.name; }

class SessionEndTest : public PointerTest, public testing::WithParamInterface<SessionEnd> {};

// Stopped in the middle of a batch, the program stops as 終了 直ちに does: the log as it was,
// no rest beside it, every output whole, and a journal that --undo takes the run back by.
TEST_P(SessionEndTest, TheBatchStopsAsAnAbortAndTheRunIsUndone) {
  prefix_.write(prefix_.host("SCR/T.SCR"), kSessionsScript);
  log("A.LOG", sessions(20000));
  ASSERT_TRUE(start(20, 100));
  testing_support::TreeListing before = testing_support::list_tree(prefix_.drive_c());
  ASSERT_TRUE(click(kMain, kFileList, 0));
  ASSERT_TRUE(wait_for("A.LOG selected", [](const Report& r) { return state_is(r, kMain, kFileList, 1); }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(wait_for("the batch past line 3000", [](const Report& r) { return progress_line(r) > 3000; }));
  if (GetParam().signal_number)
    kill(program_, GetParam().signal_number);
  else
    x_.kill_server();
  int status = exit_status_by_deadline(program_, std::string("the program to end after ") + GetParam().name);
  program_ = -1;
  ASSERT_GE(status, 0);
  EXPECT_EQ(status, GetParam().status);

  testing_support::TreeListing after = testing_support::list_tree(prefix_.drive_c());
  bool outputs = false;
  for (const auto& [path, entry] : after) {
    EXPECT_EQ(path.find("temp$"), std::string::npos) << path << " left behind";
    if (path.rfind("OUT/F", 0) == 0) {
      outputs = true;
      EXPECT_GT(std::filesystem::file_size(prefix_.drive_c() + "/" + path), 0u) << path << " is empty";
    }
  }
  EXPECT_TRUE(outputs) << "no output was written before the end";
  EXPECT_EQ(testing_support::tree_changes(before, after, {"OUT", "windows"}), "");
  // Every output holds whole sessions: the journal's undo takes them back to the tree before.
  pid_t undo = desktop_testing::spawn({SNIPEX_SPLIT, "--undo", "--no-wait"}, {"SNIPEX_PREFIX=" + prefix_.root()});
  ASSERT_GT(undo, 0);
  EXPECT_EQ(exit_status_by_deadline(undo, "snipex-split --undo"), 0);
  EXPECT_EQ(testing_support::tree_changes(before, testing_support::list_tree(prefix_.drive_c()), {"windows"}), "");
}

// A signal while the batch asks its backup question for the second log: the question takes
// its No, the batch ends with the first log split, and the program ends by the signal, its
// journal ended so that --undo takes the first log's split back.
TEST_F(PointerTest, ASignalWhileTheBatchAsksEndsItAsTheAnswerNoWould) {
  prefix_.write(prefix_.host("SCR/T.SCR"), kSessionsScript);
  log("A.LOG", sessions(20));
  log("B.LOG", sessions(20));
  prefix_.write(prefix_.host("LOGS/B.BAK"), "old");
  ASSERT_TRUE(start(100, 1000));
  testing_support::TreeListing before = testing_support::list_tree(prefix_.drive_c());
  ASSERT_TRUE(click(kMain, kSelectAll));
  ASSERT_TRUE(wait_for("both logs selected", [](const Report& r) { return state_is(r, kMain, kFileList, 2); }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(wait_for("the backup question of B.LOG", [](const Report& r) { return settled(r, kBackupCaption, "box"); }));
  kill(program_, SIGTERM);
  EXPECT_EQ(exit_status_by_deadline(program_, "the program to end after SIGTERM"), 128 + SIGTERM);
  program_ = -1;
  EXPECT_TRUE(prefix_.exists(prefix_.host("LOGS/A.bak")));
  EXPECT_EQ(logs("B.BAK"), "old");
  for (const auto& [path, entry] : testing_support::list_tree(prefix_.drive_c()))
    EXPECT_EQ(path.find("temp$"), std::string::npos) << path << " left behind";
  pid_t undo = desktop_testing::spawn({SNIPEX_SPLIT, "--undo", "--no-wait"}, {"SNIPEX_PREFIX=" + prefix_.root()});
  ASSERT_GT(undo, 0);
  EXPECT_EQ(exit_status_by_deadline(undo, "snipex-split --undo"), 0);
  EXPECT_EQ(testing_support::tree_changes(before, testing_support::list_tree(prefix_.drive_c()), {"windows"}), "");
}

INSTANTIATE_TEST_SUITE_P(EndsOfASession, SessionEndTest,
                         testing::Values(SessionEnd{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                         SessionEnd{"SIGHUP", SIGHUP, 128 + SIGHUP},
                                         SessionEnd{"XServerKilled", 0, 1}),
                         [](const testing::TestParamInfo<SessionEnd>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A folder of 67 bytes in DOS form, under C:\\OUT: one byte more than leaves room for an
// 8.3 name within the 79 bytes of a path.
const std::string kDeepParts = "OUT\\DEEP0001\\DEEP0002\\DEEP0003\\DEEP0004\\DEEP0005\\DEEP0006\\DEEP07";
const std::string kDeepFolder = "C:\\" + kDeepParts;

class DeepFolderTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    ASSERT_EQ(kDeepFolder.size(), 67u);
    std::string host = prefix_.host(kDeepParts);
    for (size_t at = host.find("/DEEP"); at != std::string::npos; at = host.find("/DEEP", at + 1))
      prefix_.make_dir(host.substr(0, at));
    prefix_.make_dir(host);
    prefix_.write(host + "/T.SCR", "\r\n");
  }
};

// The settings dialog refuses an output folder, and a script in a folder, that leave no room
// for an 8.3 name, each in a box under its field's caption that names the limit.
TEST_F(DeepFolderTest, TheSettingsDialogRefusesFoldersThatLeaveNoRoomForNames) {
  log("A.LOG", lines(3));
  ASSERT_TRUE(start(200, 1));
  ASSERT_TRUE(pick_menu(XK_o, "設定(&S)..."));
  ASSERT_TRUE(wait_for("the settings dialog", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(retype(kSettings, 317, kDeepFolder));
  ASSERT_TRUE(click(kSettings, kOk));
  ASSERT_TRUE(wait_for("the output folder refused", [](const Report& r) { return settled(r, "設定（出力先ディレクトリ）", "box"); }));
  EXPECT_NE(box_text(report_, "設定（出力先ディレクトリ）").find("66バイト"), std::string::npos);
  ASSERT_TRUE(answer_ok("設定（出力先ディレクトリ）"));
  ASSERT_TRUE(wait_for("the settings dialog again", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(retype(kSettings, 317, "C:\\OUT"));
  ASSERT_TRUE(retype(kSettings, 324, kDeepFolder + "\\T.SCR"));
  ASSERT_TRUE(click(kSettings, kOk));
  ASSERT_TRUE(wait_for("the script refused", [](const Report& r) { return settled(r, "設定（スクリプト）", "box"); }));
  EXPECT_NE(box_text(report_, "設定（スクリプト）").find("66バイト"), std::string::npos);
  ASSERT_TRUE(answer_ok("設定（スクリプト）"));
  ASSERT_TRUE(wait_for("the settings dialog again", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(click(kSettings, kCancel));
  ASSERT_TRUE(wait_for("取消 closes the settings", [](const Report& r) { return !shown(r, kSettings); }));
  ASSERT_TRUE(end_program());
}

// The same folder typed into the pattern edit: listing its parent instead is said.
TEST_F(DeepFolderTest, AFolderTooDeepForTheLogsNamesIsToldWhenTyped) {
  log("A.LOG", lines(3));
  ASSERT_TRUE(start(200, 1));
  ASSERT_TRUE(retype(kMain, kPattern, kDeepFolder + "\\A.LOG"));
  ASSERT_TRUE(key_in(kMain, XK_Return));
  ASSERT_TRUE(wait_for("the box of the pattern", [](const Report& r) { return settled(r, "パターン／パス指定", "box"); }));
  EXPECT_NE(box_text(report_, "パターン／パス指定").find("66バイト"), std::string::npos);
  ASSERT_TRUE(answer_ok("パターン／パス指定"));
  ASSERT_TRUE(end_program());
}

// The same folder read from the settings file is told at the start, and 実行 then says so
// again instead of ending the program with a fatal error.
TEST_F(DeepFolderTest, AnOutputFolderFromTheSettingsFileThatCannotWorkIsToldAtTheStart) {
  log("A.LOG", lines(3));
  write_settings(200, 1, kDeepFolder + "\\");
  ASSERT_TRUE(start_program());
  ASSERT_TRUE(wait_for("the box at the start", [](const Report& r) { return settled(r, "設定（出力先ディレクトリ）", "box"); }));
  EXPECT_NE(box_text(report_, "設定（出力先ディレクトリ）").find("66バイト"), std::string::npos);
  ASSERT_TRUE(answer_ok("設定（出力先ディレクトリ）"));
  ASSERT_TRUE(wait_for_main_window());
  ASSERT_TRUE(click(kMain, kFileList, 0));
  ASSERT_TRUE(wait_for("A.LOG selected", [](const Report& r) { return state_is(r, kMain, kFileList, 1); }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(answer_ok("設定（出力先ディレクトリ）"));
  ASSERT_TRUE(read_report_now());
  EXPECT_FALSE(shown(report_, kProgress)) << "a batch ran";
  ASSERT_TRUE(end_program());
}

}  // namespace

namespace {

class SmallScreenTest : public PointerTest {
 protected:
  SmallScreenTest() : PointerTest("800x600") {}
};

bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

const Control* any_control(const Window& w, int id) {
  for (const Control& c : w.controls)
    if (c.id == id) return &c;
  return nullptr;
}

// At the largest scale that the dialogs are laid out for, the main window stays on an 800x600
// screen, and 実行 and the two status lines can be brought into it (its controls scroll) and
// answer there.
TEST_F(SmallScreenTest, TheMainWindowFitsAnEightHundredBySixHundredScreenAtScaleTwo) {
  log("A.LOG", lines(3));
  write_settings(200, 1);
  ASSERT_TRUE(start_program({"QT_SCALE_FACTOR=2"}));
  ASSERT_TRUE(wait_for_main_window());
  const Rect screen{0, 0, 800, 600};
  Rect frame = x_.frame_rect(window(kMain).xid);
  ASSERT_TRUE(inside(frame, screen)) << "the main window's frame leaves the screen: " << frame.x << "," << frame.y
                                     << " " << frame.w << "x" << frame.h;
  ASSERT_TRUE(click(kMain, kFileList, 0));
  ASSERT_TRUE(wait_for("A.LOG selected", [](const Report& r) { return state_is(r, kMain, kFileList, 1); }));
  const Control* path = any_control(window(kMain), kDirText);
  ASSERT_NE(path, nullptr);
  // The wheel over a text (not over a list, which would scroll itself), down and to the right.
  x_.wheel(path->place.centre(), 5, 30);
  x_.wheel(path->place.centre(), 7, 30);
  ASSERT_TRUE(wait_for("実行 and the status lines in the window", [&](const Report& r) {
    for (int id : {kOk, kStatusText, kAccountText}) {
      const Control* c = any_control(*r.window(kMain), id);
      Rect shown = c ? c->place : Rect{};
      // A status line is as wide as the window's controls: most of it must show.
      if (id != kOk && c) {
        int left = std::max(shown.x, frame.x), right = std::min(shown.x + shown.w, frame.x + frame.w);
        if (right - left < frame.w / 2) return false;
        shown.x = left, shown.w = right - left;
      }
      if (!c || !inside(shown, screen) || !inside(shown, frame)) return false;
    }
    return true;
  }));
  ASSERT_TRUE(click(kMain, kOk));
  ASSERT_TRUE(wait_for("the batch done", [](const Report& r) {
    return r.window(kMain)->enabled && !shown(r, kProgress) && state_is(r, kMain, kFileList, 0);
  }));
  EXPECT_TRUE(prefix_.exists(prefix_.host("LOGS/A.bak")));
  // Back up and to the left, the wheel over a status line, for the pattern edit and Escape.
  ASSERT_TRUE(read_report_now());
  Point line = any_control(window(kMain), kAccountText)->place.centre();
  x_.wheel({std::max(line.x, frame.x + frame.w / 4), line.y}, 4, 30);
  x_.wheel({std::max(line.x, frame.x + frame.w / 4), line.y}, 6, 30);
  ASSERT_TRUE(wait_for("the pattern edit in the window", [&](const Report& r) {
    const Control* c = any_control(*r.window(kMain), kPattern);
    return c && inside(c->place, frame);
  }));
  ASSERT_TRUE(end_program());
}

}  // namespace

namespace {

using desktop_testing::Image;

// The columns of `label` that differ from the caption's background, which `background` (a
// column of a label with nothing drawn there) gives row by row: where the text is drawn.
struct TextColumns {
  int first = -1, last = -1;
  int width() const { return first < 0 ? 0 : last - first + 1; }
};

TextColumns text_columns(const Image& label, const std::vector<unsigned long>& background) {
  TextColumns found;
  for (int x = 0; x < label.w; ++x)
    for (int y = 0; y < label.h && y < static_cast<int>(background.size()); ++y)
      if (label.at(x, y) != background[static_cast<size_t>(y)]) {
        if (found.first < 0) found.first = x;
        found.last = x;
        break;
      }
  return found;
}

class CaptionTest : public PointerTest, public testing::WithParamInterface<int> {
 protected:
  // The caption of the box `caption`, as openbox drew it while the box was active, against
  // the same caption drawn in a window that has all the room it wants.
  void expect_whole_caption(const std::string& caption) {
    ASSERT_TRUE(wait_for("the box " + caption, [&](const Report& r) {
      const Window* w = r.window(caption, "box");
      return w && w->active && x_.active_window() == w->xid;
    }));
    ASSERT_TRUE(x_.window_manager_caught_up());
    Image drawn = x_.caption_label(window(caption, "box").xid);
    unsigned long reference = x_.show_titled_window(caption, 1200);
    ASSERT_NE(reference, 0u) << "no reference window for " << caption;
    Image whole = x_.caption_label(reference);
    x_.destroy_window(reference);
    ASSERT_GT(whole.w, 8);
    ASSERT_EQ(drawn.h, whole.h) << caption;
    std::vector<unsigned long> background;
    for (int y = 0; y < whole.h; ++y) background.push_back(whole.at(whole.w - 4, y));
    TextColumns in_box = text_columns(drawn, background), in_full = text_columns(whole, background);
    ASSERT_GT(in_full.width(), 0) << caption;
    EXPECT_EQ(in_box.width(), in_full.width())
        << caption << ": " << in_box.width() << " of " << in_full.width() << " caption columns drawn";
    // The same glyphs, column by column.
    if (in_box.width() == in_full.width())
      for (int x = 0; x < in_full.width(); ++x)
        for (int y = 0; y < whole.h; ++y)
          if (drawn.at(in_box.first + x, y) != whole.at(in_full.first + x, y)) {
            ADD_FAILURE() << caption << ": the caption drawn differs at column " << x;
            return;
          }
  }
};

// Every box of the program shows its whole caption in the window manager's title bar, with
// an owner and without one, at the scales the dialogs are laid out for.
TEST_P(CaptionTest, EveryBoxShowsItsWholeCaption) {
  log("A.LOG", lines(3));
  std::vector<std::string> scale = {"QT_SCALE_FACTOR=" + std::to_string(GetParam())};
  // No settings file: the fatal box, owned by no window.
  ASSERT_TRUE(start_program(scale));
  expect_whole_caption("重大エラー発生により異常終了");
  const Control* ok = window("重大エラー発生により異常終了", "box").button("OK");
  ASSERT_NE(ok, nullptr);
  x_.click(ok->place.centre());
  EXPECT_EQ(exit_status_by_deadline(program_, "the program to end after its fatal box"), 1);
  program_ = -1;

  write_settings(200, 1, "C:\\OUT\\", "Z:\\none\\editor");
  ASSERT_TRUE(start_program(scale));
  ASSERT_TRUE(wait_for_main_window());
  const std::pair<unsigned long, std::string> commands[] = {
      {XK_o, "Snipexについて(&A)..."}, {XK_f, "エディター(&E)"}, {XK_f, "ブラウザー(&B)"}, {XK_o, "スクリプトの編集(&E)"}};
  const std::string captions[] = {"Snipexについて", "エディターの起動", "ブラウザーの起動", "スクリプトの編集"};
  for (size_t i = 0; i < std::size(commands); ++i) {
    ASSERT_TRUE(pick_menu(commands[i].first, commands[i].second));
    expect_whole_caption(captions[i]);
    ASSERT_TRUE(answer_ok(captions[i]));
  }
  ASSERT_TRUE(pick_menu(XK_o, "設定(&S)..."));
  ASSERT_TRUE(wait_for("the settings dialog", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(retype(kSettings, 317, "C:\\NONE"));
  ASSERT_TRUE(click(kSettings, kOk));
  expect_whole_caption("設定（出力先ディレクトリ）");
  ASSERT_TRUE(answer_ok("設定（出力先ディレクトリ）"));
  ASSERT_TRUE(wait_for("the settings dialog again", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(retype(kSettings, 317, "C:\\OUT"));
  ASSERT_TRUE(retype(kSettings, 324, "C:\\NONE.SCR"));
  ASSERT_TRUE(click(kSettings, kOk));
  expect_whole_caption("設定（スクリプト）");
  ASSERT_TRUE(answer_ok("設定（スクリプト）"));
  ASSERT_TRUE(wait_for("the settings dialog again", [](const Report& r) { return settled(r, kSettings); }));
  ASSERT_TRUE(click(kSettings, kCancel));
  ASSERT_TRUE(wait_for("取消 closes the settings", [](const Report& r) { return !shown(r, kSettings); }));
  ASSERT_TRUE(end_program());
}

INSTANTIATE_TEST_SUITE_P(Scales, CaptionTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
