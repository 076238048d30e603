// The run driver: the words the front ends step a log with (how a batch goes on, what a step
// left), and the steps of starting, stepping and finishing a log that SplitEngine's start_log,
// step_line and finish_log (split_engine.cpp) take in turn.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_time.h"
#include "platform/host/held_log.h"

class LOG;
class SplitEngine;
class TempFile;
class VAR;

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

// The steps of the engine's own methods; the front ends step a log only through those.

/// True for a disposition that puts the rest in the log's place (kBackupLog, kReplaceLog).
bool changes_log(int disposition);
/// The DOS paths of the log, its rest (LOG::temp_name) and NAME.bak of the log `name`.
std::string log_path(LOG& log);
std::string temp_path(LOG& log);
std::string backup_path(LOG& log, const char* name);
/// The open log's packed date and time; 0 when it cannot be read.
dos::Stamp log_stamp(LOG& log);
/// YEAR, MONTH, DAY, HOUR, MIN and SEC of `stamp` into `vars`.
void store_date_variables(VAR& vars, const dos::Stamp& stamp);
/// False when the log `name` is not to be split under its disposition: its backup would be the
/// log itself, or an existing backup was not to be run over (a box said so or asked).
bool may_split(SplitEngine& engine, const char* name);
/// Makes the rest beside the log when the disposition needs one. False when the new log could
/// not get the old one's owner (a box said so); no rest is left then.
bool open_rest(SplitEngine& engine);
/// The progress texts of a log just started and of one disposed of.
void show_log_started(LOG& log);
void show_log_done(LOG& log);
/// Closes the written rest, fatal when its writes failed, and gives it `stamp`.
void close_rest(TempFile& rest, const dos::Stamp& stamp);
/// After a log read to its end: fatal, with the log left as it was, when reading it stopped
/// short of text the disposition would lose or when it grew meanwhile (its rest put beside it).
void check_reading_ended(SplitEngine& engine, dos::ReadEnd end);
/// The disposition of the log read to its end: left as it is, or replaced by its rest.
void dispose(SplitEngine& engine, int disposition);
