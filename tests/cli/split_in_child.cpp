// The child: what the parent left of the platform layer's state let go, then the command.
#include "tests/cli/split_in_child.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "cli/snipex_split.h"
#include "platform/cache/folder_index.h"
#include "tests/cli/run_program.h"

namespace testing_support {
namespace {

void write_counts(const CallFaults& faults, const std::string& path) {
  std::ofstream out(path);
  // One line per kind, zero counts included, because read_call_counts tells the kinds apart only
  // by position.
  for (int kind = 0; kind < platform::sys::kCallKinds; ++kind) out << faults.count(static_cast<Call>(kind)) << "\n";
}

int run_command(std::vector<std::string> args) {
  // The pointers lead into the strings of args, this function's own copy, so they stay valid and
  // writable until the command returns. The closing null is not counted: two arguments give four
  // pointers and a count of 3.
  std::vector<char*> argv;
  static char program[] = "snipex-split";
  argv.push_back(program);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return snipex_split_main(static_cast<int>(args.size() + 1), argv.data());
}

}  // namespace

std::vector<long> read_call_counts(const std::string& path) {
  std::ifstream in(path);
  std::vector<long> counts;
  for (long n; in >> n;) counts.push_back(n);
  // A file that is absent or ends early leaves the remaining kinds at zero, so callers can index
  // by any Call.
  counts.resize(platform::sys::kCallKinds);
  return counts;
}

pid_t start_split_in_child(const std::vector<std::string>& args, const std::string& cwd, const std::string& prefix,
                           const std::string& err_path, const std::function<void(CallFaults&)>& arrange,
                           const std::string& counts_path) {
  auto body = [&] {
    // The parent's folder indexes follow its own notices; the command makes its own.
    dos::forget_folder_indexes();
    // Declared before the command runs and alive until write_counts has read it.
    CallFaults faults;
    arrange(faults);
    int status = run_command(args);
    // Output still buffered by either library goes out before the counts file is written.
    std::cout.flush();
    std::fflush(nullptr);
    if (!counts_path.empty()) write_counts(faults, counts_path);
    return status;
  };
  return start_child(body, cwd, prefix, err_path);
}

}  // namespace testing_support
