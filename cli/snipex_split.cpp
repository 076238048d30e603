// snipex-split: the splitting engine without a window, for scripts, cron jobs and batches.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/dos_paths.h"
#include "cli/log_encoding.h"
#include "cli/dry_run_boxes.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/refusal_reason.h"
#include "cli/shown_paths.h"
#include "cli/run_records.h"
#include "cli/script_check.h"
#include "cli/script_messages.h"
#include "cli/snipex_split.h"
#include "cli/split_settings.h"
#include "cli/standard_input.h"
#include "cli/undo_command.h"
#include "engine/run_driver.h"
#include "engine/run_guard.h"
#include "engine/split_engine.h"
#include "journal/earlier_splits.h"
#include "journal/journal_trust.h"
#include "journal/undo.h"
#include "journal/journal_lock.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/short_names.h"
#include "platform/host/file_lock.h"
#include "platform/dialogs/message_box.h"
#include "platform/host/scratch_file.h"
#include "platform/host/signal_death.h"
#include "platform/cp932/terminal_text.h"
#include "platform/dos/write_sink.h"
#include "support/fatal_error.h"
#include "support/text.h"
#include "platform/seam/host_files.h"

namespace {

enum Status { kSplit = 0, kFatal = 1, kBadUsage = 2, kNotSplit = 3 };
constexpr int kProblemsFound = 1;  // the status of --check when it found a problem

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t stop_signal = 0;  // the first signal that came

// The status a shell shows for a death by the signal, which the report tells.
int status_after(int signal_number) { return 128 + signal_number; }

// The first signal stops at once as the abort dialog does; the second ends the program where
// it stands, leaving the log as it is and taking away the rest being written beside it (and an
// index being merged).
void on_stop_signal(int signal_number) {
  if (!stop_signal) stop_signal = signal_number;
  interrupts = interrupts + 1;
  if (interrupts < 2) return;
  dos::remove_scratch_files();
  dos::die_by_signal(stop_signal);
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
  std::cerr << kProgramName << ": waiting for another run to finish with " << platform::escape_controls(host_path)
            << std::endl;
}

// A file under a journal's name that the program will not act on is named, whatever -q says:
// someone may have put it there.
void say_distrusted(const std::string& path, const std::string& reason) {
  std::cerr << kProgramName << ": " << platform::escape_controls(path) << ": left alone: " << reason << "\n";
}

constexpr char kStandardInput[] = "-";

// The terminal's boxes, whose last one tells why the engine refused a log.
const platform::ConsoleMessageBoxes* console_boxes = nullptr;

// The log being split, for a fatal error to say where in the script and the log it came from.
struct FatalPlace {
  SplitEngine* engine = nullptr;
  const ScriptNames* scripts = nullptr;
  std::string log;  // as the user named it
} fatal_place;

std::string where_fatal(const platform::MessageBoxRequest& box) {
  SplitEngine* e = fatal_place.engine;
  if (box.caption != kFatalCaption || !e || e->log.line_count == 0) return {};
  // Once the log is read and closed, what fails is what becomes of it.
  if (!e->log.log_file()) return " (at the end of " + fatal_place.log + ")";
  if (e->running_block.script_line == 0) return " (at " + fatal_place.log + ":" + std::to_string(e->log.line_count) + ")";
  std::string script = fatal_place.scripts->shown(e->scripts.loaded_path());
  return " (at " + script + ":" + std::to_string(e->running_block.script_line) + ", " + fatal_place.log + ":" +
         std::to_string(e->running_block.log_line) + ")";
}

struct LogJob {
  std::string shown;  // as the user gave it
  std::string host;
  std::string dir;    // DOS folder
  std::string name;   // 8.3 name: its own, or the alias of a long one
  std::string long_name;  // the host name (UTF-8) where the run knows the log by an alias, else empty
};

int bad_usage(const std::string& message) {
  if (!message.empty()) std::cerr << kProgramName << ": " << platform::escape_controls(message) << "\n";
  std::cerr << "Try '" << kProgramName << " --help' for more information.\n";
  return kBadUsage;
}

// Where the folder part of a path ends: after its last separator, none inside a double-byte
// character of a DOS path.
size_t name_start(const std::string& path, bool dos_form) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (dos_form && is_lead_byte(path[i]) && i + 1 < path.size())
      ++i;
    else if (path[i] == '/' || (dos_form && (path[i] == '\\' || path[i] == ':')))
      start = i + 1;
  }
  return start;
}

