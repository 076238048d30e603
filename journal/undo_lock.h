// What an undo holds so that it never mixes with a run into the same output folder: the
// folder's lock, which a run holds while it splits a log, taken only once no run still writes
// the newest journal there (a run holds its journal locked from its first record to its end,
// the time between its logs included).
#pragma once

#include "platform/host/file_lock.h"

namespace journal {

/// Locks the output folder `dos_out_dir` in `folder` for an undo, waiting for the runs into it
/// when `wait`. False when a run is in the way and waiting was not wanted (a box said so) or a
/// signal came while waiting; nothing is held then.
bool lock_for_undo(const char* dos_out_dir, dos::FileLock& folder, bool wait);

/// Locks the journal a run has just made, open as `fd`, for as long as it stays open.
void hold_journal(int fd);

}  // namespace journal
