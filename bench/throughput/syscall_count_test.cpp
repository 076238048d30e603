// The system calls that snipex-split makes per UPDATE, per UPDATE that changes nothing, per OPEN
// of a cached output and per new output, counted with strace (never timed) on small logs of
// the benchmark's kinds split by its scripts. Each count is the difference between two runs that
// differ in that one thing, divided by how many times the log makes it:
// - per UPDATE: lists.scr against lists.scr without its UPDATE line (the difference also
//   holds the open of the index at the next OPEN, which an update makes anew);
// - per OPEN of a cached output: lists.scr against lists.scr whose message block first opens
//   SESSION.TXT, an output cached since the session's banner, and closes it unwritten by opening
//   the board's file as before (the outputs stay byte for byte the same);
// - per UPDATE that changes nothing: steady logs of two lengths, each split by steady.scr with
//   and without its UPDATE line (the board list never changes, so from the third update on the
//   index and its backup stay as they are);
// - per new output: the messages kind's logs of two lengths split by messages.scr, over the
//   files the longer one adds.
// The counts are printed with the calls they are made of, the allocator's own left out (and,
// per OPEN, the returns from signals that other programs' changes send). They are compared with
// the targets (at most 8 per UPDATE, none per UPDATE that changes nothing and per OPEN of a
// cached output, at most 5 per new output) when the build has SNIPEX_SYSCALL_TARGETS=ON. Those
// of UPDATE and of a new output hold where the kernel reads the folders' notices into the
// program's memory (an io_uring, Linux 6.7 on); elsewhere each of the program's own changes
// costs the return from a signal, and the targets are those that that way meets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture_writer.h"
#include "platform/cache/notice_ring.h"
#include "tests/cli/run_program.h"
#include "tests/testing/temp_prefix.h"
#include "tests/testing/tree_listing.h"
#include "text_sink.h"
#include "vocabulary.h"

