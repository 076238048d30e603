// snipex-desktop-pace: how fast the desktop program splits a log at its default pace, beside
// snipex-split on the same log. It runs the real snipex under Xvfb and openbox in a prefix of
// its own, selects the log, presses 実行 with the pointer and waits until the batch is over;
// then it runs snipex-split on the log with the same settings. Not a test: it measures.
//
//   snipex-desktop-pace LOG SCRIPT [INTERVAL UNIT]     (a new prefix's 1 and 30000 by default)
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/desktop/window_report.h"
#include "tests/desktop/x_session.h"

namespace fs = std::filesystem;
using desktop_testing::Report;

namespace {

constexpr int kGiveUpMs = 600000;  // a program that went wrong is not waited for longer
constexpr int kPollMs = 5;
constexpr int kFileList = 309;
constexpr int kRunButton = 1;

using desktop_testing::now_ms;
using desktop_testing::pause_ms;

long long count_lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A prefix with the log in C:\LOGS, the script, an empty C:\OUT and settings that leave the
// log as it is, so that both programs split the same bytes.
fs::path make_prefix(const fs::path& log, const fs::path& script, int interval, int unit) {
  char tmpl[] = "/tmp/snipex-pace-XXXXXX";
  fs::path root = mkdtemp(tmpl);
  fs::path c = root / "drive_c";
  for (const char* dir : {"windows", "LOGS", "OUT", "SCR"}) fs::create_directories(c / dir);
  fs::copy_file(log, c / "LOGS" / "BIG.LOG");
  fs::copy_file(script, c / "SCR" / "T.SCR");
  write_file(c / "windows" / "snipex.ini",
             "[Snipex]\r\nLogDisp=0\r\nOutDir=C:\\OUT\\\r\nScript=C:\\SCR\\T.SCR\r\nEditor=Z:\\bin\\true\r\n"
             "Browser=Z:\\bin\\true\r\nInterval=" + std::to_string(interval) + "\r\nUnit=" + std::to_string(unit) +
             "\r\nLogPath=c:\\logs\\*.log\r\nSort=1\r\n");
  return root;
}

bool wait_report(const std::string& path, Report& report, pid_t program, bool (*done)(const Report&)) {
  for (long long deadline = now_ms() + kGiveUpMs; now_ms() < deadline; pause_ms(kPollMs)) {
    if (desktop_testing::read_report(path, report) && done(report)) return true;
    if (desktop_testing::exit_status_if_ended(program) >= 0) return false;
  }
  return false;
}

bool listed(const Report& r) {
  const desktop_testing::Window* main = r.window("Snipex");
  return main && main->active && main->control(kFileList) && !main->control(kFileList)->entries.empty();
}
bool selected(const Report& r) { return r.window("Snipex")->control(kFileList)->state == 1; }
bool running(const Report& r) { return !r.window("Snipex")->enabled; }
bool over(const Report& r) { return r.window("Snipex")->enabled && !r.window("Snipex実行状況"); }

// Milliseconds from the click on 実行 to the end of the batch; -1 when it went wrong.
long long desktop_ms(const fs::path& root) {
  desktop_testing::XSession x;
  if (!x.error().empty()) {
    std::fprintf(stderr, "snipex-desktop-pace: %s\n", x.error().c_str());
    return -1;
  }
  std::string report_path = (root / "windows.report").string();
  pid_t program = desktop_testing::spawn({SNIPEX_PROGRAM}, {"DISPLAY=" + x.display_name(), "SNIPEX_PREFIX=" + root.string(),
                                                           "SNIPEX_WINDOW_REPORT=" + report_path, "QT_QPA_PLATFORM=xcb",
                                                           "XDG_RUNTIME_DIR=" + root.string()});
  Report r;
  long long took = -1;
  if (wait_report(report_path, r, program, listed)) {
    x.click(r.window("Snipex")->control(kFileList)->entries[0].place.centre());
    if (wait_report(report_path, r, program, selected)) {
      long long start = now_ms();
      x.click(r.window("Snipex")->control(kRunButton)->place.centre());
      // The report is polled every few milliseconds: the figure is a few milliseconds long at most.
      if (wait_report(report_path, r, program, running) && wait_report(report_path, r, program, over))
        took = now_ms() - start;
    }
  }
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  return took;
}

long long command_line_ms(const fs::path& root) {
  fs::remove_all(root / "drive_c" / "OUT");
  fs::create_directories(root / "drive_c" / "OUT");
  long long start = now_ms();
  pid_t split = desktop_testing::spawn({SNIPEX_SPLIT, "-q", (root / "drive_c" / "LOGS" / "BIG.LOG").string()},
                                       {"SNIPEX_PREFIX=" + root.string()});
  int status = 0;
  waitpid(split, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? now_ms() - start : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: snipex-desktop-pace LOG SCRIPT [INTERVAL UNIT]\n");
    return 2;
  }
  int interval = argc == 5 ? std::atoi(argv[3]) : 1, unit = argc == 5 ? std::atoi(argv[4]) : 30000;
  fs::path root = make_prefix(argv[1], argv[2], interval, unit);
  long long lines = count_lines(argv[1]);
  long long desktop = desktop_ms(root), cli = command_line_ms(root);
  fs::remove_all(root);
  if (desktop <= 0 || cli <= 0) {
    std::fprintf(stderr, "snipex-desktop-pace: a run failed\n");
    return 1;
  }
  std::printf("%lld lines, Interval=%d Unit=%d\n", lines, interval, unit);
  std::printf("snipex        %8.0f lines/s  (%lld ms)\n", lines * 1000.0 / desktop, desktop);
  std::printf("snipex-split  %8.0f lines/s  (%lld ms)\n", lines * 1000.0 / cli, cli);
  std::printf("desktop/command line: %.2f\n", static_cast<double>(cli) / desktop);
  return 0;
}
