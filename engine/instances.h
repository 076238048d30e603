// The engine's single instances, made in the order the program has always made them.
#pragma once

#include "engine/line_buffer.h"
#include "engine/log.h"
#include "engine/run_guard.h"
#include "engine/split_run.h"
#include "script/script_store.h"
#include "script/var.h"
#include "support/settings.h"

/// LOG makes its temporary name, ScriptStore takes its two areas, Settings prepares its key
/// table; destruction runs the other way. The guard holds the locks of the log being split.
struct EngineInstances {
  LOG log;
  ScriptStore scripts;
  Settings settings;
  VAR vars;
  LineBuffer output;
  SplitRun run;
  RunGuard guard;
};

/// The instances in use; installed by EngineScope.
EngineInstances& engine();

/// Makes a set of instances and installs it for its lifetime (one per program; one per test).
class EngineScope {
 public:
  EngineScope();
  ~EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;
  EngineInstances& objects() { return objects_; }

 private:
  EngineInstances objects_;
  EngineInstances* previous_;
};
