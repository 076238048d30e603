// "-" as the log: standard input split as a log is, with the disposition that leaves it as it
// is, and refused with the others; nothing of its copy is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"
#include "tests/testing/tree_listing.h"

namespace {

using testing_support::ProgramResult;

constexpr char kScript[] = "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n";
// With kScript, "No.1 alpha" opens alpha.TXT, since $1 is the text that * matched, and END closes
// it. The lines before and after belong to no output.
constexpr char kLog[] = "hello\r\nNo.1 alpha\r\nbody\r\nEND\r\nrest\r\n";

class StandardInput : public testing_support::SplitFolder {
 protected:
  StandardInput() {
    write("t.scr", kScript);
    write("logs/A.LOG", kLog);
    prefix.make_dir(prefix.root() + "/tmp");
  }
  // snipex-split with standard input from logs/A.LOG, its copy made in the prefix's tmp/.
  ProgramResult from_stdin(const std::vector<std::string>& args) {
    // The word "sh" fills $0, so "$@" is exactly the command and its arguments. With exec the
    // command takes the shell's place, and the status seen is its own.
    return run_under({"/usr/bin/env", "TMPDIR=" + prefix.root() + "/tmp", "/bin/sh", "-c", "exec \"$@\" < logs/A.LOG",
                      "sh"},
                     args);
  }
};

TEST_F(StandardInput, IsSplitWithTheDispositionThatKeepsTheLogAndRefusedWithTheOthers) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {"-d 0", {"-q", "-s", "t.scr", "-o", "out", "-"}, 0, ""},
      {"-d 1", {"-q", "-s", "t.scr", "-o", "out", "-d", "1", "-"}, 2, "-: standard input can be split only with --disp=0"},
      {"-d 2", {"-q", "-s", "t.scr", "-o", "out", "-d", "2", "-"}, 2, "-: standard input can be split only with --disp=0"},
      {"twice", {"-q", "-s", "t.scr", "-o", "out", "-", "-"}, 2, "-: standard input can be given only once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied before the listing is taken, so that no case sees the output of an earlier one.
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    testing_support::TreeListing before = testing_support::list_tree(prefix.root());
    ProgramResult r = from_stdin(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(read("logs/A.LOG"), kLog);
    // Checked after refusals as well as after the split: a copy of the input may not outlive the
    // run in either case.
    EXPECT_EQ(testing_support::list_tree(prefix.root() + "/tmp"), testing_support::TreeListing{});
    std::string changed = testing_support::tree_changes(before, testing_support::list_tree(prefix.root()),
                                                        {"work/out", "stderr.txt"});
    // Only the output folder and the captured error text may differ from the listing taken before
    // the run.
    EXPECT_EQ(changed, "");
    if (c.status == 0) {
      // The opening line is part of the output, the END line that closes it is not.
      EXPECT_EQ(read("out/alpha.TXT"), "No.1 alpha\r\nbody\r\n");
    }
  }
}

}  // namespace
