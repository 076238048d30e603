// snipex-split: the splitting engine without a window, for scripts, cron jobs and batches.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/dos_paths.h"
#include "cli/dry_run_boxes.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/run_records.h"
#include "cli/undo_command.h"
#include "engine/instances.h"
#include "engine/run_driver.h"
#include "journal/earlier_splits.h"
#include "journal/undo.h"
#include "platform/cp932.h"
#include "platform/dos_names.h"
#include "platform/message_box.h"
#include "platform/write_sink.h"
#include "support/fatal_error.h"
#include "support/text.h"

namespace {

constexpr const char kProgram[] = "snipex-split";
enum Status { kSplit = 0, kFatal = 1, kBadUsage = 2, kNotSplit = 3 };

volatile std::sig_atomic_t interrupts = 0;

// The first Ctrl-C stops at once as the abort dialog does; the second ends the program
// where it stands, leaving the log as it is.
void on_interrupt(int) {
  interrupts = interrupts + 1;
  if (interrupts >= 2) _exit(kNotSplit);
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

// The output folder of -o, else of the OutDir setting; it must exist.
std::string apply_out_dir(const SplitOptions& options, Settings& settings) {
  std::string error;
  if (!options.out_dir.empty()) {
    std::string dos = dos_dir(options.out_dir, error);
    if (dos.empty()) return error;
    if (!copy_setting(settings.OutDir, dos)) return options.out_dir + ": the path is too long";
  }
  if (!settings.OutDir[0]) return "no output folder: give --out-dir or an OutDir setting";
  if (!dos::is_directory(settings.OutDir)) return std::string(settings.OutDir) + ": no such output folder";
  return {};
}

std::string apply_options(const SplitOptions& options, Settings& settings) {
  std::string error;
  if (!options.script.empty()) {
    std::string dos = dos_file(options.script, error);
    if (dos.empty()) return error;
    if (!copy_setting(settings.Script, dos)) return options.script + ": the path is too long";
  }
  if (options.disp) settings.LogDisp = static_cast<int16_t>(*options.disp);
  if (!settings.Script[0]) return "no script: give --script or a Script setting";
  if (!is_regular_file(dos::to_host(settings.Script))) return std::string(settings.Script) + ": no such script";
  error = apply_out_dir(options, settings);
  if (!error.empty()) return error;
  // A run beside an undo stopped part way would mix what it writes with what is taken back.
  if (journal::undo_pending(dos::to_host(settings.OutDir)))
    return std::string(settings.OutDir) + ": an --undo there was stopped part way; run --undo again first";
  return {};
}

std::string check_log(const std::string& path, const char* temp_name, LogJob& job) {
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
  job.name = platform::utf8_to_cp932(name);
  if (!dos::is_8_3_name(job.name)) return path + ": not an 8.3 file name";
  if (!is_regular_file(job.host)) return path + ": no such log file";
  std::string temp = job.dir + (job.dir.back() == '\\' ? "" : "\\") + temp_name;
  if (dos::exists(temp.c_str()))
    return path + ": its folder holds " + temp_name + ", the rest of an earlier run; move it away first";
  return {};
}

enum class LogResult { kSplit, kNotStarted, kAborted };

// The split that the journal shows as made already would double every output; the question
// is asked before the log is started, as the backup question is.
bool may_start(const LogJob& job, RunRecords& records) {
  EngineInstances& e = engine();
  std::string out_dir = dos::to_host(e.settings.OutDir);
  if (!journal::may_split_again(out_dir, job.host, job.name.c_str())) return false;
  if (!start_log(job.name.c_str())) return false;
  records.log_began(e.log.full_path(e.log.name));
  return true;
}

LogResult split_log(const LogJob& job, ProgressLine& progress, RunRecords& records) {
  EngineInstances& e = engine();
  std::strcpy(e.log.dir, job.dir.c_str());
  dos::set_current_drive(job.dir[0]);
  dos::change_dir(job.dir.c_str());
  std::string dos_path = e.log.full_path(job.name.c_str());
  records.log_starting(dos_path, job.name, dos::to_host(dos_path.c_str()), e.settings.LogDisp,
                       e.log.full_path(e.log.temp_name));
  if (!may_start(job, records)) {
    records.summary().log_not_started();
    return LogResult::kNotStarted;
  }
  int mode = 0;
  for (;;) {
    if (interrupts && mode == 0) mode = 1;
    int result = step_line(mode);
    if (result == 0 && mode == 0) return LogResult::kSplit;
    if (result == 0 || (result == 1 && mode == 1)) {
      finish_log(0);
      return LogResult::kAborted;
    }
    progress.update(e.log);
  }
}

int split_logs(const std::vector<LogJob>& jobs, RunRecords& records, bool quiet) {
  ProgressLine progress(!quiet && isatty(STDERR_FILENO));
  // Without a line to draw the engine need not even write its progress texts.
  platform::progress_dialog = progress.enabled() ? &progress : nullptr;
  int status = kSplit;
  try {
    for (const LogJob& job : jobs) {
      LogResult result = split_log(job, progress, records);
      progress.clear();
      if (result == LogResult::kSplit) continue;
      if (result == LogResult::kAborted)
        std::cerr << kProgram << ": interrupted: " << job.host << " was left as it was\n";
      status = kNotSplit;
      break;
    }
  } catch (const support::FatalError& fatal) {
    // The engine is still there to close what the failed log held and to throw its
    // partial rest away; the log itself stays as it was.
    abandon_log_after_fatal();
    platform::progress_dialog = nullptr;
    records.summary().log_failed();
    records.end(fatal.status);
    throw;
  }
  platform::progress_dialog = nullptr;
  return records.end(status);
}

int run(const SplitOptions& options) {
  EngineScope scope;
  EngineInstances& e = scope.objects();
  std::string error = read_settings(options, e.settings);
  if (error.empty()) error = apply_options(options, e.settings);
  if (!error.empty()) return bad_usage(error);
  std::vector<LogJob> jobs(options.logs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    error = check_log(options.logs[i], e.log.temp_name, jobs[i]);
    if (!error.empty()) return bad_usage(error);
  }
  // A dry run writes nothing from here on: the files it would change are changed in memory.
  std::optional<dos::WriteSink> sink;
  if (options.dry_run) sink.emplace();
  RunRecords records(options, e.settings.OutDir, error);
  if (!error.empty()) return bad_usage(error);
  DryRunBoxes questions(platform::message_box_seam(), records.summary());
  std::optional<platform::ScopedMessageBoxSeam> answered;
  if (options.dry_run) answered.emplace(&questions);
  e.observer = records.observer();
  return split_logs(jobs, records, options.quiet);
}

int undo(const SplitOptions& options) {
  EngineScope scope;
  Settings& settings = scope.objects().settings;
  std::string error = read_settings(options, settings);
  if (error.empty()) error = apply_out_dir(options, settings);
  if (!error.empty()) return bad_usage(error);
  return undo_command(dos::to_host(settings.OutDir), options.quiet);
}

}  // namespace

int main(int argc, char** argv) {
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
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigaction(SIGINT, &action, nullptr);
  try {
    return options.undo ? undo(options) : run(options);
  } catch (const support::FatalError& fatal) {
    platform::progress_dialog = nullptr;
    return fatal.status;
  }
}
