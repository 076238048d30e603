// SplitEngine: the splitting engine, one object that each front end owns and hands down.
#pragma once

#include "engine/line_buffer.h"
#include "engine/log.h"
#include "engine/open_names.h"
#include "engine/run_driver.h"
#include "engine/run_guard.h"
#include "engine/run_observer.h"
#include "engine/line_routing.h"
#include "script/script_store.h"
#include "script/var.h"
#include "support/settings.h"

/// LOG, the ScriptStore, VAR, the output LineBuffer and the run's routing state, made in that
/// order (the ScriptStore takes its two areas) and destroyed the other way; the Settings belong to the front end, which reads and writes them.
///
/// The files of a log are handles that the engine's parts hold, so an engine that goes while
/// a log is split (a fatal error unwinding to the front end) abandons that log: everything is
/// closed, the rest deleted, the log left as it was; output files already written stay.
class SplitEngine {
 public:
  explicit SplitEngine(Settings& settings);
  SplitEngine(const SplitEngine&) = delete;
  SplitEngine& operator=(const SplitEngine&) = delete;

  /// Begins splitting the log `name` (an 8.3 name in the log directory LOG::dir): 1 when it is
  /// ready to be stepped, 0 when it is not to be split (script failed, backup question No).
  int start_log(const char* name);
  /// Processes the next line. A log that has ended is left for the front end to finish.
  StepResult step_line(AbortMode mode);
  /// Ends the log; `completed` after a normal run to its end, otherwise it is abandoned.
  void finish_log(bool completed);

  Settings& settings;
  /// Told what the run does as it does it (trace, account, journal); none for a plain run.
  RunObserver* observer = nullptr;
  /// The locks of the log being split: made first and gone last, so that they are held until
  /// everything of an abandoned log is closed and deleted.
  RunGuard guard;
  LOG log;
  ScriptStore scripts;
  VAR vars;
  LineBuffer output{LineBuffer::Held::kForTextFile};
  LineRouting routing;
  /// The block whose commands run, for a fatal error to tell where it came from: the script
  /// line it begins on (0 while none runs; the script is the one loaded) and the log line it
  /// matched.
  struct RunningBlock {
    int script_line = 0;
    long long log_line = 0;
  } running_block;
  /// What OPEN has prepared of the script's arguments and names.
  OpenNames open_names;
};
