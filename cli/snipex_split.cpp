// snipex-split: the splitting engine without a window, for scripts, cron jobs and batches.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/dos_paths.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/snipex_split.h"
#include "engine/run_driver.h"
#include "engine/split_engine.h"
#include "platform/cp932.h"
#include "platform/dos_names.h"
#include "platform/file_lock.h"
#include "platform/message_box.h"
#include "platform/scratch_file.h"
#include "support/fatal_error.h"
#include "support/text.h"

namespace {

constexpr const char kProgram[] = "snipex-split";
enum Status { kSplit = 0, kFatal = 1, kBadUsage = 2, kNotSplit = 3 };

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t stop_signal = 0;  // the first signal that came

// Ctrl-C is a user's "not now", told as a log not split; the others come from whatever runs
// the program and are told the way a shell tells a death by that signal.
int status_after(int signal_number) { return signal_number == SIGINT ? kNotSplit : 128 + signal_number; }

// The first signal stops at once as the abort dialog does; the second ends the program where
// it stands, leaving the log as it is and taking away the rest being written beside it (and an
// index being merged).
void on_stop_signal(int signal_number) {
  if (!stop_signal) stop_signal = signal_number;
  interrupts = interrupts + 1;
  if (interrupts < 2) return;
  dos::remove_scratch_files();
  _exit(status_after(stop_signal));
}

// No SA_RESTART: a wait for another run's lock ends at the signal.
void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
}

void say_waiting(const std::string& host_path) {
  std::cerr << kProgram << ": waiting for another run to finish with " << host_path << std::endl;
}

struct LogJob {
  std::string host;
  std::string dir;   // DOS folder
  std::string name;  // 8.3 name
};

int bad_usage(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\n";
  std::cerr << "Try '" << kProgram << " --help' for more information.\n";
  return kBadUsage;
}

bool is_regular_file(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool copy_setting(char (&field)[80], const std::string& value) {
  if (value.size() > 79) return false;
  std::strcpy(field, value.c_str());
  return true;
}

// Settings from --settings, or the Windows directory's snipex.ini when there is one.
std::string read_settings(const SplitOptions& options, Settings& settings) {
  if (!options.settings_file.empty()) {
    std::string error;
    std::string dos = dos_file(options.settings_file, error);
    if (dos.empty()) return error;
    if (!is_regular_file(dos::to_host(dos.c_str()))) return options.settings_file + ": no such settings file";
    settings.read_settings_file(dos.c_str());
  } else if (is_regular_file(dos::to_host((dos::windows_directory() + "\\snipex.ini").c_str()))) {
    settings.read_settings();
  }
  return {};
}

std::string apply_options(const SplitOptions& options, Settings& settings) {
  std::string error;
  if (!options.script.empty()) {
    std::string dos = dos_file(options.script, error);
    if (dos.empty()) return error;
    if (!copy_setting(settings.Script, dos)) return options.script + ": the path is too long";
  }
  if (!options.out_dir.empty()) {
    std::string dos = dos_dir(options.out_dir, error);
    if (dos.empty()) return error;
    if (!copy_setting(settings.OutDir, dos)) return options.out_dir + ": the path is too long";
  }
  if (options.disp) settings.LogDisp = static_cast<int16_t>(*options.disp);
  if (!settings.Script[0]) return "no script: give --script or a Script setting";
  if (!is_regular_file(dos::to_host(settings.Script))) return std::string(settings.Script) + ": no such script";
  if (!settings.OutDir[0]) return "no output folder: give --out-dir or an OutDir setting";
  if (!dos::is_directory(settings.OutDir)) return std::string(settings.OutDir) + ": no such output folder";
  return {};
}

std::string check_log(const std::string& path, LogJob& job) {
  job.host = path;
  size_t slash = path.find_last_of(is_dos_form(path) ? "\\:" : "/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string error;
  if (is_dos_form(path)) {
    job.dir = path.substr(0, slash == std::string::npos ? 2 : slash + (path[slash] == ':' ? 1 : 0));
    job.host = dos::to_host(path.c_str());
  } else {
    job.dir = dos_folder(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)), error);
    if (job.dir.empty()) return error;
  }
  if (job.dir.size() >= kPathSize) return path + ": the path is too long";
  job.name = platform::utf8_to_cp932(name);
  if (!dos::is_8_3_name(job.name)) return path + ": not an 8.3 file name";
  if (!is_regular_file(job.host)) return path + ": no such log file";
  return {};
}

