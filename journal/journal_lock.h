// The journal's lock: a run holds its journal locked from its first record to its end (the
// time between its logs included), which is how an undo tells that a run into the folder is
// still under way; and the undo's lock of the output folder, taken between such runs.
#pragma once

#include <string>

#include "engine/run_guard.h"
#include "platform/host/file_lock.h"

namespace journal {

/// Whether a run still writes the newest journal in the host folder `folder`; with `wait`,
/// until it ends. A file under a journal's name that is no journal of this user's is passed
/// over: no run of ours holds it.
RunInFolder last_run_state(const std::string& folder, bool wait);

/// Locks the output folder `dos_out_dir` in `folder` for an undo, between the runs into it
/// (lock_output_folder_between_runs, engine/run_guard.h), waiting for them when `wait`.
bool lock_for_undo(const char* dos_out_dir, dos::FileLock& folder, bool wait);

/// Locks the journal a run has just made, open as `fd`, for as long as it stays open.
void hold_journal(int fd);

}  // namespace journal
