/*
 * Each test gets its own scratch folder and asks make_missing_prefix for a prefix inside it, then
 * checks the result from the host side and, in the first test, also through the DOS layer and
 * Settings, as the program would read it. The other cases cover a prefix already there, no samples
 * and a parent that is no folder. The program search and the settings text are tested without
 * making a prefix.
 */
#include "shell/prefix_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "support/settings.h"
#include "tests/testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_host_file;
using testing_support::TempPrefix;
using testing_support::write_host_file;

// Expects an absolute host path, since only the drive is put in front: /tmp/bin/viewer becomes
// Z:\tmp\bin\viewer.
std::string through_z(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "Z:" + host;
}

class PrefixSetupTest : public testing::Test {
 protected:
  // Names the prefix without making it, because make_missing_prefix acts only where nothing exists
  // yet.
  std::string fresh() const { return scratch_.root() + "/home/.snipex"; }
  TempPrefix scratch_;  // only a folder to make prefixes in
};

TEST_F(PrefixSetupTest, ANewPrefixHoldsSettingsThatWorkAsTheyAre) {
  std::string error;
  ASSERT_FALSE(find_samples().empty());
  ASSERT_TRUE(make_missing_prefix(fresh(), find_samples(), error)) << error;
  // The C: paths below are looked up in the current prefix, so this must come before read_settings
  // and the dos:: checks.
  dos::use_prefix(fresh());
  Settings s;
  s.read_settings();
  EXPECT_STREQ(s.ini_path, "C:\\WINDOWS\\snipex.ini");
  EXPECT_EQ(s.LogDisp, 0);
  EXPECT_STREQ(s.OutDir, "C:\\SNIPEX\\OUT\\");
  EXPECT_TRUE(dos::is_directory(s.OutDir));
  EXPECT_TRUE(dos::exists(s.Script));
  EXPECT_TRUE(dos::exists("C:\\SNIPEX\\PCV.SCR"));  // loaded by the sample script
  EXPECT_EQ(s.Interval, 1);
  EXPECT_EQ(s.Unit, 30000);
  EXPECT_STREQ(s.LogPath, "c:\\snipex\\logs\\*.log");
  EXPECT_EQ(s.Sort, 0);
  EXPECT_NE(s.Editor[0], 0);
  EXPECT_NE(s.Browser[0], 0);
  // The logs keep the dates of their captures, which the script names files after.
  dos::DosFile* log = dos::DosFile::open("C:\\SNIPEX\\LOGS\\NIF0525.LOG", "r");
  // Fatal rather than EXPECT, as log is dereferenced next.
  ASSERT_NE(log, nullptr);
  dos::Stamp stamp;
  ASSERT_TRUE(log->get_stamp(stamp));
  dos::DosFile::close(log);
  // A DOS date packs years since 1980, month and day: 13, 5 and 25 give 6841, for 25 May 1993.
  EXPECT_EQ(stamp.date, (1993 - 1980) << 9 | 5 << 5 | 25);
  // Hours start at bit 11 and minutes at bit 5, with seconds left zero: 21:27:00.
  EXPECT_EQ(stamp.time, 21 << 11 | 27 << 5);
  EXPECT_TRUE(dos::exists("C:\\SNIPEX\\LOGS\\PCV0601.LOG"));
  EXPECT_TRUE(fs::is_empty(fresh() + "/drive_c/SNIPEX/OUT"));
  // Nothing of the making is left beside it.
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.root() + "/home"))
    EXPECT_EQ(entry.path().filename(), ".snipex");
}

TEST_F(PrefixSetupTest, AnExistingPrefixIsLeftAsItIsEvenWithoutItsSettings) {
  // A bare Windows directory is enough to count as an existing prefix; success is then reported
  // with nothing added.
  fs::create_directories(fresh() + "/drive_c/windows");
  std::string error;
  EXPECT_TRUE(make_missing_prefix(fresh(), find_samples(), error));
  EXPECT_FALSE(fs::exists(fresh() + "/drive_c/windows/snipex.ini"));
  EXPECT_FALSE(fs::exists(fresh() + "/drive_c/SNIPEX"));
}

TEST_F(PrefixSetupTest, WithoutSamplesThePrefixStillHasItsSettings) {
  std::string error;
  ASSERT_TRUE(make_missing_prefix(fresh(), "", error)) << error;
  EXPECT_TRUE(fs::exists(fresh() + "/drive_c/windows/snipex.ini"));
  EXPECT_TRUE(fs::is_directory(fresh() + "/drive_c/SNIPEX/LOGS"));
}

TEST_F(PrefixSetupTest, APrefixThatCannotBeMadeIsTold) {
  // A regular file stands where the parent folder should be, so creation fails whatever the user's
  // permissions.
  write_host_file(scratch_.root() + "/file", "not a folder");
  std::string error;
  EXPECT_FALSE(make_missing_prefix(scratch_.root() + "/file/.snipex", find_samples(), error));
  EXPECT_NE(error.find("/file/.snipex"), std::string::npos);
}

TEST_F(PrefixSetupTest, TheFirstCandidateThatIsAProgramIsFound) {
  std::string bin = scratch_.root() + "/bin", other = scratch_.root() + "/other";
  write_host_file(bin + "/viewer", "#!/bin/sh\n");
  write_host_file(bin + "/plain", "not executable");
  write_host_file(other + "/editor", "#!/bin/sh\n");
  chmod((bin + "/viewer").c_str(), 0755);
  chmod((other + "/editor").c_str(), 0755);
  // Folders normally carry execute bits too, so a permission check alone would take this one for a
  // program.
  fs::create_directories(bin + "/folder");
  std::string path = "relative:" + bin + ":" + other;
  // Candidate order wins over folder order: viewer lies in the earlier folder, yet editor is
  // listed first.
  EXPECT_EQ(find_program({"plain", "folder", "editor", "viewer"}, path), through_z(other + "/editor"));
  EXPECT_EQ(find_program({"viewer"}, path), through_z(bin + "/viewer"));
  EXPECT_EQ(find_program({"plain", "missing"}, path), "");
}

TEST_F(PrefixSetupTest, TheSettingsTextHasTheNineKeysWithCrLf) {
  EXPECT_EQ(default_settings("Z:\\usr\\bin\\mousepad", "Z:\\usr\\bin\\xdg-open"),
            "[Snipex]\r\nLogDisp=0\r\nOutDir=C:\\SNIPEX\\OUT\\\r\nScript=C:\\SNIPEX\\SAMPLE.SCR\r\n"
            "Editor=Z:\\usr\\bin\\mousepad\r\nBrowser=Z:\\usr\\bin\\xdg-open\r\nInterval=1\r\nUnit=30000\r\n"
            "LogPath=c:\\snipex\\logs\\*.log\r\nSort=0\r\n");
}

}  // namespace
