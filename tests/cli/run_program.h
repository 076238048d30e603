// Running snipex-split as a separate process, as a user or a cron job does.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// How long a test waits for a program it started before it kills it: far beyond what any
/// run of the tests takes, so that a program that hangs fails its test instead of stopping it.
constexpr int kMostSecondsForAProgram = 120;
/// The status of a program that was killed for not ending in time.
constexpr int kNeverEnded = -2;

/// Waits for the child `pid` to end for at most `seconds`; then kills it and reaps it. False
/// when it had to be killed.
bool wait_with_deadline(pid_t pid, int& status, int seconds);
/// Milliseconds of a clock that only goes forward, for the deadlines of waits.
long long monotonic_ms();

struct ProgramResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string err;  // standard error
  std::string out;  // standard output
};

/// Further variables of a program's environment, each a name and a value.
using Environment = std::vector<std::pair<std::string, std::string>>;

/// Runs `body` in a child process of the test, in `cwd`, with SNIPEX_PREFIX set to `prefix`
/// (and `env`), standard input from /dev/null and standard error to `err_path`; the child ends
/// with the status `body` gives, without running anything of the test after it.
pid_t start_child(const std::function<int()>& body, const std::string& cwd, const std::string& prefix,
                  const std::string& err_path, const Environment& env = {});
/// Starts the program with `args` in `cwd`, with SNIPEX_PREFIX set to `prefix` (and `env`) and
/// standard input from /dev/null. Returns its pid; standard error goes to `err_path`, standard
/// output to `err_path` with ".out" after it (which wait_program reads and removes).
pid_t start_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& prefix, const std::string& err_path, const Environment& env = {});
ProgramResult wait_program(pid_t pid, const std::string& err_path);
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                          const std::string& prefix);

/// What a run wrote on standard error without the summary that ends it (its lines are the
/// trailing ones that do not begin with "snipex-split: ", as every message does).
std::string without_summary(const std::string& err);

}  // namespace testing_support
