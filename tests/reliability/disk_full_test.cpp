// Splits that run out of room: a write that fails with ENOSPC (through the system-call seam, at
// each write of a run in turn), or a file size limit (RLIMIT_FSIZE through prlimit). The run
// must end with status 1 and the file it could not write named, the log byte for byte as it
// was, no rest left, and nothing changed outside the output folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"
#include "tests/testing/tree_listing.h"

namespace {

using testing_support::Call;
using testing_support::CallMatch;
using testing_support::CallFaults;
using testing_support::ProgramResult;
using testing_support::SplitFolder;

constexpr long kSmall = 1 << 20;
constexpr long kMostWrites = 100;  // more writes of one file than a run of these logs makes
const char* const kWriteFailed = reinterpret_cast<const char*>(u8")に書き込めません.");

// "Msg ALL" every 50 lines: for a script that opens its output again for each message.
std::string numbered_log(size_t bytes) {
  std::string log = "No.1 ALL\r\n";
  for (int i = 0; log.size() < bytes; ++i) {
    if (i % 50 == 0) log += "Msg ALL\r\n";
    log += "line " + std::to_string(i) + " of a log that fills the disk\r\n";
  }
  return log;
}

struct Case {
  const char* name;
  const char* script;   // "\n" line ends
  const char* failing;  // in the message: the file that could not be written
};

// Everything to the rest, or everything to one output file, opened once or for every message
// (the file is then kept open between messages and written out later).
const Case kCases[] = {
    {"rest", "QQQQ\t//OPEN Q.TXT\n", "temp$AA.AAA"},
    {"output", "No.# *\t//OPEN $1.TXT\n", "ALL.TXT"},
    {"output opened for every message", "Msg *\t//OPEN $0.TXT\n", "ALL.TXT"},
};

class DiskFull : public SplitFolder {
 protected:
  void write_script(const char* text) {
    std::string script;
    for (const char* p = text; *p; ++p) script += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    write("t.scr", script);
  }

  // -y: each run splits the same log again after a failed one, which the journal knows.
  ProgramResult split(const std::function<void(CallFaults&)>& arrange) {
    return run_in_child({"-y", "-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"}, arrange);
  }

  void expect_failed_run(const ProgramResult& r, const Case& c) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.failing + std::string(kWriteFailed)), std::string::npos) << r.err;
  }
};

// Each write of the file in turn fails, until the file has no such write left.
TEST_F(DiskFull, AWriteThatFailsLeavesTheLogAsItWas) {
  std::string log = numbered_log(600 * 1024);
  std::string failed_mark = prefix.root() + "/failed";
  for (const Case& c : kCases) {
    write_script(c.script);
    long n = 1;
    for (; n <= kMostWrites; ++n) {
      SCOPED_TRACE(std::string(c.name) + ", write " + std::to_string(n));
      write("logs/A.LOG", log);
      std::remove(path("out/ALL.TXT").c_str());
      std::remove(failed_mark.c_str());
      testing_support::TreeListing before = testing_support::list_tree(prefix.root());
      CallMatch write_n{Call::kWrite, n, std::string("/") + c.failing};
      ProgramResult r = split([&](CallFaults& faults) {
        faults.at(write_n, [&] {
          prefix.write(failed_mark, "");
          return ENOSPC;
        });
      });
      if (!prefix.exists(failed_mark)) {
        EXPECT_EQ(r.status, 0) << r.err;
        break;
      }
      expect_failed_run(r, c);
      EXPECT_TRUE(read("logs/A.LOG") == log);
      EXPECT_EQ(listing("logs"), "A.LOG ");
      EXPECT_EQ(testing_support::tree_changes(before, testing_support::list_tree(prefix.root()),
                                              {"work/out", "stderr.txt", "failed"}),
                "");
    }
    EXPECT_GT(n, 2) << c.name << ": the file is written in several blocks";
    EXPECT_LE(n, kMostWrites) << c.name;
  }
}

TEST_F(DiskFull, AFileSizeLimitLeavesTheLogAsItWas) {
  // Past the limit a write fails with EFBIG instead of ending the program, as SIGXFSZ would.
  signal(SIGXFSZ, SIG_IGN);
  std::string log = numbered_log(3 * kSmall / 2);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    write_script(c.script);
    write("logs/A.LOG", log);
    ProgramResult r = run_under({"/usr/bin/prlimit", "--fsize=" + std::to_string(kSmall)},
                                {"-y", "-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"});
    expect_failed_run(r, c);
    EXPECT_TRUE(read("logs/A.LOG") == log);
    EXPECT_EQ(listing("logs"), "A.LOG ");
    std::remove(path("out/ALL.TXT").c_str());
  }
  signal(SIGXFSZ, SIG_DFL);
}

// The merged index is written beside the old one: a full disk leaves the old one whole.
TEST_F(DiskFull, AnIndexThatCannotBeRewrittenStaysAsItWas) {
  std::string index = "Board list\r\n";  // one listing of 999 boards: merged, it stays as long
  for (int n = 999; n >= 1; --n)
    index += std::to_string(n + 1000).substr(1) + " the title of a board, long enough to fill the disk\r\n";
  write("out/LIST.TXT", index);
  write_script("IDX\t//OPEN LIST.TXT\n\t//UPDATE ,1,3\n");
  write("logs/A.LOG", "before\r\nIDX\r\nafter\r\n");
  ProgramResult r = split([](CallFaults& faults) { faults.fail({Call::kWrite, 1, "/index$"}, ENOSPC); });
  expect_failed_run(r, {"index", "", "LIST.TXT"});
  EXPECT_TRUE(read("out/LIST.TXT") == index + "IDX\r\nafter\r\n");  // closed, not merged
  EXPECT_EQ(listing("out"), "LIST.TXT ");
  EXPECT_EQ(read("logs/A.LOG"), "before\r\nIDX\r\nafter\r\n");
  EXPECT_EQ(listing("logs"), "A.LOG ");
}

}  // namespace
