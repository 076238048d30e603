// snipex-split killed (SIGKILL) at random moments of splits with the dispositions 1 and 2:
// whenever it dies, every line of the log is still somewhere: in the log or its .bak, in the
// rest file, or in an output file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tests/reliability/split_folder.h"

namespace {

using testing_support::ProgramResult;
using testing_support::SplitFolder;
using testing_support::text_lines;

constexpr int kKillsPerDisposition = 30;
constexpr unsigned kSeed = 20240611;
constexpr const char* kScript = "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n\r\nNOISE\t//SKIP\r\n";

// Messages of ten lines to twenty output files, with lines between them for the rest.
std::string message_log() {
  std::string log;
  for (int n = 1; n <= 1500; ++n) {
    log += "No." + std::to_string(n) + " box" + std::to_string(n % 20) + "\r\n";
    for (int i = 0; i < 8; ++i) log += "body " + std::to_string(n) + "." + std::to_string(i) + "\r\n";
    log += "END\r\n";
    log += "NOISE " + std::to_string(n) + "\r\n";
  }
  return log;
}

class Killed : public SplitFolder {
 protected:
  Killed() : log(message_log()) { write("t.scr", kScript); }

  void reset() {
    std::filesystem::remove_all(path("logs"));
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    write("logs/A.LOG", log);
  }

  pid_t start(int disposition) {
    return testing_support::start_program(SNIPEX_SPLIT,
                                          {"-s", "t.scr", "-o", "out", "-d", std::to_string(disposition), "--yes", "-q",
                                           "logs/A.LOG"},
                                          work, prefix.root(), prefix.root() + "/err.txt");
  }

  // The lines of the log, its backup and the rest file in the log folder, and of every output.
  std::set<std::string> lines_kept() const {
    std::set<std::string> kept;
    for (const char* folder : {"logs", "out"})
      for (const std::string& line : lines_in(folder)) kept.insert(line);
    return kept;
  }

  // How long a whole run takes here, so that the kills can be spread over it (<chrono> does
  // not build with the program's execution character set).
  long long full_run_microseconds(int disposition) {
    reset();
    long long begin = now_microseconds();
    ProgramResult r = testing_support::wait_program(start(disposition), prefix.root() + "/err.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    return now_microseconds() - begin;
  }

  static long long now_microseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  }

  std::string log;
};

TEST_F(Killed, NoLineOfTheLogIsLostWhereverTheRunDies) {
  std::mt19937 rng(kSeed);
  std::vector<std::string> wanted = text_lines(log);
  for (int disposition : {1, 2}) {
    SCOPED_TRACE(disposition);
    long long full = full_run_microseconds(disposition);
    for (int i = 0; i < 2; ++i) full = std::min(full, full_run_microseconds(disposition));
    int finished = 0;
    for (int k = 0; k < kKillsPerDisposition; ++k) {
      reset();
      // Moments from the start of the process to the end of a whole run.
      long long delay = static_cast<long long>(rng() % static_cast<unsigned>(full + 1));
      pid_t pid = start(disposition);
      usleep(static_cast<useconds_t>(delay));
      kill(pid, SIGKILL);
      ProgramResult r = testing_support::wait_program(pid, prefix.root() + "/err.txt");
      if (r.status == 0) ++finished;
      std::set<std::string> kept = lines_kept();
      int lost = 0;
      for (const std::string& line : wanted)
        if (!kept.count(line) && lost++ < 3) ADD_FAILURE() << "kill " << k << " after " << delay << " us: " << line;
      ASSERT_EQ(lost, 0) << "kill " << k << ", status " << r.status << ": " << listing("logs") << "| "
                         << listing("out");
    }
    // Most kills must come while the run is still going, or the test shows nothing.
    EXPECT_LT(finished, kKillsPerDisposition * 3 / 4);
  }
}

}  // namespace
