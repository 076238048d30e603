// A read that fails part way: the file would read as ended there, so nothing may take it for
// whole. /proc/self/mem fails every read at its start (nothing is mapped at address 0).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/run_driver.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/settings.h"
#include "tests/engine/split_fixture.h"

namespace {

using testing_support::SplitFixture;

constexpr const char* kFailingFile = "/proc/self/mem";

class ReadError : public SplitFixture {
 protected:
  void SetUp() override {
    if (access(kFailingFile, R_OK) != 0) GTEST_SKIP() << "no " << kFailingFile;
    script("No.# *\t//OPEN $1.TXT\n");
  }
  void fail_reading(const std::string& c_path) {
    std::string host = prefix.host(c_path);
    std::remove(host.c_str());
    ASSERT_EQ(symlink(kFailingFile, host.c_str()), 0);
  }
};

TEST_F(ReadError, ALogThatCannotBeReadIsNotReplaced) {
  for (int disposition : {0, 1, 2}) {
    SCOPED_TRACE(disposition);
    settings.LogDisp = static_cast<int16_t>(disposition);
    fail_reading("LOGS/A.LOG");
    {
      SplitEngine failing(settings);
      failing.log.set_dir("C:\\LOGS");
      EXPECT_FATAL(prefix, split(failing, "A.LOG"), format_text(kReadError, "C:\\LOGS\\A.LOG"));
    }
    EXPECT_EQ(log_dir_listing(), "A.LOG ");  // still the link: nothing was disposed of
  }
}

TEST_F(ReadError, AScriptOrSettingsFileThatCannotBeReadIsFatal) {
  fail_reading("SCR/T.SCR");
  e.scripts.invalidate();
  log("A.LOG", "No.1 one\n");
  EXPECT_FATAL(prefix, split("A.LOG"), kReadFailed);
  fail_reading("windows/snipex.ini");
  Settings settings;
  EXPECT_FATAL(prefix, settings.read_settings(), kReadFailed);
}

}  // namespace
