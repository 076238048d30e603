// snipex-split run in a folder of a fresh prefix: work/t.scr, work/logs/, work/out/.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/cli/split_in_child.h"
#include "tests/testing/temp_prefix.h"

namespace testing_support {

class SplitFolder : public ::testing::Test {
 protected:
  SplitFolder();

  /// Runs snipex-split in the work folder.
  ProgramResult run(const std::vector<std::string>& args);
  /// The same under `wrapper` (a program that runs the rest of its arguments, as prlimit does).
  ProgramResult run_under(const std::vector<std::string>& wrapper, const std::vector<std::string>& args);
  /// The same in a child process of the test, whose system calls go through the CallFaults
  /// that `arrange` sets up (see tests/cli/split_in_child.h); with `counts_path` the child
  /// writes the counts of its calls there.
  ProgramResult run_in_child(const std::vector<std::string>& args, const std::function<void(CallFaults&)>& arrange,
                             const std::string& counts_path = "");

  /// Host path of a path in the work folder.
  std::string path(const std::string& relative) const { return work + "/" + relative; }
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  /// The names in a folder of the work folder, sorted, each followed by a space; the files of
  /// the run's journal (".snipex-...") are left out.
  std::string listing(const std::string& relative) const;
  /// The text-mode lines of every file in a folder of the work folder.
  std::vector<std::string> lines_in(const std::string& relative) const;

  TempPrefix prefix;
  std::string work;
};

/// The lines a text-mode reader sees in `bytes`: CRs dropped, nothing after a 0x1A, and a last
/// line without its newline counted as a line.
std::vector<std::string> text_lines(const std::string& bytes);
/// The bytes the program writes for a text it has read: the text-mode lines, each with CR LF.
std::string dos_copy(const std::string& bytes);

}  // namespace testing_support