std::string place_log(const std::string& path, LogJob& job) {
  std::string error;
  if (is_dos_form(path)) {
    std::string dos = dos_form_text(path, error);
    if (dos.empty()) return error;
    size_t start = name_start(dos, true);
    job.dir = dos.substr(0, start > 2 && dos[start - 1] == '\\' ? start - 1 : start);
    job.host = dos::to_host(dos.c_str());
    job.name = dos.substr(start);
    return {};
  }
  size_t start = name_start(path, false);
  job.dir = dos_folder(start == 0 ? "." : (start == 1 ? "/" : path.substr(0, start - 1)), error);
  if (job.dir.empty()) return error;
  size_t failed_at = 0;
  // A name without a code page 932 form is known by its alias.
  if (!platform::utf8_to_cp932_exact(path.substr(start), job.name, failed_at)) job.name.clear();
  return {};
}

std::string dos_path_of(const LogJob& job) { return job.dir + (job.dir.back() == '\\' ? "" : "\\") + job.name; }

// A log whose name DOS cannot hold is split under the alias of its host name, made in its
// host folder; everything done to its files is done under the host's names.
std::string give_alias(const std::string& path, LogJob& job) {
  std::string host_name = job.host.substr(name_start(job.host, false));
  std::string host_dir = dos::to_host(job.dir.c_str());
  job.name = dos::alias_of_entry(host_dir, host_name);
  if (job.name.empty()) return path + ": no short name is free for it in its folder";
  job.long_name = host_name;
  if (!names_same_file(job.host, dos_path_of(job))) return path + ": its short name reads as another file";
  return {};
}

std::string check_log(const std::string& path, LogJob& job) {
  job.shown = path;
  job.host = path;
  std::string error = place_log(path, job);
  if (!error.empty()) return error;
  if (job.dir.size() >= kPathSize) return path + ": the path is too long";
  if (!host::is_regular_file(job.host)) return path + ": no such log file";
  // No DOS path leads to a hidden file, so no alias can either.
  if (job.host[name_start(job.host, false)] == '.')
    return path + ": a hidden file (its name begins with a dot); give the log a name of its own";
  if (!dos::is_8_3_name(job.name)) return give_alias(path, job);
  if (!names_same_file(job.host, dos_path_of(job))) return path + ": the name reads as another file in DOS form";
  return {};
}

// "-": what comes in is split from a copy, which only a disposition that leaves the log as it
// is can take, and only once.
std::string take_standard_input(const Settings& settings, StandardInputLog& standard_input, LogJob& job) {
  if (settings.LogDisp != 0)
    return "-: standard input can be split only with --disp=0: there is no file to replace by its rest";
  std::string error;
  std::string copy = standard_input.take(error);
  if (copy.empty()) return error.empty() ? "-: standard input can be given only once" : error;
  error = check_log(copy, job);
  job.shown = kStandardInput;
  return error;
}

// The log's path as the user gave it, with the extension of its name replaced.
std::string with_extension(const std::string& shown, const char* ext) {
  size_t start = name_start(shown, is_dos_form(shown));
  size_t dot = shown.find_last_of('.');
  return (dot == std::string::npos || dot < start ? shown : shown.substr(0, dot)) + "." + ext;
}

// A disposition that replaces a log is never silent about it; a dry run tells what a run would do.
void tell_disposition(const LogJob& job, int disposition, bool dry_run) {
  std::string backup = platform::escape_controls(with_extension(job.shown, dos::kLogBackupExt));
  std::string what;
  if (disposition == kBackupLog)
    what = dry_run ? "would be replaced by its rest; the log as it was would be kept as " + backup
                   : "replaced by its rest; the log as it was is now " + backup;
  else if (disposition == kReplaceLog)
    what = dry_run ? "would be replaced by its rest; the log as it was would be deleted"
                   : "replaced by its rest; the log as it was is deleted";
  else
    return;
  std::cerr << kProgramName << ": " << platform::escape_controls(job.shown) << ": " << what << "\n";
}

// What a log's own name is, when it is not a regular file.
const char* kind_of_entry(unsigned mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a folder";
  return "a socket";
}

// A disposition that replaces a log renames the entry its name is: a link would become
// NAME.bak and the file it leads to would stay as it was, there to be split again. The name is
// looked at itself (lstat), whatever it leads to.
bool may_replace(const LogJob& job, int disposition) {
  if (disposition != kBackupLog && disposition != kReplaceLog) return true;
  host::FileState st = host::state_of(job.host);
  if (!st.exists || st.regular) return true;
  std::cerr << kProgramName << ": " << platform::escape_controls(job.shown) << ": not split: with --disp="
            << disposition << " the log must be a regular file of its own, not " << kind_of_entry(st.type)
            << "; split it with -d 0" << (S_ISLNK(st.type) ? ", or name the file it leads to" : "") << "\n";
  return false;
}

enum class LogResult { kSplit, kNotStarted, kAborted };

