/*
 * Checks DOS path resolution, drive lookup and name rules against real files, folders and symlinks
 * on the host. Most tests build a small tree under a temporary prefix, resolve DOS paths in it and
 * compare the results with the host paths just written. The resolver keeps its drive table,
 * current directories and remembered folders in one object for the whole process, so calls within
 * a test build on each other and their order matters.
 */
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

TEST(DosNames, ResolvesComponentsIgnoringCaseExactMatchFirst) {
  TempPrefix prefix;
  prefix.write(prefix.host("SCRIPTS/MAIL.SCR"), "x");
  prefix.write(prefix.host("Logs/a.log"), "exact");
  // The two names differ only in case, so the host file system must be case-sensitive for them to
  // be two files.
  prefix.write(prefix.host("Logs/A.LOG"), "other");
  EXPECT_EQ(dos::to_host("c:\\scripts\\mail.scr"), prefix.host("SCRIPTS/MAIL.SCR"));
  EXPECT_EQ(dos::to_host("C:\\Logs\\A.LOG"), prefix.host("Logs/A.LOG"));
  EXPECT_EQ(dos::to_host("C:/LOGS/a.log"), prefix.host("Logs/a.log"));
  // A file to be created keeps the case it was given, in the folder that exists.
  EXPECT_EQ(dos::to_host("C:\\LOGS\\New.Txt"), prefix.host("Logs/New.Txt"));
  // Nothing named OUT exists here, so both components come back as given, less the empty
  // extension's dot.
  EXPECT_EQ(dos::to_host("C:\\OUT\\45."), prefix.host("OUT/45"));
}

// What was found once is remembered only as long as resolving again would find the same.
TEST(DosNames, RepeatedLookupsFollowChangesOfTheFolders) {
  TempPrefix prefix;
  prefix.write(prefix.host("OUT/A.TXT"), "x");
  // This lookup finds OUT by its exact name, so the folder is remembered and the next lookups
  // start from it.
  EXPECT_EQ(dos::to_host("C:\\OUT\\A.TXT"), prefix.host("OUT/A.TXT"));
  EXPECT_EQ(dos::to_host("C:\\OUT\\NEW.TXT"), prefix.host("OUT/NEW.TXT"));
  // Another program creates the new name in another case: it is found.
  prefix.write(prefix.host("OUT/new.txt"), "x");
  EXPECT_EQ(dos::to_host("C:\\OUT\\NEW.TXT"), prefix.host("OUT/new.txt"));
  // The folder goes away and one named in another case takes its place.
  ASSERT_EQ(rename(prefix.host("OUT").c_str(), prefix.host("OLD").c_str()), 0);
  prefix.write(prefix.host("out/A.TXT"), "y");
  // The remembered OUT fails its lstat and is dropped; resolving from the root then finds "out"
  // ignoring case.
  EXPECT_EQ(dos::to_host("C:\\OUT\\A.TXT"), prefix.host("out/A.TXT"));
  EXPECT_EQ(dos::to_host("C:\\OUT\\B.TXT"), prefix.host("out/B.TXT"));
  // A folder found ignoring case gives way to one of the exact name as soon as it exists.
  prefix.write(prefix.host("OUT/A.TXT"), "z");
  // "out" was not an exact match and so was never remembered, which lets the new OUT win at once.
  EXPECT_EQ(dos::to_host("C:\\OUT\\A.TXT"), prefix.host("OUT/A.TXT"));
  EXPECT_EQ(dos::to_host("C:\\OUT\\B.TXT"), prefix.host("OUT/B.TXT"));
}

TEST(DosNames, ExistenceAsLstatWouldTellIt) {
  TempPrefix prefix;
  prefix.write(prefix.host("OUT/A.TXT"), "x");
  prefix.write(prefix.host("OUT/mixed.Txt"), "x");
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\OUT\\A.TXT", true},     {"C:\\out\\a.txt", true},   {"C:\\OUT\\MIXED.TXT", true},
      {"C:\\OUT\\B.TXT", false},    {"C:\\NONE\\A.TXT", false}, {"C:\\OUT", true},
      {"C:\\OUT\\A.TXT\\X", false}, {"C:\\", true},
  };
  // Only OUT, found by its exact name, is remembered; paths through "out" or NONE are resolved
  // from the root in both rounds.
  for (int round = 0; round < 2; ++round)  // the second time from what was remembered
    for (const Case& c : cases) EXPECT_EQ(dos::exists_on_host(c.path), c.exists) << c.path << " " << round;
  ASSERT_EQ(unlink(prefix.host("OUT/A.TXT").c_str()), 0);
  EXPECT_FALSE(dos::exists_on_host("C:\\OUT\\A.TXT"));
  EXPECT_FALSE(dos::exists_on_host("C:\\out\\a.txt"));
}

