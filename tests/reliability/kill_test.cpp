// snipex-split killed (SIGKILL) in splits with the dispositions 1 and 2: wherever it dies, every
// line of the log is still somewhere: in the log or its .bak, in the rest file, or in an output
// file. It dies just before one of its own system calls, each of them in turn, so every kill
// lands in the middle of the run whatever the load of the machine.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"

namespace {

using testing_support::Call;
using testing_support::CallFaults;
using testing_support::ProgramResult;
using testing_support::SplitFolder;
using testing_support::text_lines;

constexpr int kKilledStatus = 128 + SIGKILL;
constexpr const char* kScript = "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n\r\nNOISE\t//SKIP\r\n";
constexpr long kEvery = 1000000;
// Every call that changes what a file holds or where it is, and a spread of the opens and
// closes around them. Reads change nothing: a kill before one is a kill after the call before.
struct KillKind {
  Call call;
  long most_kills;  // the calls of the kind beyond these are sampled evenly
};
const KillKind kKinds[] = {{Call::kOpen, 12},      {Call::kWrite, kEvery}, {Call::kRename, kEvery},
                           {Call::kUnlink, kEvery}, {Call::kSync, kEvery},  {Call::kFileSync, kEvery},
                           {Call::kClose, 12}};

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

// Which of the `count` calls of a kind to die at: all of them, or an even spread that keeps
// the first and the last.
std::vector<long> kill_points(long count, long most_kills) {
  std::vector<long> points;
  long kills = std::min(count, most_kills);
  for (long i = 0; i < kills; ++i) points.push_back(kills == 1 ? 1 : 1 + i * (count - 1) / (kills - 1));
  return points;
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

  ProgramResult split(int disposition, const std::function<void(CallFaults&)>& arrange,
                      const std::string& counts_path = "") {
    return run_in_child(
        {"-s", "t.scr", "-o", "out", "-d", std::to_string(disposition), "--yes", "-q", "logs/A.LOG"}, arrange,
        counts_path);
  }

  // The calls of each kind that a whole run makes.
  std::vector<long> calls_of_a_run(int disposition) {
    reset();
    std::string counts = prefix.root() + "/counts.txt";
    ProgramResult r = split(disposition, [](CallFaults&) {}, counts);
    EXPECT_EQ(r.status, 0) << r.err;
    return testing_support::read_call_counts(counts);
  }

  // The lines of the log, its backup and the rest file in the log folder, and of every output.
  std::set<std::string> lines_kept() const {
    std::set<std::string> kept;
    for (const char* folder : {"logs", "out"})
      for (const std::string& line : lines_in(folder)) kept.insert(line);
    return kept;
  }

  std::string log;
};

TEST_F(Killed, NoLineOfTheLogIsLostWhereverTheRunDies) {
  std::vector<std::string> wanted = text_lines(log);
  for (int disposition : {1, 2}) {
    std::vector<long> counts = calls_of_a_run(disposition);
    for (const KillKind& kind : kKinds) {
      for (long n : kill_points(counts[static_cast<int>(kind.call)], kind.most_kills)) {
        std::string where = "disposition " + std::to_string(disposition) + ", call " +
                            std::to_string(static_cast<int>(kind.call)) + " number " + std::to_string(n);
        SCOPED_TRACE(where);
        reset();
        ProgramResult r = split(disposition, [&kind, n](CallFaults& faults) {
          faults.at({kind.call, n}, [] { return raise(SIGKILL); });
        });
        ASSERT_EQ(r.status, kKilledStatus) << "the run ended before the call: " << r.err;
        std::set<std::string> kept = lines_kept();
        int lost = 0;
        for (const std::string& line : wanted)
          if (!kept.count(line) && lost++ < 3) ADD_FAILURE() << "lost: " << line;
        ASSERT_EQ(lost, 0) << listing("logs") << "| " << listing("out");
      }
    }
  }
}

}  // namespace