namespace {

using testing_support::list_tree;
using testing_support::ProgramResult;
using testing_support::read_host_file;
using testing_support::tree_changes;
using testing_support::write_host_file;

constexpr bool kTargetsChecked = SNIPEX_SYSCALL_TARGETS;
constexpr double kMostPerCachedOpen = 0.01;  // none: a call or two over the whole run at most
constexpr double kMostPerUnchangedUpdate = 0.01;  // none

// Whether the split here takes the notices from a ring.
bool notices_ring_here() {
  static const bool ringed = dos::NoticeRing::available();
  return ringed;
}

double most_per_update() { return notices_ring_here() ? 8 : 11; }
double most_per_new_output() { return notices_ring_here() ? 5 : 5.5; }
const char* notices_way() { return notices_ring_here() ? "" : ", the kernel's notices without the ring"; }
constexpr int kSessions = 20;
constexpr std::uint64_t kSeed = 9;

constexpr char kUpdateLine[] = "\t//UPDATE === 以上 ===,1,3,BAK\r\n";
constexpr char kMessageBlock[] =
    "番号: #/#\t//OPEN A 3D . A,B $BOARD . TXT\r\n"
    "日付: 99/99/99 99:99%発言者: *\t//NSAY ■ 会議室 $BOARD $BNAME\r\n"
    "題名: *\\n\t//SPACE 1\r\n";
// The same block with one more OPEN first; its fourth line, an empty pattern, takes the rule
// line that always follows the subject line.
constexpr char kMessageBlockOpeningTwice[] =
    "番号: #/#\t//OPEN SESSION.TXT\r\n"
    "日付: 99/99/99 99:99%発言者: *\t//OPEN A 3D . A,B $BOARD . TXT\r\n"
    "題名: *\\n\t//NSAY ■ 会議室 $BOARD $BNAME\r\n"
    "\t//SPACE 1\r\n";
constexpr char kListHeading[] = "=== 電子会議室一覧";
// The journal of the run for --undo: the runs compared write different ones.
constexpr char kJournal[] = ".snipex-journal.000001";
constexpr char kMessageHeading[] = "番号: ";

using CallCounts = std::map<std::string, long>;

CallCounts sum(CallCounts a, const CallCounts& b) {
  for (const auto& [name, calls] : b) a[name] += calls;
  return a;
}

long total(const CallCounts& counts) {
  long sum = 0;
  for (const auto& [name, calls] : counts) sum += calls;
  return sum;
}

// How often malloc grows or trims its heap follows where the top of the heap happens to lie,
// which any allocation moves, not the work counted: two runs that differ only in the OPENs of
// a cached output were seen to differ by a few brk calls either way.
bool is_allocator_call(const std::string& name) { return name == "brk" || name == "mmap" || name == "munmap"; }

// The table of `strace -c`: "% time, seconds, usecs/call, calls, [errors,] syscall".
long calls_named(const CallCounts& counts, const std::string& name) {
  auto found = counts.find(name);
  return found == counts.end() ? 0 : found->second;
}

CallCounts read_summary(const std::string& path) {
  CallCounts counts;
  std::istringstream in(read_host_file(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    if (f.size() < 5 || f.back() == "total" || f[3].find_first_not_of("0123456789") != std::string::npos) continue;
    if (is_allocator_call(f.back())) continue;
    counts[f.back()] += std::stol(f[3]);
  }
  return counts;
}

int lines_starting(const std::string& log, const std::string& start) {
  int count = 0;
  for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
    if (log.compare(at, start.size(), start) == 0) ++count;
    if (log.find('\n', at) == std::string::npos) break;
  }
  return count;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "lists.scr no longer holds: " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// "write 1.00, rename 2.00, ...": what each call adds per event, largest first.
std::string per_event(const CallCounts& more, const CallCounts& fewer, int events) {
  std::multimap<long, std::string, std::greater<>> by_size;
  CallCounts names = more;
  for (const auto& [name, calls] : fewer) names[name];
  for (const auto& [name, unused] : names) {
    long delta = (more.count(name) ? more.at(name) : 0) - (fewer.count(name) ? fewer.at(name) : 0);
    if (delta != 0) by_size.emplace(delta, name);
  }
  std::string out;
  char piece[64];
  for (const auto& [delta, name] : by_size) {
    std::snprintf(piece, sizeof piece, "%s%s %.2f", out.empty() ? "" : ", ", name.c_str(),
                  static_cast<double>(delta) / events);
    out += piece;
  }
  return out.empty() ? "none" : out;
}

class SyscallCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loggen::words::texts_are_cp932()) << "built without the CP932 execution charset";
    ASSERT_EQ(access(SNIPEX_STRACE, X_OK), 0) << "strace is needed (./setup.sh installs it): " << SNIPEX_STRACE;
    // A machine that forbids ptrace (a container without the capability) cannot count: that
    // is said rather than failed, targets or not, as nothing there tells of the engine.
    ProgramResult probe = testing_support::run_program(SNIPEX_STRACE, {"-f", "-o", "/dev/null", "true"},
                                                       prefix.root(), prefix.root());
    if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here, nothing counted: " << probe.err;
    log = generate_log(loggen::LogKind::lists, kSessions);
    script = bench_script("lists.scr");
  }

  static std::string bench_script(const char* name) {
    std::string text = read_host_file(std::string(SNIPEX_BENCH_SCRIPTS) + "/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return text;
  }

  static std::string generate_log(loggen::LogKind kind, int sessions) {
    std::string text;
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return text;
    {
      loggen::TextSink sink(file);
      loggen::CaptureWriter writer(kSeed, sink, kind);
      for (int i = 0; i < sessions; ++i) writer.session();
    }
    std::rewind(file);
    char piece[1 << 16];
    for (size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, n);
    std::fclose(file);
    return text;
  }

  // Splits `log_text` (the lists log unless given) with `script_text` under strace, in a folder
  // of its own; the calls by name.
  CallCounts split(const std::string& run, const std::string& script_text) { return split(run, script_text, log); }
  CallCounts split(const std::string& run, const std::string& script_text, const std::string& log_text) {
    std::string dir = prefix.root() + "/" + run;
    prefix.make_dir(dir + "/out");
    write_host_file(dir + "/log/L.LOG", log_text);
    write_host_file(dir + "/L.SCR", script_text);
    ProgramResult r =
        testing_support::run_program(SNIPEX_STRACE,
                                     {"-f", "-c", "-o", dir + "/calls.txt", SNIPEX_SPLIT, "-q", "-y", "--disp=1",
                                      "--script=" + dir + "/L.SCR", "--out-dir=" + dir + "/out", dir + "/log/L.LOG"},
                                     dir, prefix.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_host_file(dir + "/log/L.bak"), log_text);
    CallCounts counts = read_summary(dir + "/calls.txt");
    EXPECT_GT(total(counts), 0) << "no strace summary in " << dir << "/calls.txt";
    return counts;
  }

  std::string outputs(const std::string& run) const { return prefix.root() + "/" + run + "/out"; }
  std::string rest(const std::string& run) const { return read_host_file(prefix.root() + "/" + run + "/log/L.LOG"); }

  testing_support::TempPrefix prefix;
  std::string log;
  std::string script;
};

