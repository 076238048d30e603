// The run driver's steps: the checks and date variables of a log's start, its rest, and the
// disposition of the log at its end, which SplitEngine's methods take in turn.
#include "engine/run_driver.h"

#include <utility>

#include "engine/run_guard.h"
#include "engine/split_engine.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/short_names.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/progress.h"
#include "platform/dos/write_sink.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr const char kStartProgress[] = " %5d  %s";
constexpr const char kDoneProgress[] = " 終了   %s";
constexpr const char kDateVariable[] = "%02d,$%s";

void show_progress(int id, const std::string& text) {
  if (platform::progress_dialog) platform::progress_dialog->set_text(id, text.c_str());
}

}  // namespace

bool changes_log(int disposition) { return disposition == kBackupLog || disposition == kReplaceLog; }

std::string log_path(LOG& log) { return log.full_path(log.name); }

std::string temp_path(LOG& log) { return log.full_path(log.temp_name); }

std::string backup_path(LOG& log, const char* name) {
  char path[kPathSize];
  copy_text(path, sizeof path, log.full_path(name));
  return change_ext(path, dos::kLogBackupExt);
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

namespace {

// The log is deleted only once every line it held is on disk elsewhere: in an output file or
// in the rest. Without that, a power failure right after the delete could leave the log's
// lines nowhere. A log kept as the backup still holds them all, whatever is lost.
void sync_before_deleting(SplitEngine& e) {
  if (!dos::sync_file_systems(e.log.dir(), e.settings.OutDir))
    fatal_error(format_text(kWriteFailed, temp_path(e.log).c_str()).c_str());
}

// The old backup goes; the new one takes the name that the backup's path gives now, or, where
// another file still answers to that path ignoring case, the very name just freed.
std::string make_room_for_backup(LOG& log) {
  std::string backup = backup_path(log, log.name);
  std::string freed;
  if (file_exists(backup.c_str())) {
    freed = dos::to_host(backup.c_str());
    delete_file(backup.c_str());
  }
  return !freed.empty() && dos::exists(backup.c_str()) ? freed : dos::to_host(backup.c_str());
}

// The log is left as it is; its rest, all that no output took of what was read, goes beside it
// under a name that says whose rest it is, unless that name is taken.
[[noreturn]] void put_rest_aside(SplitEngine& e) {
  std::string rest = e.routing.rest.path();
  char aside[kPathSize];
  copy_text(aside, sizeof aside, log_path(e.log).c_str());
  change_ext(aside, dos::kRestAsideExt);
  std::string left_at = rest;
  if (!dos::exists(aside) && dos::rename_no_replace(dos::to_host(rest.c_str()), dos::to_host(aside))) left_at = aside;
  e.routing.rest.persist();
  fatal_error(format_text(kLogChanged, log_path(e.log).c_str(), left_at.c_str()).c_str());
}

}  // namespace

// Text after a 0x1A that reading stopped at was never read: deleting the log would lose it,
// while disposition 1 keeps it, with the whole old log, in the backup.
void check_reading_ended(SplitEngine& e, dos::ReadEnd end) {
  if (end == dos::ReadEnd::kTextAfterMark && e.settings.LogDisp == kReplaceLog)
    fatal_error(format_text(kTextAfterEndMark, log_path(e.log).c_str()).c_str());
  if (end == dos::ReadEnd::kGrown) put_rest_aside(e);
}

namespace {

void after_replacement(SplitEngine& e, const dos::Replacement& r) {
  switch (r.outcome) {
    case dos::Replacement::kReplaced:
      return;
    case dos::Replacement::kChanged:
      put_rest_aside(e);
    case dos::Replacement::kOwnerNotCarried:
      fatal_error(format_text(kOwnerNotCarried, e.log.name).c_str());
    case dos::Replacement::kFailed:
      fatal_error(kRenameFailed);
    case dos::Replacement::kOldSaved:
      std::string saved = dos::from_host(r.saved_at);
      fatal_error(
          format_text(kOldLogSaved, log_path(e.log).c_str(), saved.empty() ? r.saved_at.c_str() : saved.c_str()).c_str());
  }
}

// The watcher hears of it once nothing can refuse it any more and before any file changes,
// so that the journal keeps what is about to go: the old backup and the log.
void tell_disposing(SplitEngine& e, int disposition) {
  if (!e.observer) return;
  std::string log = log_path(e.log);
  std::string backup = disposition == kBackupLog ? backup_path(e.log, e.log.name) : std::string();
  const std::string& rest = e.routing.rest.path();
  e.observer->log_disposing({log.c_str(), backup.c_str(), rest.c_str(), disposition});
}

// A dry run's files are changed only in memory, where no other program can reach them: the
// names are simply moved there.
void dispose_in_sink(SplitEngine& e, int disposition) {
  std::string log = log_path(e.log);
  if (disposition == kBackupLog) {
    std::string backup = backup_path(e.log, e.log.name);
    if (file_exists(backup.c_str())) delete_file(backup.c_str());
    rename_ext(log.c_str(), dos::kLogBackupExt);
  } else {
    delete_file(log.c_str());
  }
  e.routing.rest.persist();
  rename_file(e.routing.rest.path().c_str(), log.c_str());
}

}  // namespace

// The rest takes the log's place only while the log is still the file that was read; the
// old backup goes only once that is known. The log's lines then stay somewhere whatever
// happens: in the log, the backup, the rest or an output.
void dispose(SplitEngine& e, int disposition) {
  if (!changes_log(disposition)) return;
  if (disposition == kReplaceLog) sync_before_deleting(e);
  if (!e.guard.log.still_same()) put_rest_aside(e);
  tell_disposing(e, disposition);
  if (dos::write_sink()) return dispose_in_sink(e, disposition);
  std::string backup = disposition == kBackupLog ? make_room_for_backup(e.log) : std::string();
  std::string save_as = dos::to_host(backup_path(e.log, e.log.name).c_str());
  std::string rest = dos::to_host(e.routing.rest.path().c_str());
  dos::Replacement r = e.guard.log.replace(rest, backup, save_as);
  // Once the log has left its name, whatever happens now, the rest stays where it is.
  if (r.outcome == dos::Replacement::kReplaced || r.outcome == dos::Replacement::kOldSaved) e.routing.rest.persist();
  after_replacement(e, r);
}

namespace {

// The watchers hear of each name of the rest before its file is made: a journal records it
// first, so that a run killed at any moment is taken back whole.
class RestNames : public dos::UniqueNameWatch {
 public:
  explicit RestNames(RunObserver* observer) : observer_(observer) {}
  void creating(const char* path) override {
    if (observer_) observer_->rest_creating(path);
  }
  void taken(const char* path) override {
    if (observer_) observer_->rest_taken(path);
  }

 private:
  RunObserver* observer_;
};

}  // namespace

// The rest is made beside the log, with the log's owner, group and mode from the start: a run
// that could not give them to the new log would replace a log of someone else's.
bool open_rest(SplitEngine& e) {
  if (e.settings.LogDisp == kLeaveLog) return true;
  RestNames names(e.observer);
  OpenFile rest = e.log.create_rest(&names);  // which names temp_name
  e.routing.start_rest(std::move(rest), temp_path(e.log));
  if (changes_log(e.settings.LogDisp)) e.routing.rest_output()->will_become(e.guard.log.host_path());
  if (!changes_log(e.settings.LogDisp) || e.guard.log.give_owner(e.routing.rest_output()->descriptor())) return true;
  e.routing.rest.discard();
  platform::MessageBox(platform::main_window, format_text(kOwnerNotCarried, e.log.name).c_str(), kRunCaption,
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

// Disposition 1 makes NAME.bak of the log: a log whose backup name is its own is not split.
bool may_split(SplitEngine& e, const char* name) {
  if (e.settings.LogDisp != kBackupLog) return true;
  std::string backup = backup_path(e.log, name);
  unsigned icon = platform::MB_ICONEXCLAMATION;
  if (backup_is_the_log(e, backup.c_str())) {
    platform::MessageBox(platform::main_window, format_text(kBackupIsLog, name).c_str(), kRunCaption,
                         platform::MB_OK | icon);
    return false;
  }
  if (!file_exists(backup.c_str())) return true;
  int answer = platform::MessageBox(platform::main_window, format_text(kBackupExists, name).c_str(), kRunCaption,
                                    platform::MB_YESNO | icon);
  return answer != platform::IDNO;
}

void show_log_started(LOG& log) {
  show_progress(platform::kProgressInput, format_text(kStartProgress, 1, log.name));
  show_progress(platform::kProgressOutput, "");
}

void show_log_done(LOG& log) { show_progress(platform::kProgressInput, format_text(kDoneProgress, log.name)); }
