// Splitting one log: the start with its checks and date variables, the steps, and the
// disposition of the log at its end.
#include "engine/run_driver.h"

#include "engine/commands.h"
#include "engine/instances.h"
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

std::string log_path() { return engine().log.full_path(engine().log.name); }

std::string backup_path(const char* name) {
  char path[kPathSize];
  copy_text(path, sizeof path, engine().log.full_path(name));
  return change_ext(path, kBackupExt);
}

dos::Stamp log_stamp() {
  dos::Stamp stamp;
  File* file = engine().log.log_file();
  if (file) file->get_stamp(stamp);  // the stamp's result is not needed: a failure leaves 0
  return stamp;
}

// YEAR, MONTH, DAY, HOUR, MIN and SEC from the log's packed stamp, two digits each.
void store_date_variables(const dos::Stamp& stamp) {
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
    engine().vars.storeUvar(format_text(kDateVariable, value, f.name).c_str());
  }
}

// The rest file was written and closed; it takes the log's date and time.
void close_rest(const dos::Stamp& stamp) {
  EngineInstances& e = engine();
  std::string temp = e.log.full_path(e.log.temp_name);
  File* rest = e.run.rest_output;
  e.run.rest_output = nullptr;
  if (!close_file(rest)) fatal_error(format_text(kWriteFailed, temp.c_str()).c_str());
  File* again = open_file(temp.c_str(), "r");
  again->set_stamp(stamp);
  close_file(again);
}

// The log is deleted only once every line it held is on disk elsewhere: in an output file or
// in the rest. Without that, a power failure right after the delete could leave the log's
// lines nowhere. A log kept as the backup still holds them all, whatever is lost.
void sync_before_deleting() {
  EngineInstances& e = engine();
  if (!dos::sync_file_systems(e.log.dir, e.settings.OutDir))
    fatal_error(format_text(kWriteFailed, e.log.full_path(e.log.temp_name)).c_str());
}

void dispose(int disposition) {
  EngineInstances& e = engine();
  if (disposition != kBackupLog && disposition != kReplaceLog) return;
  std::string log = log_path();
  std::string temp = e.log.full_path(e.log.temp_name);
  std::string backup = disposition == kBackupLog ? backup_path(e.log.name) : std::string();
  if (e.observer) e.observer->log_disposing({log.c_str(), backup.c_str(), temp.c_str(), disposition});
  if (disposition == kReplaceLog) sync_before_deleting();
  if (disposition == kBackupLog) {
    if (file_exists(backup.c_str())) delete_file(backup.c_str());
    rename_ext(log.c_str(), kBackupExt);
  } else {
    delete_file(log.c_str());
  }
  // The log has left its name: whatever happens now, the rest stays where it is.
  e.run.rest_is_partial = false;
  rename_file(temp.c_str(), log.c_str());
}

}  // namespace

int start_log(const char* name) {
  EngineInstances& e = engine();
  if (e.scripts.load(e.settings.Script) != 0) return 0;
  if (e.settings.LogDisp == kBackupLog && file_exists(backup_path(name).c_str())) {
    int answer = platform::MessageBox(platform::main_window, format_text(kBackupExists, name).c_str(),
                                      kRunCaption, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    if (answer == platform::IDNO) return 0;
  }
  e.log.open(name);
  e.run.rest_output =
      e.settings.LogDisp == kKeepLog ? nullptr : open_file(e.log.full_path(e.log.temp_name), "w");
  e.run.rest_is_partial = e.run.rest_output != nullptr;
  e.run.current_output = e.run.rest_output;
  e.vars.clear();
  store_date_variables(log_stamp());
  show_progress(platform::kProgressInput, format_text(kStartProgress, 1, e.log.name));
  show_progress(platform::kProgressOutput, "");
  return 1;
}

int step_line(int abort_mode) {
  EngineInstances& e = engine();
  if (!e.log.next()) {
    if (abort_mode == 0) finish_log(1);
    return 0;
  }
  int keep = 1;
  e.run.current_output = run_blocks(e.run.current_output, keep, abort_mode);
  write_line(keep ? e.run.current_output : e.run.rest_output);
  return e.run.current_output == e.run.rest_output ? 1 : 2;
}

void finish_log(int completed) {
  EngineInstances& e = engine();
  dos::Stamp stamp = log_stamp();
  // A read error reads as the end of the log: the rest then lacks the lines after it, and
  // must not take the log's place.
  bool read_whole = !e.log.log_file() || !e.log.log_file()->read_failed();
  e.log.close();
  close_output(e.run.current_output);
  e.run.current_output = nullptr;
  close_kept_files();
  bool had_rest = e.run.rest_output != nullptr;
  if (had_rest) close_rest(stamp);
  if (completed == 1) {
    if (!read_whole) fatal_error(format_text(kReadError, log_path().c_str()).c_str());
    dispose(e.settings.LogDisp);
    show_progress(platform::kProgressInput, format_text(kDoneProgress, e.log.name));
  } else if (had_rest && (e.settings.LogDisp == kBackupLog || e.settings.LogDisp == kReplaceLog)) {
    delete_file(e.log.full_path(e.log.temp_name));
  }
  e.run.rest_is_partial = false;
  if (e.observer) e.observer->log_finished(completed);
}

void abandon_log_after_fatal() {
  EngineInstances& e = engine();
  e.log.close();
  // current_output may name a file that a block's commands have closed since: the files
  // that are really open are output_file and rest_output.
  e.run.current_output = nullptr;
  if (e.run.output_file) close_file(e.run.output_file);
  e.run.output_file = nullptr;
  e.output.clear();
  e.log.out_name[0] = 0;
  e.log.space = 0;
  // The run has already failed: a second failure adds nothing.
  dos::close_kept_files();
  dos::kept_write_failure();
  if (e.run.rest_output) close_file(e.run.rest_output);
  e.run.rest_output = nullptr;
  if (e.run.rest_is_partial) dos::remove_file(e.log.full_path(e.log.temp_name));
  e.run.rest_is_partial = false;
}
