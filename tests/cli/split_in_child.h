// snipex-split run in a child process of the test instead of from its file, so that the
// child's system calls can be failed, held or made the moment of a kill (tests/testing/call_faults.h).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/testing/call_faults.h"

namespace testing_support {

/// The counts of every kind of call a child made, one line each in the order of Call.
std::vector<long> read_call_counts(const std::string& path);

/// Starts the command with `args` as start_program does (see run_program.h), in a child of this
/// process whose calls go through a CallFaults that `arrange` sets up first. With `counts_path`,
/// the child writes the counts of its calls there at the end (read_call_counts).
pid_t start_split_in_child(const std::vector<std::string>& args, const std::string& cwd, const std::string& prefix,
                           const std::string& err_path, const std::function<void(CallFaults&)>& arrange,
                           const std::string& counts_path = "");

}  // namespace testing_support