TEST(DosNames, RelativePathsUseTheCurrentDriveAndDirectory) {
  TempPrefix prefix;
  prefix.make_dir(prefix.host("LOGS/OLD"));
  EXPECT_EQ(dos::current_drive(), 'C');
  EXPECT_EQ(dos::current_dir('C'), "\\");
  ASSERT_TRUE(dos::change_dir("c:\\logs"));
  // The directory keeps the case typed, not the host folder's LOGS.
  EXPECT_EQ(dos::current_dir('C'), "\\logs");
  EXPECT_EQ(dos::absolute("A.LOG"), "C:\\logs\\A.LOG");
  // From \logs the parts go logs, OLD, then each ".." removes one, leaving B.LOG at the root.
  EXPECT_EQ(dos::absolute("OLD\\..\\..\\B.LOG"), "C:\\B.LOG");
  EXPECT_EQ(dos::absolute("..\\..\\..\\B.LOG"), "C:\\B.LOG");
  EXPECT_EQ(dos::to_host("OLD"), prefix.host("LOGS/OLD"));
  EXPECT_FALSE(dos::change_dir("C:\\NOWHERE"));
  EXPECT_EQ(dos::current_dir('C'), "\\logs");
}

TEST(DosNames, DrivesComeFromTheCDriveLinksZAndMappings) {
  TempPrefix prefix;
  prefix.make_dir(prefix.root() + "/elsewhere");
  ASSERT_EQ(symlink((prefix.root() + "/elsewhere").c_str(), (prefix.root() + "/dosdevices/d:").c_str()), 0);
  EXPECT_EQ(dos::drive_root('C'), prefix.drive_c());
  // The root is the link's own path, not the folder it points to.
  EXPECT_EQ(dos::drive_root('d'), prefix.root() + "/dosdevices/d:");
  EXPECT_EQ(dos::drive_root('Z'), "/");
  EXPECT_EQ(dos::drive_root('E'), "");
  EXPECT_FALSE(dos::set_current_drive('E'));
  EXPECT_EQ(dos::free_drive_letter(), 'E');
  ASSERT_TRUE(dos::map_drive('E', prefix.root() + "/elsewhere"));
  EXPECT_EQ(dos::free_drive_letter(), 'F');
  ASSERT_TRUE(dos::set_current_drive('e'));
  EXPECT_EQ(dos::absolute("X.LOG"), "E:\\X.LOG");
  EXPECT_EQ(dos::to_host("Z:\\tmp"), "/tmp");
}

TEST(DosNames, HostPathsFindTheirDeepestDrive) {
  TempPrefix prefix;
  prefix.make_dir(prefix.host("LOGS"));
  char real[4096];
  // from_host compares with drive roots passed through realpath, so the path given must have its
  // symlinks resolved too.
  ASSERT_TRUE(realpath(prefix.host("LOGS").c_str(), real));
  // Z: at "/" holds this path as well, but the root of C: is longer and wins.
  EXPECT_EQ(dos::from_host(real), "C:\\LOGS");
  EXPECT_EQ(dos::from_host("/usr/share"), "Z:\\usr\\share");
  // The backslash after the colon stays, since trimming stops at three characters.
  EXPECT_EQ(dos::from_host("/"), "Z:\\");
}

TEST(DosNames, EightThreeNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {{"A.LOG", true},      {"HOSHI123.TXT", true}, {"TEMP$AA.AAA", true},
                        {"README", true},     {"45.", true},          {"TOOLONGNAME.TXT", false},
                        {"A.LONG", false},    {".LOG", false},        {"A.B.C", false},
                        {"MY FILE.TXT", false}, {"A*.TXT", false},    {"", false},
                        {"\x95\x5c.LOG", true},  // a double-byte character whose second byte is 0x5C
                        {"A\\B.LOG", false}};
  for (const Case& c : cases) EXPECT_EQ(dos::is_8_3_name(c.name), c.valid) << c.name;
}

}  // namespace
