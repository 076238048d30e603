// A log that is not split is told with the reason and what to do, and every log given is in
// the summary and the report, those after it too ("not started").
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"

namespace {

using testing_support::ProgramResult;

// Splits two logs in one run while something keeps the first from being split, and checks what the
// user is told. Standard error and the JSON report must both give the reason for A.LOG and list
// B.LOG as not started, the status must be 3, and both logs must keep their bytes. Each case's
// prepare function sets up its obstacle just before the run, and the end of the loop takes it away
// again.
constexpr char kScript[] = "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n";
constexpr char kLog[] = "No.1 alpha\r\nbody\r\nEND\r\n";

class NotSplit : public testing_support::SplitFolder {
 public:
  // The cases are free functions of the fixture.
  using SplitFolder::run;
  using SplitFolder::write;

  // Runs once for the test, not once for each case, so the loop has to restore what a case
  // changes.
  NotSplit() {
    write("t.scr", kScript);
    write("logs/A.LOG", kLog);
    write("logs/B.LOG", kLog);
  }
};

TEST_F(NotSplit, TheReasonIsToldAndTheLogsAfterItAreListed) {
  struct Case {
    const char* what;
    std::function<void(NotSplit&)> prepare;
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {"the backup question answered No",
       [](NotSplit& t) { t.write("logs/A.bak", "an older backup\r\n"); },
       {"-d", "1"},
       "its backup NAME.bak is there and the question whether to run over it was answered No; give -y to run over it"},
      {"a script that does not load", [](NotSplit& t) { t.write("t.scr", "A\t//FROB x\r\n"); }, {},
       "the script did not load (its problems are told above); mend it and look at it with --check"},
      {"the question before splitting it again answered No",
       [](NotSplit& t) { EXPECT_EQ(t.run({"-q", "-s", "t.scr", "-o", "out", "logs/A.LOG"}).status, 0); },
       {},
       "a journal shows it split into this output folder already and the question whether to split it again was "
       "answered No; give -y to split it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefix.make_dir(path("out"));
    // Comes after out is made, because the last case first does a real split into it. No case
    // gives -y to the run that follows, so its question ends in No.
    c.prepare(*this);
    std::vector<std::string> args = {"-s", "t.scr", "-o", "out", "--report=report.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"logs/A.LOG", "logs/B.LOG"});
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(std::string("  log       not split: ") + c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("B.LOG: 0 lines"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  log       not split: not started, as a log before it was not split"), std::string::npos)
        << r.err;
    std::string report = read("report.json");
    EXPECT_NE(report.find("\"name\": \"B.LOG\""), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("\"reason\": \"") + c.reason), std::string::npos) << report;
    EXPECT_NE(report.find("\"reason\": \"not started, as a log before it was not split\""), std::string::npos);
    EXPECT_EQ(read("logs/A.LOG"), kLog);
    EXPECT_EQ(read("logs/B.LOG"), kLog);
    std::filesystem::remove_all(path("out"));
    std::remove(path("logs/A.bak").c_str());
    // Undoes the case with the unknown command word; the split that prepares the next case needs a
    // script that loads.
    write("t.scr", kScript);
  }
}

}  // namespace
