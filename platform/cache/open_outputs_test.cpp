#include "platform/cache/open_outputs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_file_system.h"
#include "tests/testing/temp_prefix.h"

namespace {

using dos::DosFile;
using testing_support::TempPrefix;

// Appends a line through open and close, as an OPEN and a CLOSE do; tells whether the file
// was there before.
bool append(const char* dos_path, const char* line) {
  bool existed = false;
  DosFile* f = DosFile::open(dos_path, "a+", &existed);
  EXPECT_NE(f, nullptr) << dos_path;
  if (!f) return false;
  f->write_text(line);
  EXPECT_TRUE(DosFile::close(f));
  return existed;
}

std::string read_text(const char* dos_path) {
  DosFile* f = DosFile::open(dos_path, "r");
  if (!f) return "(none)";
  std::string text;
  char piece[256];
  while (int n = f->read_piece(piece, sizeof piece)) text.append(piece, static_cast<size_t>(n));
  DosFile::close(f);
  return text;
}

TEST(OpenOutputs, WhatWasAppendedIsThereWhenTheFileIsReadOrLetGo) {
  TempPrefix prefix;
  EXPECT_FALSE(append("C:\\A.TXT", "one\n"));
  EXPECT_TRUE(append("c:\\a.txt", "two\n"));  // another spelling of the same file
  EXPECT_EQ(read_text("C:\\A.TXT"), "one\ntwo\n");
  EXPECT_TRUE(append("C:\\A.TXT", "three\n"));
  EXPECT_TRUE(dos::close_cached_outputs());
  EXPECT_EQ(prefix.read(prefix.host("A.TXT")), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(dos::cached_output_write_failure(), "");
}

// Whatever another program does to the name of a cached output, the next open must take the file
// that the name names then: nothing may go to a file that has lost its name.
TEST(OpenOutputs, ANameChangedByAnotherProgramIsLookedUpAgain) {
  struct Case {
    const char* what;
    const char* first_host;  // the file the first append finds or makes
    void (*change)(const TempPrefix&);
    bool existed;             // what the second append finds
    const char* second_host;  // where the second line must be
    const char* second_text;
  };
  const Case cases[] = {
      {"deleted", "A.TXT", [](const TempPrefix& p) { unlink(p.host("A.TXT").c_str()); }, false, "A.TXT",
       "two\r\n"},
      {"moved away", "A.TXT",
       [](const TempPrefix& p) { rename(p.host("A.TXT").c_str(), p.host("OLD.TXT").c_str()); }, false, "A.TXT",
       "two\r\n"},
      {"replaced", "A.TXT",
       [](const TempPrefix& p) {
         p.write(p.host("NEW.TXT"), "new\r\n");
         rename(p.host("NEW.TXT").c_str(), p.host("A.TXT").c_str());
       },
       true, "A.TXT", "new\r\ntwo\r\n"},
      // Found ignoring case at first; once the exact name exists, it is the one taken.
      {"made in the exact case", "a.txt", [](const TempPrefix& p) { p.write(p.host("A.TXT"), ""); }, true, "A.TXT",
       "two\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempPrefix prefix;
    if (std::string(c.first_host) != "A.TXT") prefix.write(prefix.host(c.first_host), "");
    append("C:\\A.TXT", "one\n");
    ASSERT_EQ(prefix.read(prefix.host(c.first_host)), "") << "not yet written: it is kept";
    c.change(prefix);
    EXPECT_EQ(append("C:\\A.TXT", "two\n"), c.existed);
    EXPECT_TRUE(dos::close_cached_outputs());
    EXPECT_EQ(prefix.read(prefix.host(c.second_host)), c.second_text);
  }
}

// The same for the folders on the way to the file: the cached output's own name saw no change,
// but its path now leads to another folder.
TEST(OpenOutputs, AFolderOnTheWayChangedByAnotherProgramIsLookedUpAgain) {
  struct Case {
    const char* what;
    const char* dos_path;
    const char* folder;  // the host folder (from drive C:) that the path leads to at first
    void (*change)(const TempPrefix&);
    const char* first;   // where the line appended before the change must be
    const char* second;  // and the one appended after it
  };
  const Case cases[] = {
      {"the folder's parent moved and made anew", "C:\\P\\OUT\\A.TXT", "P/OUT",
       [](const TempPrefix& p) {
         rename(p.host("P").c_str(), p.host("OLD").c_str());
         p.make_dir(p.host("P/OUT"));
       },
       "OLD/OUT/A.TXT", "P/OUT/A.TXT"},
      {"a folder of the exact case made on the way", "C:\\P\\OUT\\A.TXT", "p/OUT",
       [](const TempPrefix& p) { p.make_dir(p.host("P/OUT")); }, "p/OUT/A.TXT", "P/OUT/A.TXT"},
      {"a drive's link turned elsewhere", "D:\\A.TXT", "D1",
       [](const TempPrefix& p) {
         unlink((p.root() + "/dosdevices/d:").c_str());
         symlink(p.host("D2").c_str(), (p.root() + "/dosdevices/d:").c_str());
       },
       "D1/A.TXT", "D2/A.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempPrefix prefix;
    prefix.make_dir(prefix.host(c.folder));
    prefix.make_dir(prefix.host("D2"));
    symlink(prefix.host("D1").c_str(), (prefix.root() + "/dosdevices/d:").c_str());
    append(c.dos_path, "one\n");
    c.change(prefix);
    append(c.dos_path, "two\n");
    EXPECT_TRUE(dos::close_cached_outputs());
    EXPECT_EQ(prefix.read(prefix.host(c.first)), "one\r\n");
    EXPECT_EQ(prefix.read(prefix.host(c.second)), "two\r\n");
  }
}

// The notice can come, and be read by some other lookup, while the file is open: it must
// still keep the file from being cached.
TEST(OpenOutputs, AFileDeletedWhileOpenIsNotCached) {
  TempPrefix prefix;
  DosFile* f = DosFile::open("C:\\A.TXT", "a+");
  ASSERT_NE(f, nullptr);
  f->write_text("one\n");
  unlink(prefix.host("A.TXT").c_str());
  EXPECT_FALSE(dos::exists("C:\\OTHER.TXT"));  // reads the pending notices
  EXPECT_TRUE(DosFile::close(f));
  EXPECT_FALSE(append("C:\\A.TXT", "two\n"));
  EXPECT_TRUE(dos::close_cached_outputs());
  EXPECT_EQ(prefix.read(prefix.host("A.TXT")), "two\r\n");
}

TEST(OpenOutputs, RenamingOrDeletingACachedOutputWritesItOutFirst) {
  TempPrefix prefix;
  append("C:\\A.TXT", "one\n");
  ASSERT_TRUE(dos::rename_file("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_EQ(prefix.read(prefix.host("B.TXT")), "one\r\n");
  EXPECT_FALSE(append("C:\\A.TXT", "two\n"));
  ASSERT_TRUE(dos::remove_file("C:\\A.TXT"));
  EXPECT_FALSE(append("C:\\A.TXT", "three\n"));
  EXPECT_TRUE(dos::close_cached_outputs());
  EXPECT_EQ(prefix.read(prefix.host("A.TXT")), "three\r\n");
  EXPECT_EQ(prefix.read(prefix.host("B.TXT")), "one\r\n");
}

// A cached output is written out later than its close: a failure then must still be told, once,
// with the file's path.
TEST(OpenOutputs, AWriteThatFailsWhenTheFileIsLetGoIsTold) {
  TempPrefix prefix;
  append("C:\\BIG.TXT", "a line that waits in the buffer\n");
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 8;
  signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails with EFBIG instead
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = dos::close_cached_outputs();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_EQ(dos::cached_output_write_failure(), "C:\\BIG.TXT");
  EXPECT_EQ(dos::cached_output_write_failure(), "");
}

}  // namespace
