// A fatal error anywhere in a log: the engine, going as the error unwinds, closes what the run
// held and throws the partial rest away, and the log stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/run_driver.h"
#include "platform/dos/dos_file_system.h"
#include "script/var.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "tests/engine/split_fixture.h"

namespace {

using testing_support::SplitFixture;

constexpr const char* kLog = "hello\nNo.12 alpha\nbody\nEND\nrest\nNo.13 beta\nmore\nEND\nlast\n";

int open_descriptors() {
  int count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
       ++it)
    ++count;
  return count;
}

class Abandon : public SplitFixture {};

TEST_F(Abandon, AFatalErrorLeavesTheLogAndNoRest) {
  struct Case {
    const char* what;
    const char* script;
    std::string message;
    std::string log = kLog;
  };
  std::string many_lines;
  for (int i = 0; i < 210; ++i) many_lines += std::to_string(i) + "\n";
  // A folder where the backup should be: the old backup cannot be deleted.
  const Case cases[] = {
      {"an output that cannot be opened", "No.# *\t//OPEN $1.TXT\n",
       format_text(kOpenFailed, "C:\\OUT\\beta.TXT", "a+")},
      {"in the block that opened an output", "No.# *\t//OPEN $1.TXT\n\t//STORE no name\n", kStoreUvarFailed},
      {"LOADSCR of a missing script", "No.13 *\t//LOADSCR NONE.SCR\n\nNo.# *\t//OPEN $1.TXT\n",
       format_text(kOpenFailed, "c:\\scr\\none.scr", "r")},
      {"an index update that cannot make its backup", "No.# *\t//OPEN $1.TXT\n\nEND\t//UPDATE ,1,3,X\n",
       kDeleteFailed},
      {"an index update at the end of the log", "No.13 *\t//OPEN X$0.TXT\n\t//UPDATE ,1,3,X\n", kDeleteFailed},
      {"too many variables", "*\t//STORE x,$V[$0]\n", format_text(kTooManyVariables, kMaxVariables), many_lines},
  };
  prefix.make_dir(prefix.host("OUT/beta.TXT"));  // a folder where an output should be
  prefix.make_dir(prefix.host("OUT/alpha.X"));
  prefix.make_dir(prefix.host("OUT/Xbeta.X"));
  // The log folder's index of names, which lives as long as the program, is made before the
  // descriptors are counted.
  EXPECT_FALSE(dos::exists("C:\\LOGS\\temp$AA.AAA"));
  for (int disposition : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", disposition " + std::to_string(disposition));
      const std::string& log = c.log;
      settings.LogDisp = static_cast<int16_t>(disposition);
      script(c.script);
      this->log("A.LOG", log);
      int descriptors = open_descriptors();
      {
        SplitEngine failing(settings);
        failing.log.set_dir("C:\\LOGS");
        EXPECT_FATAL(prefix, split(failing, "A.LOG"), c.message);
      }
      EXPECT_EQ(open_descriptors(), descriptors);
      EXPECT_EQ(logs("A.LOG"), log);
      EXPECT_EQ(log_dir_listing(), "A.LOG ");
      std::remove(prefix.host("OUT/alpha.TXT").c_str());
      std::remove(prefix.host("OUT/Xbeta.TXT").c_str());
    }
  }
}

// The old backup goes first; while it is the one that fails, the log is still whole.
TEST_F(Abandon, ABackupThatCannotBeReplacedLeavesTheLog) {
  e.settings.LogDisp = 1;
  script("No.# *\t//OPEN $1.TXT\n");
  log("A.LOG", kLog);
  prefix.make_dir(prefix.host("LOGS/A.bak"));  // a folder: delete_file refuses it
  {
    SplitEngine failing(settings);
    failing.log.set_dir("C:\\LOGS");
    EXPECT_FATAL(prefix, split(failing, "A.LOG"), kDeleteFailed);
  }
  EXPECT_EQ(logs("A.LOG"), kLog);
  EXPECT_EQ(log_dir_listing(), "A.LOG A.bak ");
}

TEST_F(Abandon, AnEngineThatGoesBetweenLogsTouchesNothing) {
  log("A.LOG", kLog);
  script("No.# *\t//OPEN $1.TXT\n");
  { SplitEngine idle(settings); }
  {
    SplitEngine done(settings);
    done.log.set_dir("C:\\LOGS");
    ASSERT_EQ(split(done, "A.LOG"), 1);
  }
  EXPECT_EQ(logs("A.LOG"), "hello\n");
  EXPECT_EQ(log_dir_listing(), "A.LOG ");
  EXPECT_EQ(out("alpha.TXT"), "No.12 alpha\nbody\nEND\nrest\n");
}

}  // namespace
