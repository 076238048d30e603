// Splitting one log: start it, step through it a line at a time, finish it.
#pragma once

/// The caption of the boxes that start_log shows.
constexpr const char kRunCaption[] = "Snipex実行";

/// Begins splitting the log `name` (an 8.3 name in the log directory LOG::dir): 1 when it is
/// ready to be stepped, 0 when it is not to be split (script failed, backup question No).
int start_log(const char* name);
/// Processes the next line: 0 when the log has ended, 1 when no output file is open after the
/// step, 2 when one is. `abort_mode`: 0 normal, 1 stop at once, 2 stop after this log.
int step_line(int abort_mode);
/// Ends the log; `completed` is 1 after a normal run to its end, 0 when it is abandoned.
void finish_log(int completed);
/// After a fatal error has ended a run anywhere in a log: closes the log and every file the
/// run holds open and deletes the rest file while the log is still as it was. Touches nothing
/// else: output files already written stay. Does nothing when no log was being split.
void abandon_log_after_fatal();
