// Splitting one log: the start with its checks and date variables, the steps, and the
// disposition of the log at its end.
#include "engine/run_driver.h"

#include "engine/commands.h"
#include "engine/split_engine.h"
#include "platform/dos_file_system.h"
#include "platform/kept_files.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr const char kBackupExists[] = "  %sのバックアップ・ファイルが\n既に存在します。構わず実行しますか？";
constexpr const char kRunCaption[] = "Snipex実行";
constexpr const char kStartProgress[] = " %5d  %s";
constexpr const char kDoneProgress[] = " 終了   %s";
constexpr const char kDateVariable[] = "%02d,$%s";
constexpr const char kBackupExt[] = "bak";

enum Disposition { kKeepLog = 0, kBackupLog = 1, kReplaceLog = 2 };

void show_progress(int id, const std::string& text) {
  if (platform::progress_dialog) platform::progress_dialog->set_text(id, text.c_str());
}

std::string log_path(LOG& log) { return log.full_path(log.name); }

std::string temp_path(LOG& log) { return log.full_path(log.temp_name); }

std::string backup_path(LOG& log, const char* name) {
  char path[kPathSize];
  copy_text(path, sizeof path, log.full_path(name));
  return change_ext(path, kBackupExt);
}

dos::Stamp log_stamp(LOG& log) {
  dos::Stamp stamp;
  File* file = log.log_file();
  if (file) file->get_stamp(stamp);  // the stamp's result is not needed: a failure leaves 0
  return stamp;
}

// YEAR, MONTH, DAY, HOUR, MIN and SEC from the log's packed stamp, two digits each.
void store_date_variables(VAR& vars, const dos::Stamp& stamp) {
  struct Field {
    const char* name;
    int value;
  };
  const Field fields[] = {
      {"YEAR", (stamp.date >> 9) + 80},   {"MONTH", (stamp.date >> 5) & 0x0F},
      {"DAY", stamp.date & 0x1F},         {"HOUR", stamp.time >> 11},
      {"MIN", (stamp.time >> 5) & 0x3F},  {"SEC", (stamp.time & 0x1F) * 2},
  };
  for (const Field& f : fields) {
    int value = f.value >= 100 ? f.value - 100 : f.value;
    vars.storeUvar(format_text(kDateVariable, value, f.name).c_str());
  }
}

// The rest file is written out and closed; it takes the log's date and time.
void close_rest(TempFile& rest, const dos::Stamp& stamp) {
  if (!rest.close()) fatal_error(format_text(kWriteFailed, rest.path().c_str()).c_str());
  OpenFile again = open_file(rest.path().c_str(), "r");
  again->set_stamp(stamp);
  again.close();
}

// The log is deleted only once every line it held is on disk elsewhere: in an output file or
// in the rest. Without that, a power failure right after the delete could leave the log's
// lines nowhere. A log kept as the backup still holds them all, whatever is lost.
void sync_before_deleting(SplitEngine& e) {
  if (!dos::sync_file_systems(e.log.dir(), e.settings.OutDir))
    fatal_error(format_text(kWriteFailed, temp_path(e.log).c_str()).c_str());
}

void dispose(SplitEngine& e, int disposition) {
  if (disposition != kBackupLog && disposition != kReplaceLog) return;
  if (disposition == kReplaceLog) sync_before_deleting(e);
  std::string log = log_path(e.log);
  const std::string& temp = e.run.rest.path();
  if (disposition == kBackupLog) {
    std::string backup = backup_path(e.log, e.log.name);
    if (file_exists(backup.c_str())) delete_file(backup.c_str());
    rename_ext(log.c_str(), kBackupExt);
  } else {
    delete_file(log.c_str());
  }
  // The log has left its name: whatever happens now, the rest stays where it is.
  e.run.rest.keep();
  rename_file(temp.c_str(), log.c_str());
}

}  // namespace

int SplitEngine::start_log(const char* name) {
  if (scripts.load(settings.Script) != 0) return 0;
  if (settings.LogDisp == kBackupLog && file_exists(backup_path(log, name).c_str())) {
    int answer = platform::MessageBox(platform::main_window, format_text(kBackupExists, name).c_str(),
                                      kRunCaption, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    if (answer == platform::IDNO) return 0;
  }
  log.open(name);
  if (settings.LogDisp != kKeepLog) run.start_rest(temp_path(log));
  run.log_files.take(log_path(log), run.rest_output() ? temp_path(log) : "", backup_path(log, name), settings.OutDir);
  run.current_output = run.rest_output();
  vars.clear();
  store_date_variables(vars, log_stamp(log));
  show_progress(platform::kProgressInput, format_text(kStartProgress, 1, log.name));
  show_progress(platform::kProgressOutput, "");
  return 1;
}

StepResult SplitEngine::step_line(AbortMode mode) {
  if (!log.next()) return StepResult::kLogEnded;
  int keep = 1;
  run.current_output = run_blocks(*this, run.current_output, keep, mode);
  run.write_line(keep ? run.current_output : run.rest_output());
  return run.current_output == run.rest_output() ? StepResult::kNoOutputOpen : StepResult::kOutputOpen;
}

void SplitEngine::finish_log(bool completed) {
  dos::Stamp stamp = log_stamp(log);
  // A read error reads as the end of the log: the rest then lacks the lines after it, and
  // must not take the log's place.
  bool read_whole = !log.log_file() || !log.log_file()->read_failed();
  log.close();
  run.close_output(run.current_output);
  run.current_output = nullptr;
  close_kept_files();
  bool had_rest = run.rest_output() != nullptr;
  if (had_rest) close_rest(run.rest, stamp);
  if (completed) {
    if (!read_whole) fatal_error(format_text(kReadError, log_path(log).c_str()).c_str());
    dispose(*this, settings.LogDisp);
    show_progress(platform::kProgressInput, format_text(kDoneProgress, log.name));
  } else if (had_rest && (settings.LogDisp == kBackupLog || settings.LogDisp == kReplaceLog)) {
    run.rest.discard();
  }
  // A rest that no disposition took stays beside the log under its temporary name.
  run.rest.keep();
  run.log_files.clear();
}
