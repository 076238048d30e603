// snipex-split --undo: takes back the last run into the output folder and says what it did,
// or why it changed nothing.
#pragma once

#include <string>

/// `out_dir` is the host path of the output folder. Returns the exit status: 0 the run was
/// taken back, 1 the undo stopped part way (another --undo finishes it), 3 nothing was
/// changed (no run to take back, or a file has changed since the run).
int undo_command(const std::string& out_dir, bool quiet);