TEST_F(SyscallCounts, PerUpdate) {
  int updates = lines_starting(log, kListHeading);
  ASSERT_EQ(updates, kSessions);  // the lists kind shows the board list at every session
  CallCounts with = split("with", script);
  CallCounts without = split("without", replaced(script, kUpdateLine, ""));
  EXPECT_EQ(tree_changes(list_tree(outputs("with")), list_tree(outputs("without")),
                         {"BOARDS.IDX", "BOARDS.BAK", kJournal}),
            "");
  EXPECT_EQ(rest("with"), rest("without"));

  double per_update = static_cast<double>(total(with) - total(without)) / updates;
  std::printf("system calls per UPDATE: %.2f over %d updates (target at most %.0f%s%s)\n  %s\n", per_update, updates,
              most_per_update(), notices_way(), kTargetsChecked ? "" : ", not checked: SNIPEX_SYSCALL_TARGETS is OFF",
              per_event(with, without, updates).c_str());
  // An update reads the index and writes it anew under its name: fewer calls than that mean
  // the two runs did not differ in their updates.
  EXPECT_GE(per_update, 4.0);
  if (kTargetsChecked) {
    EXPECT_LE(per_update, most_per_update());
  }
}

TEST_F(SyscallCounts, PerOpenOfACachedOutput) {
  int opens = lines_starting(log, kMessageHeading);
  ASSERT_GT(opens, 10 * kSessions);
  CallCounts once = split("once", script);
  CallCounts twice = split("twice", replaced(script, kMessageBlock, kMessageBlockOpeningTwice));
  EXPECT_EQ(tree_changes(list_tree(outputs("once")), list_tree(outputs("twice")), {kJournal}), "");
  EXPECT_EQ(rest("once"), rest("twice"));

  // The split hears of each name made in a folder on the way to its outputs by a signal, whose
  // return is a call; on a busy machine other programs make such names while it runs, and an
  // OPEN of a cached output makes none. Those returns are shown but not counted here.
  long signal_returns = calls_named(twice, "rt_sigreturn") - calls_named(once, "rt_sigreturn");
  long extra = total(twice) - total(once) - signal_returns;
  double per_open = static_cast<double>(extra) / opens;
  std::printf("system calls per OPEN of a cached output (and its close): %.2f over %d opens (target 0%s)\n  %s"
              " (signal returns not counted: %ld)\n",
              per_open, opens, kTargetsChecked ? "" : ", not checked: SNIPEX_SYSCALL_TARGETS is OFF",
              per_event(twice, once, opens).c_str(), signal_returns);
  EXPECT_GE(extra, 0);
  if (kTargetsChecked) {
    EXPECT_LE(per_open, kMostPerCachedOpen);
  }
}

}  // namespace

