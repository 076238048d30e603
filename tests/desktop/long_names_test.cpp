// The desktop program in a folder of captures named as Linux users name them: the real snipex
// under Xvfb and openbox lists every one by its name, shows a folder of a long name by that
// name, and splits a long-named log chosen by real pointer events under the host's names (the
// log replaced by its rest, the old log kept as NAME.bak). Every wait polls the program's
// report of its windows (SNIPEX_WINDOW_REPORT) against a deadline, then kills the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/desktop/window_report.h"
#include "tests/desktop/x_session.h"
#include "tests/testing/temp_prefix.h"
#include "tests/testing/tree_listing.h"

namespace {

using desktop_testing::Control;
using desktop_testing::Entry;
using desktop_testing::Report;
using desktop_testing::Window;

enum : int { kRun = 1, kDirectoryList = 307, kFileList = 309 };
const std::string kMain = "Snipex";
const std::string kProgress = "Snipex実行状況";

const char* utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const std::string kLongLog = "2024-06-11-nifty-afternoon-session.log";
const std::string kLongBackup = "2024-06-11-nifty-afternoon-session.bak";
const std::string kLog = "hi\r\nNo.1 alpha\r\nbody\r\nEND\r\nbye\r\n";

const Entry* entry_named(const Report& r, int list, const std::string& text) {
  const Window* main = r.window(kMain);
  const Control* c = main ? main->control(list) : nullptr;
  if (!c) return nullptr;
  auto found = std::find_if(c->entries.begin(), c->entries.end(), [&](const Entry& e) { return e.text == text; });
  return found == c->entries.end() ? nullptr : &*found;
}

class LongNamesOnTheDesktop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_.error(), "");
    for (const char* dir : {"LOGS/My Capture Logs", "OUT", "SCR"}) prefix_.make_dir(prefix_.host(dir));
    prefix_.write(prefix_.host("SCR/T.SCR"), "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n");
    prefix_.write(prefix_.root() + "/drive_c/windows/snipex.ini",
                  "[Snipex]\r\nLogDisp=1\r\nOutDir=C:\\OUT\\\r\nScript=C:\\SCR\\T.SCR\r\nEditor=Z:\\bin\\true\r\n"
                  "Browser=Z:\\bin\\true\r\nInterval=50\r\nUnit=10\r\nLogPath=c:\\logs\\*.*\r\nSort=1\r\n");
    report_ = prefix_.root() + "/windows.report";
  }
  void TearDown() override { desktop_testing::stop_program(program_); }

  void start() {
    program_ = desktop_testing::spawn({SNIPEX_PROGRAM},
                                      {"DISPLAY=" + x_.display_name(), "SNIPEX_PREFIX=" + prefix_.root(),
                                       "SNIPEX_WINDOW_REPORT=" + report_, "QT_QPA_PLATFORM=xcb",
                                       "XDG_RUNTIME_DIR=" + prefix_.root(),
                                       "LSAN_OPTIONS=suppressions=" SNIPEX_LEAK_SUPPRESSIONS});
  }

  [[nodiscard]] bool wait_for(const std::string& what, const std::function<bool(const Report&)>& done) {
    std::string failure = desktop_testing::wait_for_report(program_, report_, seen_, what, done);
    if (!failure.empty()) ADD_FAILURE() << failure;
    return failure.empty();
  }

  desktop_testing::XSession x_;
  testing_support::TempPrefix prefix_;
  std::string report_;
  pid_t program_ = -1;
  Report seen_;
};

TEST_F(LongNamesOnTheDesktop, EveryLogIsListedByItsNameAndALongOneIsSplitByPointer) {
  const std::vector<std::string> names = {"A.LOG", kLongLog, "session.2024.log", utf8(u8"ニフティ 6月.txt"),
                                          utf8(u8"log🎉.txt")};
  for (const std::string& name : names) prefix_.write(prefix_.host("LOGS/" + name), kLog);
  testing_support::TreeListing before = testing_support::list_tree(prefix_.host("LOGS"));
  start();
  ASSERT_TRUE(wait_for("the main window listing every log by its name", [&](const Report& r) {
    const Window* main = r.window(kMain);
    if (!main || !main->active) return false;
    for (const std::string& name : names)
      if (!entry_named(r, kFileList, name)) return false;
    return entry_named(r, kDirectoryList, "[My Capture Logs]") != nullptr;
  }));
  x_.click(entry_named(seen_, kFileList, kLongLog)->place.centre());
  ASSERT_TRUE(wait_for("the long log selected", [&](const Report& r) {
    const Entry* e = entry_named(r, kFileList, kLongLog);
    return e && e->selected && r.window(kMain)->control(kFileList)->state == 1;
  }));
  x_.click(seen_.window(kMain)->control(kRun)->place.centre());
  ASSERT_TRUE(wait_for("the batch over, its backup listed", [&](const Report& r) {
    const Window* main = r.window(kMain);
    return main && main->enabled && !r.window(kProgress) && entry_named(r, kFileList, kLongBackup);
  }));
  EXPECT_EQ(prefix_.read(prefix_.host("LOGS/" + kLongLog)), "hi\r\nEND\r\nbye\r\n");
  EXPECT_EQ(prefix_.read(prefix_.host("LOGS/" + kLongBackup)), kLog);
  EXPECT_EQ(prefix_.read(prefix_.host("OUT/alpha.TXT")), "No.1 alpha\r\nbody\r\n");
  // Nothing else in the folder: no file under the alias, no rest left beside it; the journal's
  // own link to the old log goes with the journal.
  testing_support::TreeListing after = testing_support::list_tree(prefix_.host("LOGS"));
  for (auto it = after.begin(); it != after.end();)
    it = it->first.rfind(".snipex-kept.", 0) == 0 ? after.erase(it) : std::next(it);
  EXPECT_EQ(testing_support::tree_changes(before, after, {kLongLog, kLongBackup}), "");
}

}  // namespace