// A split that the journal shows as made already would double every output; the question is
// asked as the backup question is, once the script has loaded (start_log then finds it loaded).
// Which step of starting the log refused it, none when it started.
std::optional<RefusedAt> start_refused(SplitEngine& engine, const LogJob& job) {
  if (!may_replace(job, engine.settings.LogDisp)) return RefusedAt::kNotRegular;
  if (engine.scripts.load(engine.settings.Script) != 0) return RefusedAt::kScript;
  if (!journal::may_split_again(dos::to_host(engine.settings.OutDir), job.host, job.name.c_str()))
    return RefusedAt::kSplitAgain;
  if (!engine.start_log(job.name.c_str())) return RefusedAt::kEngine;
  return std::nullopt;
}

bool start(SplitEngine& engine, const LogJob& job, RunRecords& records) {
  std::string log = engine.log.full_path(job.name.c_str());
  records.log_starting(log, job.name, dos::to_host(log.c_str()), engine.settings.LogDisp);
  if (std::optional<RefusedAt> step = start_refused(engine, job)) {
    std::string box = console_boxes ? console_boxes->last_text() : std::string();
    records.summary().log_not_started(
        refusal_reason(*step, box, job.name, engine.settings.OutDir, engine.settings.LogDisp));
    return false;
  }
  records.log_began(engine.log.full_path(job.name.c_str()));
  return true;
}