namespace {

// The steady kind's board list never changes: from the third update on, the merged index, the
// index and its backup are byte for byte what they were. The count is over the updates that a
// longer log adds to a shorter one, both split with and without the UPDATE line, so that the
// first updates, which do change the files, and the rest of the run cancel out.
TEST_F(SyscallCounts, PerUpdateThatChangesNothing) {
  std::string steady = bench_script("steady.scr");
  std::string without_update = replaced(steady, kUpdateLine, "");
  std::string shorter = generate_log(loggen::LogKind::steady, kSessions / 2);
  std::string longer = generate_log(loggen::LogKind::steady, kSessions);
  int updates = lines_starting(longer, kListHeading) - lines_starting(shorter, kListHeading);
  ASSERT_EQ(updates, kSessions - kSessions / 2);
  CallCounts more = sum(split("long-with", steady, longer), split("short-without", without_update, shorter));
  CallCounts fewer = sum(split("long-without", without_update, longer), split("short-with", steady, shorter));
  EXPECT_EQ(tree_changes(list_tree(outputs("long-with")), list_tree(outputs("long-without")),
                         {"BOARDS.IDX", "BOARDS.BAK", kJournal}),
            "");
  // What the merges leave: the list once in the index, twice in the backup (the index as the
  // last update found it, its listing appended).
  std::string index = read_host_file(outputs("long-with") + "/BOARDS.IDX");
  EXPECT_FALSE(index.empty());
  EXPECT_EQ(read_host_file(outputs("long-with") + "/BOARDS.BAK"), index + index);
  EXPECT_EQ(read_host_file(outputs("short-with") + "/BOARDS.IDX"), index);

  // As per OPEN of a cached output: the returns from the signals that other programs' changes in
  // the folders on the way send are shown but not counted.
  long signal_returns = calls_named(more, "rt_sigreturn") - calls_named(fewer, "rt_sigreturn");
  double per_update = static_cast<double>(total(more) - total(fewer) - signal_returns) / updates;
  std::printf("system calls per UPDATE that changes nothing: %.2f over %d updates (target 0%s)\n  %s"
              " (signal returns not counted: %ld)\n",
              per_update, updates, kTargetsChecked ? "" : ", not checked: SNIPEX_SYSCALL_TARGETS is OFF",
              per_event(more, fewer, updates).c_str(), signal_returns);
  if (kTargetsChecked) {
    EXPECT_LE(per_update, kMostPerUnchangedUpdate);
  }
}

// The messages kind makes a file per message: the count is over the files that a longer log
// adds to a shorter one, every call of both runs counted.
TEST_F(SyscallCounts, PerNewOutput) {
  std::string messages = bench_script("messages.scr");
  std::string shorter = generate_log(loggen::LogKind::messages, 2);
  std::string longer = generate_log(loggen::LogKind::messages, 4);
  CallCounts fewer = split("short", messages, shorter);
  CallCounts more = split("long", messages, longer);
  long files = static_cast<long>(list_tree(outputs("long")).size()) - static_cast<long>(list_tree(outputs("short")).size());
  ASSERT_GT(files, 300);  // some 200 to 400 messages a session
  double per_output = static_cast<double>(total(more) - total(fewer)) / static_cast<double>(files);
  std::printf("system calls per new output: %.2f over %ld files (target at most %g%s%s)\n  %s\n", per_output, files,
              most_per_new_output(), notices_way(), kTargetsChecked ? "" : ", not checked: SNIPEX_SYSCALL_TARGETS is OFF",
              per_event(more, fewer, static_cast<int>(files)).c_str());
  // A new file is made, written and closed at the least.
  EXPECT_GE(per_output, 3.0);
  if (kTargetsChecked) {
    EXPECT_LE(per_output, most_per_new_output());
  }
}

}  // namespace
