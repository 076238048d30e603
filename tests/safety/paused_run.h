// snipex-split started with the call shim (tests/testing/call_shim.cpp), so that a test can
// stop it at a chosen call, change files or start another run at that exact moment, and let it
// go on; and a way to see that a run waits for another's lock. Every wait here ends by a
// deadline: a run that never gets where it is waited for is killed, and the test fails saying
// what it waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/cli/run_program.h"

namespace testing_support {

class PausedRun {
 public:
  /// Starts snipex-split with `args` in `cwd`, to stop at `moments` (SNIPEX_PAUSE_AT of the
  /// shim); its FIFOs and standard error go in `scratch` (a folder), named after `tag`.
  PausedRun(const std::string& moments, const std::vector<std::string>& args, const std::string& cwd,
            const std::string& prefix, const std::string& scratch, const std::string& tag);
  ~PausedRun();
  PausedRun(const PausedRun&) = delete;
  PausedRun& operator=(const PausedRun&) = delete;

  /// Waits until the run stops at its next moment and returns what the shim said of it
  /// ("CALL PATH"); empty when the run ended instead, or was killed at the deadline.
  std::string wait_paused();
  /// Lets the run go on from where it stopped.
  void go();
  /// Lets the run go on (from every moment still to come) and waits for its end.
  ProgramResult finish();
  pid_t pid() const { return pid_; }

 private:
  bool ended();
  void kill_for_not(const std::string& what);

  pid_t pid_ = -1;
  int ready_ = -1;
  int go_ = -1;
  std::string moments_;
  std::string err_path_;
  std::string heard_;   // what came from the shim and was not taken yet
  std::string killed_;  // what the run was waited for in vain, when the test killed it
  bool ended_ = false;
  int wait_status_ = 0;
};

/// Starts snipex-split as start_program does, with standard error in `scratch`/err-`tag`.txt.
pid_t start_split(const std::vector<std::string>& args, const std::string& cwd, const std::string& prefix,
                  const std::string& scratch, const std::string& tag);
ProgramResult wait_split(pid_t pid, const std::string& scratch, const std::string& tag);

/// Waits until the process `pid` is blocked on a lock (as /proc/locks shows a waiter); false
/// when it ended first, or when the deadline passed (it is then killed, to be reaped by the
/// caller's wait).
bool waits_for_a_lock(pid_t pid);
/// Waits until a signal sent to `pid` is no longer pending (its handler has it); false when
/// the process ended first, or when the deadline passed (it is then killed).
bool signal_taken(pid_t pid, int signal_number);

}  // namespace testing_support