// The log is stepped as the desktop program's batch steps it, a stop signal taken for its abort.
LogResult split_log(SplitEngine& engine, const LogJob& job, ProgressLine& progress, RunRecords& records) {
  if (!engine.log.set_dir(job.dir.c_str())) return LogResult::kNotStarted;  // check_log refused it
  dos::set_current_drive(job.dir[0]);
  dos::change_dir(job.dir.c_str());
  if (interrupts) return LogResult::kAborted;
  if (!start(engine, job, records)) return interrupts ? LogResult::kAborted : LogResult::kNotStarted;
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

// The logs after one that was not split are not started, and are named all the same: the
// summary and the report list every log given.
void tell_not_reached(const std::vector<LogJob>& jobs, const LogJob* from, const Settings& settings, RunRecords& records) {
  for (const LogJob* job = from; job != jobs.data() + jobs.size(); ++job) {
    std::string dos = job->dir + (job->dir.back() == '\\' ? "" : "\\") + job->name;
    records.log_not_reached(dos, job->name, job->host, settings.LogDisp,
                            refusal_reason(RefusedAt::kNotReached, "", job->name, settings.OutDir, settings.LogDisp));
  }
}

// The main script as the user named it: as given to -s, else the Script setting.
ScriptNames script_names(const SplitOptions& options, const Settings& settings) {
  ScriptNames names;
  names.add(settings.Script, options.script.empty() ? platform::cp932_to_utf8(settings.Script) : options.script);
  return names;
}

// A fatal error unwinds through here: the engine goes with it, closing what the failed log
// held and throwing its partial rest away; the log itself stays as it was.
int split_all(const SplitOptions& options, SplitEngine& engine, const std::vector<LogJob>& jobs,
              RunRecords& records) {
  ProgressLine progress(progress_wanted(options.quiet, isatty(STDERR_FILENO), std::getenv("TERM")));
  // Without a line to draw the engine need not even write its progress texts.
  platform::progress_dialog = progress.enabled() ? &progress : nullptr;
  int status = kSplit;
  for (const LogJob& job : jobs) {
    fatal_place.log = job.shown;
    if (log_looks_like_utf8(job.host))
      std::cerr << kProgramName << ": " << platform::escape_controls(utf8_log_warning(job.shown)) << "\n";
    LogResult result = split_log(engine, job, progress, records);
    progress.clear();
    if (result == LogResult::kSplit) {
      if (!options.quiet) tell_disposition(job, engine.settings.LogDisp, options.dry_run);
      continue;
    }
    status = kNotSplit;
    if (result == LogResult::kAborted) {
      std::cerr << kProgramName << ": interrupted: " << platform::escape_controls(job.host)
                << " was left as it was\n";
      status = status_after(stop_signal);
    }
    tell_not_reached(jobs, &job + 1, engine.settings, records);
    break;
  }
  platform::progress_dialog = nullptr;
  return status;
}

// What the trace and the report must never be written over.
RunFiles run_files(const std::vector<LogJob>& jobs, const Settings& settings) {
  RunFiles files;
  for (const LogJob& job : jobs) files.logs.push_back(job.host);
  files.out_dir = dos::to_host(settings.OutDir);
  files.read.push_back(dos::to_host(settings.Script));
  if (settings.ini_path[0]) files.read.push_back(dos::to_host(settings.ini_path));
  return files;
}

// A run beside an undo stopped part way would mix what it writes with what is taken back.
std::string check_no_undo_pending(const Settings& settings) {
  if (!journal::undo_pending(dos::to_host(settings.OutDir))) return {};
  return platform::cp932_to_utf8(settings.OutDir) + ": an --undo there was stopped part way; run --undo again first";
}

int split_logs(const SplitOptions& options, Settings& settings, std::optional<dos::WriteSink>& sink,
               std::unique_ptr<RunRecords>& records, StandardInputLog& standard_input) {
  SplitEngine e(settings);
  std::string error = prepare_settings(options, settings, false);
  if (error.empty()) error = check_no_undo_pending(settings);
  if (!error.empty()) return bad_usage(error);
  std::vector<LogJob> jobs(options.logs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    error = options.logs[i] == kStandardInput ? take_standard_input(settings, standard_input, jobs[i])
                                              : check_log(options.logs[i], jobs[i]);
    if (!error.empty()) return bad_usage(error);
  }
  // A dry run writes nothing from here on: the files it would change are changed in memory.
  if (options.dry_run) sink.emplace();
  records = std::make_unique<RunRecords>(options, settings.OutDir, run_files(jobs, settings), error);
  if (!error.empty()) {
    records.reset();
    return bad_usage(error);
  }
  DryRunBoxes questions(platform::message_box_seam(), records->summary());
  std::optional<platform::ScopedMessageBoxSeam> answered;
  if (options.dry_run) answered.emplace(&questions);
  e.guard.wait_for_others = !options.no_wait;
  if (!options.quiet) dos::set_lock_wait_notice(say_waiting);
  ScriptNames names = script_names(options, settings);
  ConsoleScriptReport report(names);
  struct Placed {  // the engine and the names go with this scope; a later box has no place
    Placed(SplitEngine& e, const ScriptNames& names) { fatal_place = {&e, &names, {}}; }
    ~Placed() { fatal_place = {}; }
  } placed(e, names);
  e.scripts.set_report(&report);
  e.scripts.set_script_encoding(options.script_encoding);
  e.observer = records->observer();
  return split_all(options, e, jobs, *records);
}

// The records of the run are written once the engine has gone, so that they see every file
// as the run leaves it, a log abandoned after a fatal error included.
int run(const SplitOptions& options) {
  Settings settings;
  std::optional<dos::WriteSink> sink;
  std::unique_ptr<RunRecords> records;
  StandardInputLog standard_input;
  int status;
  try {
    status = split_logs(options, settings, sink, records, standard_input);
  } catch (const support::FatalError& fatal) {
    if (records) {
      records->summary().log_failed();
      records->end(fatal.status);
    }
    throw;
  }
  return records ? records->end(status) : status;
}

int undo(const SplitOptions& options) {
  Settings settings;
  std::string error = prepare_out_dir(options, settings);
  if (!error.empty()) return bad_usage(error);
  if (!options.quiet) dos::set_lock_wait_notice(say_waiting);
  dos::FileLock folder;
  if (!journal::lock_for_undo(settings.OutDir, folder, !options.no_wait))
    return interrupts ? status_after(stop_signal) : kNotSplit;
  return undo_command(dos::to_host(settings.OutDir), options.quiet);
}

int check(const SplitOptions& options) {
  Settings settings;
  std::string error = prepare_settings(options, settings, true);
  if (!error.empty()) return bad_usage(error);
  ScriptNames names = script_names(options, settings);
  bool clean = check_scripts(settings.Script, names, options.script_encoding, options.quiet, std::cout);
  return clean ? kSplit : kProblemsFound;
}

}  // namespace

int snipex_split_main(int argc, char** argv) {
  SplitOptions options;
  std::string error;
  bool usable = parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error);
  if (options.help) {
    std::cout << kUsage;
    return kSplit;
  }
  if (options.version) {
    std::cout << kProgramName << " " << SNIPEX_VERSION << "\n";
    return kSplit;
  }
  if (!usable) return bad_usage(error);

  platform::ConsoleMessageBoxes boxes(kProgramName);
  boxes.set_yes_answer(options.yes);
  boxes.set_addition(where_fatal);
  choose_shown_paths(options);
  boxes.set_wording(shown_text);
  console_boxes = &boxes;
  platform::ScopedMessageBoxSeam seam(&boxes);
  dos::use_prefix(dos::default_prefix());
  journal::set_distrust_notice(say_distrusted);
  catch_stop_signals();
  int status;
  try {
    status = options.undo ? undo(options) : options.check ? check(options) : run(options);
  } catch (const support::FatalError& fatal) {
    platform::progress_dialog = nullptr;
    status = fatal.status;
  }
  // Ended by the signal, a shell's loop over logs stops at the first Ctrl-C instead of going
  // on to the next log.
  if (stop_signal) dos::die_by_signal(stop_signal);
  return status;
}
