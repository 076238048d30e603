// Taking the locks of a split in one order, the output folder before the log, so that two
// runs never wait for each other: a run holds at most one log, and it waits for a log only
// while it holds an output folder that the log's holder does not want.
#include "engine/run_guard.h"

#include "platform/seam/host_files.h"

#include "engine/run_driver.h"
#include "engine/split_engine.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"

namespace {

constexpr int kMostReopens = 100;  // a name that keeps being replaced is given up on
constexpr int kMostRounds = 100;   // runs that keep starting one after another are given up on

void refuse(const char* text, const char* what) {
  platform::MessageBox(platform::main_window, format_text(text, what).c_str(), kRunCaption,
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool hold_log(SplitEngine& e, const char* name, bool changes_log) {
  for (int i = 0; i < kMostReopens; ++i) {
    e.log.open(name);
    dos::HeldLog::Hold hold = e.guard.log.hold(*e.log.log_file(), !changes_log, e.guard.wait_for_others);
    if (hold == dos::HeldLog::Hold::kHeld) return true;
    if (hold == dos::HeldLog::Hold::kMoved) continue;  // another run's rest took the name meanwhile
    e.log.close();
    if (hold == dos::HeldLog::Hold::kFailed) break;
    if (hold == dos::HeldLog::Hold::kBusy) refuse(kLogBusy, name);
    return false;
  }
  e.log.close();
  fatal_error(format_text(kOpenFailed, e.log.full_path(name), "r").c_str());
}

}  // namespace

// A folder that cannot be opened takes no output either: the first OPEN says so.
bool lock_output_folder(dos::FileLock& lock, const char* out_dir, bool wait) {
  switch (lock.lock_folder(out_dir, wait)) {
    case dos::LockResult::kBusy:
      refuse(kOutDirBusy, out_dir);
      return false;
    case dos::LockResult::kInterrupted:
      return false;
    default:
      return true;
  }
}

bool lock_output_folder_between_runs(dos::FileLock& lock, const char* out_dir, bool wait, RunInFolderCheck running) {
  std::string host = dos::to_host(out_dir);
  for (int round = 0; round < kMostRounds; ++round) {
    RunInFolder state = running(host, wait);
    if (state == RunInFolder::kInterrupted) return false;
    if (state == RunInFolder::kRunning) return refuse(kOutDirBusy, out_dir), false;
    if (!lock_output_folder(lock, out_dir, wait)) return false;
    if (running(host, false) == RunInFolder::kNone) return true;
    lock.release();  // a run began meanwhile and waits for the folder: it goes first
  }
  refuse(kOutDirBusy, out_dir);
  return false;
}

bool open_guarded_log(SplitEngine& e, const char* name, bool changes_log) {
  if (!lock_output_folder(e.guard.out_dir, e.settings.OutDir, e.guard.wait_for_others)) return false;
  if (hold_log(e, name, changes_log)) return true;
  release_guard(e);
  return false;
}

void release_guard(SplitEngine& e) {
  e.guard.log.release();
  e.guard.out_dir.release();
}

bool backup_is_the_log(SplitEngine& e, const char* backup_path) {
  File* log = e.log.log_file();
  return log && host::state_of(dos::to_host(backup_path), host::Links::kFollowed)
                    .same_inode(host::state_of(log->descriptor()));
}
