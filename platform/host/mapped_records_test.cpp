// Records copied into a mapping of the file's end: the same bytes as written ones, whole lines
// after a kill, and a failure rather than a crash when the file is cut under the mapping.
#include "platform/host/mapped_records.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/testing/call_faults.h"
#include "tests/testing/temp_prefix.h"

namespace {

using host::MappedRecords;
using testing_support::Call;
using testing_support::CallFaults;

constexpr long long kChunk = 1 << 20;

class Records : public ::testing::Test {
 protected:
  Records() : path(prefix.root() + "/records") {
    prefix.write(path, "head\n");
    fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  }
  ~Records() override { ::close(fd); }

  // Lines of many lengths, one far longer than a chunk, some 3 MiB in all.
  static std::string lines() {
    std::string all;
    for (int i = 0; all.size() < 3 * kChunk; ++i) {
      all += "grow /out/" + std::to_string(i) + std::string(static_cast<size_t>(i % 300), 'x') + "\n";
      if (i == 5000) all += std::string(kChunk + 123, 'y') + "\n";
    }
    return all;
  }

  // Appends `all` a line at a time.
  static bool append_lines(MappedRecords& records, const std::string& all) {
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\n', at) + 1;
      if (!records.append(std::string_view(all).substr(at, end - at))) return false;
      at = end;
    }
    return true;
  }

  testing_support::TempPrefix prefix;
  std::string path;
  int fd = -1;
};

TEST_F(Records, AreTheBytesWrittenAndTheFileIsCutToThemAtTheEnd) {
  std::string all = lines();
  {
    MappedRecords records(fd, 5);
    ASSERT_TRUE(append_lines(records, all));
    EXPECT_EQ(records.size(), static_cast<long long>(all.size()) + 5);
    EXPECT_TRUE(records.finish());
    ASSERT_TRUE(records.append("after the end\n"));
  }
  EXPECT_TRUE(prefix.read(path) == "head\n" + all + "after the end\n");
}

// A kill between two copies, or in one, leaves every line before whole and the room after them.
TEST_F(Records, ARunKilledBeforeTheEndLeavesWholeLinesAndZeroRoom) {
  std::string all = lines();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MappedRecords records(fd, 5);
    append_lines(records, all);
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::string text = prefix.read(path);
  EXPECT_EQ(text.size() % kChunk, 0u);
  size_t records_end = text.find_last_of('\n') + 1;
  EXPECT_TRUE(text.substr(0, records_end) == "head\n" + all);
  EXPECT_EQ(text.find_first_not_of('\0', records_end), std::string::npos);
}

TEST_F(Records, AFileCutUnderTheMappingFailsTheRecordsAndCrashesNothing) {
  MappedRecords records(fd, 5);
  ASSERT_TRUE(records.append("first\n"));
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  errno = 0;
  EXPECT_FALSE(records.append("second\n"));
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(records.append("third\n"));
}

// Room refused (a full disk, a file system without fallocate): the records are written instead.
// A copy refused is a write refused.
TEST_F(Records, AreWrittenWhereNoRoomIsGivenAndFailWhereTheirWriteIsRefused) {
  std::string all = lines();
  {
    CallFaults faults;
    faults.fail({Call::kTruncate, 1, "/records"}, ENOSPC);
    MappedRecords records(fd, 5);
    ASSERT_TRUE(append_lines(records, all));
    EXPECT_GT(faults.count(Call::kWrite), 1000);
  }
  EXPECT_TRUE(prefix.read(path) == "head\n" + all);

  CallFaults faults;
  faults.fail({Call::kWrite, 2, "/records"}, ENOSPC);
  MappedRecords records(fd, static_cast<long long>(all.size()) + 5);
  EXPECT_TRUE(records.append("kept\n"));
  errno = 0;
  EXPECT_FALSE(records.append("refused\n"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(records.finish());
  EXPECT_TRUE(prefix.read(path) == "head\n" + all + "kept\n");
}

}  // namespace
