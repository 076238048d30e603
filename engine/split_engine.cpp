// The engine's objects, each given what it works on, and its three methods that a front end
// splits a log with; their steps are the run driver's (run_driver.cpp).
#include "engine/split_engine.h"

#include "engine/commands.h"
#include "platform/cache/open_outputs.h"
#include "support/fatal_error.h"
#include "support/format.h"

SplitEngine::SplitEngine(Settings& settings_of_front_end)
    : settings(settings_of_front_end), routing(log, output, settings_of_front_end, observer) {}

// The locks come before the backup question, so that the answer is about the backup as it is
// once no other run can change it.
int SplitEngine::start_log(const char* name) {
  if (scripts.load(settings.Script) != 0) return 0;
  if (!open_guarded_log(*this, name, changes_log(settings.LogDisp))) return 0;
  if (!may_split(*this, name) || !open_rest(*this)) {
    log.close();
    release_guard(*this);
    return 0;
  }
  routing.log_files.take(log_path(log), routing.rest_output() ? temp_path(log) : "", backup_path(log, name), settings.OutDir);
  routing.current_output = routing.rest_output();
  vars.clear();
  store_date_variables(vars, log_stamp(log));
  show_log_started(log);
  return 1;
}

StepResult SplitEngine::step_line(AbortMode mode) {
  if (!log.next()) return StepResult::kLogEnded;
  int to_output = 1;
  routing.current_output = run_blocks(*this, routing.current_output, to_output, mode);
  routing.write_line(to_output ? routing.current_output : routing.rest_output());
  return routing.current_output == routing.rest_output() ? StepResult::kNoOutputOpen : StepResult::kOutputOpen;
}

void SplitEngine::finish_log(bool completed) {
  dos::Stamp stamp = log_stamp(log);
  // A read error reads as the end of the log: the rest then lacks the lines after it, and
  // must not take the log's place.
  bool read_whole = !log.log_file() || !log.log_file()->read_failed();
  dos::ReadEnd end = dos::ReadEnd::kWhole;
  if (completed && changes_log(settings.LogDisp) && log.log_file()) end = guard.log.end_reading(*log.log_file());
  log.close();
  routing.close_output(routing.current_output);
  routing.current_output = nullptr;
  close_cached_outputs();
  bool had_rest = routing.rest_output() != nullptr;
  if (had_rest) {
    routing.flush_rest();
    close_rest(routing.rest, stamp);
  }
  if (completed) {
    if (!read_whole) fatal_error(format_text(kReadError, log_path(log).c_str()).c_str());
    check_reading_ended(*this, end);
    dispose(*this, settings.LogDisp);
    show_log_done(log);
  } else if (had_rest && changes_log(settings.LogDisp)) {
    routing.rest.discard();
  }
  // A rest that no disposition took stays beside the log under its temporary name.
  routing.rest.persist();
  routing.log_files.clear();
  if (observer) observer->log_finished(completed ? 1 : 0);
  // Last: until the watchers have heard, no other run may change the files of this one.
  release_guard(*this);
}
