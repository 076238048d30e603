#include "platform/windows/win_exec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos/dos_names.h"
#include "platform/windows/qt_testing.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;
using win::WinExec;

class WinExecTest : public testing::Test {
 protected:
  void SetUp() override {
    out_ = prefix_.root() + "/probe.out";
    // Set before any start, because the probe inherits the environment as it is at that moment.
    setenv("SNIPEX_PROBE_OUT", out_.c_str(), 1);
  }
  void TearDown() override { unsetenv("SNIPEX_PROBE_OUT"); }

  // The probe runs on its own; its list of arguments appears whole once it is done.
  std::string arguments() {
    windows_testing::run_until([&] { return prefix_.exists(out_); });
    return prefix_.read(out_);
  }

  TempPrefix prefix_;
  std::string out_;
};

TEST_F(WinExecTest, DosPathArgumentsArriveAsHostPaths) {
  // The file exists under capitals while the command line names it in small letters, so the host
  // path must come from a lookup. "plain" has no colon or backslash and arrives as it is.
  prefix_.write(prefix_.host("LOGS/A.LOG"), "log");
  std::string line = std::string(WINEXEC_PROBE) + " C:\\logs\\a.log plain";
  EXPECT_GE(WinExec(line.c_str(), win::SW_SHOWNORMAL), 32u);
  EXPECT_EQ(arguments(), prefix_.host("LOGS/A.LOG") + "\nplain\n");
}

TEST_F(WinExecTest, AProgramNamedByADosPathIsFound) {
  std::string dos_program = dos::from_host(WINEXEC_PROBE);
  ASSERT_FALSE(dos_program.empty());  // drive Z: is the host's root
  // The two spaces before "next" must not produce an empty argument.
  std::string line = dos_program + " \"two words\"  next";
  EXPECT_GE(WinExec(line.c_str(), win::SW_SHOWNORMAL), 32u);
  // Quotes keep a word together; runs of spaces part words.
  EXPECT_EQ(arguments(), "two words\nnext\n");
}

TEST_F(WinExecTest, JapaneseWordsAreHandedOverInUtf8) {
  std::string line = std::string(WINEXEC_PROBE) + " " + windows_testing::sjis(u8"日本語");
  EXPECT_GE(WinExec(line.c_str(), win::SW_SHOWNORMAL), 32u);
  EXPECT_EQ(arguments(), std::string(reinterpret_cast<const char*>(u8"日本語")) + "\n");
}

TEST_F(WinExecTest, FailuresGiveTheNumbersOfWindows) {
  struct Case {
    std::string line;
    unsigned result;
  };
  std::string not_a_program = prefix_.root() + "/data.txt";
  prefix_.write(not_a_program, "just text");
  // Blank lines hold no word and give 2, as does a path through a folder that does not exist. The
  // text file exists but may not be executed, which gives 5.
  for (const Case& c : {Case{"snipex-no-such-program C:\\A.LOG", 2}, Case{"", 2}, Case{"   ", 2},
                        Case{prefix_.root() + "/nowhere/program", 2}, Case{not_a_program, 5}}) {
    EXPECT_EQ(WinExec(c.line.c_str(), win::SW_SHOWNORMAL), c.result) << c.line;
  }
}

}  // namespace
