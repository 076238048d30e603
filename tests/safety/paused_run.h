// snipex-split run with the pause library preloaded (pause_shim.cpp): it stops at the first open
// of a chosen file, the test changes the folders around it, and the run goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"

namespace testing_support {

struct Pause {
  std::string at;           // a part of the path; empty: the run is not stopped
  bool after_open = false;  // stop once the file is open, else just before
};

/// Runs `program` as run_program does. When the run opens a path holding `pause.at`, it waits
/// there while `while_paused` runs; `paused` tells whether it came to that open at all.
ProgramResult run_paused(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                         const std::string& prefix, const Pause& pause, const std::function<void()>& while_paused,
                         bool& paused);

}  // namespace testing_support
