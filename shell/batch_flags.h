// The two words through which the progress dialog, the abort dialog and the batch run talk.
#pragma once

#include <cstdint>

#include "engine/run_driver.h"

/// 1 from a press of the abort button until the next step of a tick reads it.
extern int16_t abort_requested;
/// How the batch goes on; passed to every step_line.
extern AbortMode abort_mode;
