// The platform layer's file services make their system calls through the seam: a call failed
// there fails the service with its errno, and a close fails without keeping its descriptor.
#include "platform/seam/system_calls.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_file_system.h"
#include "platform/cache/open_outputs.h"
#include "tests/testing/call_faults.h"
#include "tests/testing/temp_prefix.h"

namespace {

using dos::DosFile;
using testing_support::Call;
using testing_support::CallFaults;
using testing_support::TempPrefix;

// The answer comes from read_failed, since nothing looks at what read_piece or the close gives. An
// open that fails counts as a failed read as well.
bool read_a_piece() {
  DosFile* file = DosFile::open("C:\\A.TXT", "r");
  if (!file) return false;
  char piece[16];
  file->read_piece(piece, sizeof piece);
  bool ok = !file->read_failed();
  DosFile::close(file);
  return ok;
}

// Nothing looks at the outcome of write_text, so a failed write has to show in the result of the
// close. That lets the same function serve the rows for a failed write and for a failed close.
bool write_a_line() {
  DosFile* file = DosFile::open("C:\\B.TXT", "w");
  if (!file) return false;
  file->write_text("line\n");
  return DosFile::close(file);
}

bool open_to_read() {
  DosFile* file = DosFile::open("C:\\A.TXT", "r");
  return file && DosFile::close(file);
}

bool open_to_append() {
  DosFile* file = DosFile::open("C:\\N.TXT", "a+");
  return file && DosFile::close_for_good(file);
}

struct Service {
  const char* what;
  Call call;
  std::function<bool()> run;  // true when the service did its work
  bool tells_errno;           // the service's own errno is that of the call
};

TEST(SystemCalls, AServiceFailsWhenItsCallFails) {
  TempPrefix prefix;
  // A row with false in its last column need only report failure; its errno is not compared.
  const Service services[] = {
      {"an open for reading", Call::kOpen, open_to_read, true},
      {"an open for appending", Call::kOpen, open_to_append, true},
      {"a read", Call::kRead, read_a_piece, false},
      {"a write", Call::kWrite, write_a_line, false},
      {"a close after writing", Call::kClose, write_a_line, false},
      {"a rename", Call::kRename, [] { return dos::rename_file("C:\\A.TXT", "C:\\C.TXT"); }, true},
      {"a delete", Call::kUnlink, [] { return dos::remove_file("C:\\A.TXT"); }, true},
      {"a sync", Call::kSync, [] { return dos::sync_file_systems("C:\\", "C:\\"); }, false},
  };
  for (const Service& s : services) {
    SCOPED_TRACE(s.what);
    // Both files are put back for each row: the rename and delete rows take A.TXT away in their
    // second run, and the append row must find no N.TXT, so that its open has to create the file.
    prefix.write(prefix.host("A.TXT"), "a\r\n");
    std::remove(prefix.host("N.TXT").c_str());
    {
      CallFaults faults;
      faults.fail({s.call, 1}, EIO);
      // Cleared first, so that an EIO found afterwards was set during this run.
      errno = 0;
      EXPECT_FALSE(s.run());
      if (s.tells_errno) {
        EXPECT_EQ(errno, EIO);
      }
      // Shows that the service reached the seam, and did not fail for some reason of its own
      // before making the call. It may make the call more than once.
      EXPECT_GE(faults.count(s.call), 1);
    }
    dos::close_cached_outputs();
    EXPECT_TRUE(prefix.exists(prefix.host("A.TXT")));  // a failed rename or delete did nothing
    {
      // No fault is set here, so the same service on the same files must succeed; this ties the
      // failure above to the failed call.
      CallFaults none;
      EXPECT_TRUE(s.run());
    }
    dos::close_cached_outputs();
    // Left by the second run of the rename row; for the other rows there is nothing to remove and
    // the result is ignored.
    std::remove(prefix.host("C.TXT").c_str());
  }
}

TEST(SystemCalls, ACloseThatFailsStillLetsItsDescriptorGo) {
  TempPrefix prefix;
  CallFaults faults;
  faults.fail({Call::kClose, 1}, EIO);
  int fd = platform::sys::open(prefix.host("D.TXT").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_EQ(platform::sys::close(fd), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed all the same
}

// Both kinds of sync are announced as kFileSync, so one rule and one count cover them: fsync is
// call 1 and fdatasync is call 2.
TEST(SystemCalls, AFileSyncOfEitherKindGoesThroughTheSeam) {
  TempPrefix prefix;
  int fd = platform::sys::open(prefix.host("S.TXT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  {
    CallFaults faults;
    // The last argument makes the rule hold for two calls, starting with the first.
    faults.fail({Call::kFileSync, 1, "/S.TXT"}, EIO, 2);
    errno = 0;
    EXPECT_EQ(platform::sys::fsync(fd), -1);
    EXPECT_EQ(errno, EIO);
    errno = 0;
    EXPECT_EQ(platform::sys::fdatasync(fd), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(faults.count(Call::kFileSync), 2);
  }
  // With the faults gone the same descriptor syncs, so the errors above did not come from the
  // file.
  EXPECT_EQ(platform::sys::fsync(fd), 0);
  EXPECT_EQ(platform::sys::fdatasync(fd), 0);
  platform::sys::close(fd);
}

// A file system without renameat2's flags, as a test makes one: the plain rename still works.
TEST(SystemCalls, ARenameIsMatchedByTheFlagsItIsMadeWith) {
  TempPrefix prefix;
  prefix.write(prefix.host("A.TXT"), "a\r\n");
  prefix.write(prefix.host("B.TXT"), "b\r\n");
  const std::string a = prefix.host("A.TXT"), b = prefix.host("B.TXT"), c = prefix.host("C.TXT");
  CallFaults faults;
  // Either flag is enough for a match. A plain rename is also a kRename but carries no flags, so
  // it gets past this rule, which is otherwise long enough to outlast the test.
  faults.fail({Call::kRename, 1, "", RENAME_EXCHANGE | RENAME_NOREPLACE}, EINVAL, 1000);
  errno = 0;
  EXPECT_EQ(platform::sys::renameat2(a.c_str(), b.c_str(), RENAME_EXCHANGE), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(platform::sys::renameat2(a.c_str(), c.c_str(), RENAME_NOREPLACE), -1);
  EXPECT_EQ(platform::sys::rename(a.c_str(), c.c_str()), 0);
  // C.TXT holds what A.TXT held and B.TXT is unchanged, so neither refused rename had moved
  // anything.
  EXPECT_EQ(prefix.read(c), "a\r\n");
  EXPECT_EQ(prefix.read(b), "b\r\n");
}

TEST(SystemCalls, OnlyTheCallsOnTheNamedFileAreCounted) {
  TempPrefix prefix;
  prefix.write(prefix.host("A.TXT"), "a\r\n");
  CallFaults faults;
  faults.fail({Call::kWrite, 2, "/B.TXT"}, ENOSPC);
  DosFile* other = DosFile::open("C:\\O.TXT", "w");
  other->write_text("x\n");
  EXPECT_TRUE(DosFile::close(other));  // not B.TXT: not counted
  EXPECT_TRUE(write_a_line());         // the first write of B.TXT
  EXPECT_FALSE(write_a_line());        // the second
  // The third write of B.TXT: a rule given no length fails a single call.
  EXPECT_TRUE(write_a_line());
}

}  // namespace