enum class LogResult { kSplit, kNotStarted, kAborted };

// The log is stepped as the desktop program's batch steps it, a stop signal taken for its abort.
LogResult split_log(SplitEngine& engine, const LogJob& job, ProgressLine& progress) {
  if (!engine.log.set_dir(job.dir.c_str())) return LogResult::kNotStarted;  // check_log refused it
  dos::set_current_drive(job.dir[0]);
  dos::change_dir(job.dir.c_str());
  if (interrupts) return LogResult::kAborted;
  if (!engine.start_log(job.name.c_str())) return interrupts ? LogResult::kAborted : LogResult::kNotStarted;
  AbortMode mode = AbortMode::kRunNormally;
  for (;;) {
    if (interrupts && mode == AbortMode::kRunNormally) mode = AbortMode::kStopAtOnce;
    StepResult result = engine.step_line(mode);
    if (stops_stepping(result, mode)) {
      engine.finish_log(mode == AbortMode::kRunNormally);
      return mode == AbortMode::kRunNormally ? LogResult::kSplit : LogResult::kAborted;
    }
    progress.update(engine.log);
  }
}

int run(const SplitOptions& options) {
  Settings settings;
  SplitEngine e(settings);
  std::string error = read_settings(options, settings);
  if (error.empty()) error = apply_options(options, settings);
  if (!error.empty()) return bad_usage(error);
  std::vector<LogJob> jobs(options.logs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    error = check_log(options.logs[i], jobs[i]);
    if (!error.empty()) return bad_usage(error);
  }
  e.guard.wait_for_others = !options.no_wait;
  if (!options.quiet) dos::set_lock_wait_notice(say_waiting);
  ProgressLine progress(!options.quiet && isatty(STDERR_FILENO));
  // Without a line to draw the engine need not even write its progress texts.
  platform::progress_dialog = progress.enabled() ? &progress : nullptr;
  // A fatal error unwinds through here: the engine goes with it, closing what the failed log
  // held and throwing its partial rest away; the log itself stays as it was.
  int status = kSplit;
  for (const LogJob& job : jobs) {
    LogResult result = split_log(e, job, progress);
    progress.clear();
    if (result == LogResult::kSplit) continue;
    status = kNotSplit;
    if (result == LogResult::kAborted) {
      std::cerr << kProgram << ": interrupted: " << job.host << " was left as it was\n";
      status = status_after(stop_signal);
    }
    break;
  }
  platform::progress_dialog = nullptr;
  return status;
}

}  // namespace

int snipex_split_main(int argc, char** argv) {
  SplitOptions options;
  std::string error = parse_options(std::vector<std::string>(argv + 1, argv + argc), options);
  if (options.help) {
    std::cout << kUsage;
    return kSplit;
  }
  if (options.version) {
    std::cout << kProgram << " " << SNIPEX_VERSION << "\n";
    return kSplit;
  }
  if (!error.empty()) return bad_usage(error);

  platform::ConsoleMessageBoxes boxes(kProgram);
  boxes.set_yes_answer(options.yes);
  platform::ScopedMessageBoxSeam seam(&boxes);
  dos::use_prefix(dos::default_prefix());
  catch_stop_signals();
  try {
    return run(options);
  } catch (const support::FatalError& fatal) {
    platform::progress_dialog = nullptr;
    return fatal.status;
  }
}
