// The two words through which the progress dialog, the abort dialog and the batch run talk.
#pragma once

#include <cstdint>

/// How the batch goes on; passed to every step_line.
enum : int16_t {
  kRunNormally = 0,   // every log to its end, then the next
  kStopAtOnce = 1,    // no new output file; the batch ends once none is open
  kStopAfterLog = 2,  // the current log to its end, then abandoned; no further log
};

/// 1 from a press of the abort button until the next step of a tick reads it.
extern int16_t abort_requested;
extern int16_t abort_mode;
