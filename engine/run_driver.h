// The words the run driver and the front ends that step it share: how a batch goes on, and
// what a step left. The driver itself is SplitEngine's start_log, step_line and finish_log.
#pragma once

#include <cstdint>

/// The caption of the boxes that start_log shows.
constexpr const char kRunCaption[] = "Snipex実行";

/// How a batch goes on; every step is given it.
enum class AbortMode : int16_t {
  kRunNormally = 0,   // every log to its end, then the next
  kStopAtOnce = 1,    // no new output file; the batch ends once none is open
  kStopAfterLog = 2,  // the current log to its end, then abandoned; no further log
};

/// What a step left behind it.
enum class StepResult {
  kLogEnded = 0,      // there was no line left: the log is to be finished
  kNoOutputOpen = 1,  // lines go to the rest
  kOutputOpen = 2,    // lines go to an output file
};

/// True when a front end stops stepping the log after a step that gave `result` under
/// `mode`. It then ends the log with finish_log(mode == AbortMode::kRunNormally): only a log
/// read to its end in a normal run is disposed of.
inline bool stops_stepping(StepResult result, AbortMode mode) {
  return result == StepResult::kLogEnded ||
         (result == StepResult::kNoOutputOpen && mode == AbortMode::kStopAtOnce);
}
