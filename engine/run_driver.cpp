// Splitting one log: the start with its checks and date variables, the steps, and the
// disposition of the log at its end.
#include "engine/run_driver.h"

#include "engine/commands.h"
#include "engine/instances.h"
#include "engine/run_guard.h"
#include "platform/dos_names.h"
#include "platform/kept_files.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/scratch_file.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr const char kBackupExists[] = "  %sのバックアップ・ファイルが\n既に存在します。構わず実行しますか？";
constexpr const char kStartProgress[] = " %5d  %s";
constexpr const char kDoneProgress[] = " 終了   %s";
constexpr const char kDateVariable[] = "%02d,$%s";
constexpr const char kBackupExt[] = "bak";
constexpr const char kRestAsideExt[] = "rst";  // the rest of a log that changed while it was split

enum Disposition { kKeepLog = 0, kBackupLog = 1, kReplaceLog = 2 };

bool changes_log(int disposition) { return disposition == kBackupLog || disposition == kReplaceLog; }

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

// While the rest is only a copy of part of the unchanged log, a run that cannot finish throws
// it away; a signal that ends the program at once does too.
void set_rest_partial(bool partial) {
  EngineInstances& e = engine();
  e.run.rest_is_partial = partial;
  if (partial)
    dos::set_scratch_file(e.run.rest_output->host_path());
  else
    dos::clear_scratch_file();
}

// The old backup goes; the new one takes the name that the backup's path gives now, or, where
// another file still answers to that path ignoring case, the very name just freed.
std::string make_room_for_backup() {
  std::string backup = backup_path(engine().log.name);
  std::string freed;
  if (file_exists(backup.c_str())) {
    freed = dos::to_host(backup.c_str());
    delete_file(backup.c_str());
  }
  return !freed.empty() && dos::exists(backup.c_str()) ? freed : dos::to_host(backup.c_str());
}

// The log is left as it is; its rest, all that no output took of what was read, goes beside it
// under a name that says whose rest it is, unless that name is taken.
[[noreturn]] void keep_rest_aside() {
  EngineInstances& e = engine();
  std::string rest = e.log.full_path(e.log.temp_name);
  char aside[kPathSize];
  copy_text(aside, sizeof aside, e.log.full_path(e.log.name));
  change_ext(aside, kRestAsideExt);
  std::string kept = rest;
  if (!dos::exists(aside) && dos::rename_no_replace(dos::to_host(rest.c_str()), dos::to_host(aside))) kept = aside;
  set_rest_partial(false);
  fatal_error(format_text(kLogChanged, log_path().c_str(), kept.c_str()).c_str());
}

void check_reading_ended(dos::ReadEnd end) {
  if (end == dos::ReadEnd::kTextAfterMark) fatal_error(format_text(kTextAfterEndMark, log_path().c_str()).c_str());
  if (end == dos::ReadEnd::kGrown) keep_rest_aside();
}

void after_replacement(const dos::Replacement& r) {
  EngineInstances& e = engine();
  switch (r.outcome) {
    case dos::Replacement::kReplaced:
      return;
    case dos::Replacement::kChanged:
      keep_rest_aside();
    case dos::Replacement::kOwnerNotKept:
      fatal_error(format_text(kOwnerNotKept, e.log.name).c_str());
    case dos::Replacement::kFailed:
      fatal_error(kRenameFailed);
    case dos::Replacement::kOldKept:
      std::string kept = dos::from_host(r.kept_at);
      fatal_error(format_text(kOldLogKept, log_path().c_str(), kept.empty() ? r.kept_at.c_str() : kept.c_str()).c_str());
  }
}

// The rest takes the log's place only while the log is still the file that was read; the
// old backup goes only once that is known. The log's lines then stay somewhere whatever
// happens: in the log, the backup, the rest or an output.
void dispose(int disposition) {
  EngineInstances& e = engine();
  if (!changes_log(disposition)) return;
  if (disposition == kReplaceLog) sync_before_deleting();
  if (!e.guard.log.still_same()) keep_rest_aside();
  std::string backup = disposition == kBackupLog ? make_room_for_backup() : std::string();
  std::string keep_as = dos::to_host(backup_path(e.log.name).c_str());
  std::string rest = dos::to_host(e.log.full_path(e.log.temp_name));
  dos::Replacement r = e.guard.log.replace(rest, backup, keep_as);
  if (r.outcome == dos::Replacement::kReplaced || r.outcome == dos::Replacement::kOldKept) set_rest_partial(false);
  after_replacement(r);
}

// The rest is made beside the log, with the log's owner, group and mode from the start: a run
// that could not give them to the new log would replace a log of someone else's.
bool open_rest() {
  EngineInstances& e = engine();
  e.run.rest_output = nullptr;
  if (e.settings.LogDisp == kKeepLog) return true;
  e.run.rest_output = e.log.create_rest();
  set_rest_partial(true);
  if (!changes_log(e.settings.LogDisp) || e.guard.log.give_owner(e.run.rest_output->descriptor())) return true;
  File::close_for_good(e.run.rest_output);
  e.run.rest_output = nullptr;
  dos::remove_file(e.log.full_path(e.log.temp_name));
  set_rest_partial(false);
  platform::MessageBox(platform::main_window, format_text(kOwnerNotKept, e.log.name).c_str(), kRunCaption,
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

// Disposition 1 makes NAME.bak of the log: a log whose backup name is its own is not split.
bool may_split(const char* name) {
  EngineInstances& e = engine();
  if (e.settings.LogDisp != kBackupLog) return true;
  std::string backup = backup_path(name);
  unsigned icon = platform::MB_ICONEXCLAMATION;
  if (backup_is_the_log(backup.c_str())) {
    platform::MessageBox(platform::main_window, format_text(kBackupIsLog, name).c_str(), kRunCaption,
                         platform::MB_OK | icon);
    return false;
  }
  if (!file_exists(backup.c_str())) return true;
  int answer = platform::MessageBox(platform::main_window, format_text(kBackupExists, name).c_str(), kRunCaption,
                                    platform::MB_YESNO | icon);
  return answer != platform::IDNO;
}

void stop_before_start() {
  engine().log.close();
  release_guard();
}

}  // namespace

// The locks come before the backup question, so that the answer is about the backup as it is
// once no other run can change it.
int start_log(const char* name) {
  EngineInstances& e = engine();
  if (e.scripts.load(e.settings.Script) != 0) return 0;
  if (!open_guarded_log(name, changes_log(e.settings.LogDisp))) return 0;
  if (!may_split(name) || !open_rest()) {
    stop_before_start();
    return 0;
  }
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
  dos::ReadEnd end = dos::ReadEnd::kWhole;
  if (completed == 1 && changes_log(e.settings.LogDisp) && e.log.log_file())
    end = e.guard.log.end_reading(*e.log.log_file());
  e.log.close();
  close_output(e.run.current_output);
  e.run.current_output = nullptr;
  close_kept_files();
  bool had_rest = e.run.rest_output != nullptr;
  if (had_rest) close_rest(stamp);
  if (completed == 1) {
    if (!read_whole) fatal_error(format_text(kReadError, log_path().c_str()).c_str());
    check_reading_ended(end);
    dispose(e.settings.LogDisp);
    show_progress(platform::kProgressInput, format_text(kDoneProgress, e.log.name));
  } else if (had_rest && changes_log(e.settings.LogDisp)) {
    delete_file(e.log.full_path(e.log.temp_name));
  }
  e.run.rest_is_partial = false;
  dos::clear_scratch_file();
  release_guard();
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
  dos::clear_scratch_file();
  release_guard();
}
