// Runs of snipex-split that meet other runs, other programs, signals, full disks and odd logs,
// one row per case, each through the real binary on real files. After every row the tree
// around the log and output folders is as it was, every line of every log is whole and in
// exactly one place (the log or its rest, an output; a .bak holds the old log whole), and no
// run that lost a line says it split its log (status 0).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"
#include "tests/safety/line_ledger.h"
#include "tests/safety/paused_run.h"
#include "tests/testing/temp_prefix.h"
#include "tests/testing/tree_listing.h"

#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

using testing_support::add_folder_lines;
using testing_support::add_lines;
using testing_support::Call;
using testing_support::CallFaults;
using testing_support::CallMatch;
using testing_support::line_differences;
using testing_support::LineCounts;
using testing_support::lines_beyond;
using testing_support::PausedRun;
using testing_support::ProgramResult;
using testing_support::SplitFolder;

constexpr const char* kScript = "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n";
// Moments of a run: its first output opened (the locks and the rest are held, a block runs);
// reading done and the log about to be checked (disposition 2 syncs first); the rest about to
// take the log's place (disposition 2 exchanges the names, 1 first makes the backup).
constexpr const char* kMidSplit = "open@/work/out/";
constexpr const char* kBeforeCheck = "syncfs";
constexpr const char* kBeforeCheckOfBackup = "open:2@temp$AA.AAA";
constexpr const char* kBeforeReplacing = "renameat2";
constexpr const char* kBeforeBackup = "link";
constexpr const char* kLateLines = "a late line\r\nand another\r\n";
constexpr unsigned kOwner = 4321;
constexpr unsigned kGroup = 4322;
// A run that might wait or read for ever is ended here; its status then tells it (128 + SIGKILL).
constexpr const char* kTimeout = "/usr/bin/timeout";
constexpr const char* kRunLimitSeconds = "10";
const char* const kCannotOpen = U8("mode=r)をオープンできません.");

// Messages of five lines to `boxes` outputs, with a line between them for the rest. Every line
// names its log, so that the lines of two logs never look alike; the outputs do not.
std::string messages(const std::string& tag, int count, int boxes = 5) {
  std::string log;
  for (int n = 1; n <= count; ++n) {
    std::string id = tag + " " + std::to_string(n);
    log += "No." + std::to_string(n) + " box" + std::to_string(n % boxes) + "\r\n";
    for (int i = 0; i < 3; ++i) log += "body of " + id + "." + std::to_string(i) + "\r\n";
    log += "END " + id + "\r\n" + "between " + id + "\r\n";
  }
  return log;
}

// One output of many lines: written out in several blocks.
std::string one_long_message(const std::string& tag, int lines) {
  std::string log = "No.1 long\r\n";
  for (int i = 0; i < lines; ++i) log += "line " + std::to_string(i) + " of " + tag + ", long enough\r\n";
  return log + "END " + tag + "\r\n";
}

enum class Lines {
  kEachOnce,   // each line of the logs once in the log folder (but .bak files) and the outputs
  kLogsKept,   // the logs byte for byte as they were, alone; outputs hold only whole lines of them
  kRestAside,  // each line of the logs as they were once in their NAME.rst and the outputs
  kWhole,      // every line of every file is a whole line of the logs (the row counts them)
};

class SafetyRuns;
using Results = std::vector<ProgramResult>;

struct Row {
  const char* name;
  std::function<void(SafetyRuns&)> prepare;
  std::function<Results(SafetyRuns&)> act;
  std::vector<int> statuses;
  std::vector<std::string> messages;  // a text each run's standard error holds; "" for none
  Lines lines;
  std::function<void(SafetyRuns&)> check = nullptr;
  bool needs_root = false;  // gives a file to another user, or runs as one: passed over elsewhere
};

class SafetyRuns : public SplitFolder {
 public:
  // The rows are free functions of the fixture.
  using SplitFolder::path;
  using SplitFolder::prefix;
  using SplitFolder::read;
  using SplitFolder::run;
  using SplitFolder::run_in_child;
  using SplitFolder::run_under;
  using SplitFolder::work;
  using SplitFolder::write;

  SafetyRuns() : scratch(prefix.root() + "/scratch") { prefix.make_dir(scratch); }

  void reset() {
    for (const char* folder : {"logs", "out", "out2", "elsewhere"}) {
      std::filesystem::remove_all(path(folder));
      prefix.make_dir(path(folder));
    }
    write("t.scr", kScript);
    originals.clear();
    arrived.clear();
    foreign.clear();
  }

  void add_log(const std::string& name, const std::string& bytes) {
    write("logs/" + name, bytes);
    originals.emplace_back(name, bytes);
  }
  /// A file in the log folder that is no log of the run.
  void add_foreign(const std::string& name, const std::string& bytes) {
    write("logs/" + name, bytes);
    foreign.push_back(name);
  }
  /// Lines that another program appends to a log while it is split.
  void append_to_log(const std::string& name, const std::string& bytes) {
    write("logs/" + name, read("logs/" + name) + bytes);
    arrived += bytes;
  }

  /// The arguments of a split; `quiet` (-q) leaves out what became of the log, and the word
  /// that a run waits for another.
  static std::vector<std::string> split_args(const std::string& log, int disposition, const std::string& out = "out",
                                             const std::vector<std::string>& more = {}, bool quiet = true) {
    // No journal: its files and opens would shift the folder listings and the pause points
    // that these cases are about. The undo tests run with one.
    std::vector<std::string> args = {"-s", "t.scr", "-o", out, "-d", std::to_string(disposition), "--journals=0"};
    if (quiet) args.push_back("-q");
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("logs/" + log);
    return args;
  }
  std::unique_ptr<PausedRun> paused(const std::string& moments, const std::vector<std::string>& args,
                                    const std::string& tag = "a") {
    return std::make_unique<PausedRun>(moments, args, work, prefix.root(), scratch, tag);
  }
  pid_t start(const std::vector<std::string>& args, const std::string& tag = "b") {
    return testing_support::start_split(args, work, prefix.root(), scratch, tag);
  }
  ProgramResult wait(pid_t pid, const std::string& tag = "b") { return testing_support::wait_split(pid, scratch, tag); }
  /// A paused run, stopped at its first moment, that is given `signal_number` and let go.
  ProgramResult signalled(const std::vector<int>& signals) {
    auto a = paused(kMidSplit, split_args("A.LOG", 2));
    EXPECT_NE(a->wait_paused(), "");
    for (int s : signals) {
      kill(a->pid(), s);
      EXPECT_TRUE(testing_support::signal_taken(a->pid(), s));
    }
    return a->finish();
  }

  /// The lines of the logs as they were made, and (`with_arrived`) of what reached them since.
  LineCounts wanted(bool with_arrived = true) const {
    LineCounts counts;
    for (const auto& [name, bytes] : originals) add_lines(counts, bytes);
    if (with_arrived) add_lines(counts, arrived);
    return counts;
  }
  bool is_foreign(const std::string& name) const {
    return std::find(foreign.begin(), foreign.end(), name) != foreign.end();
  }
  LineCounts in_outputs() const {
    LineCounts counts;
    for (const char* folder : {"out", "out2"}) add_folder_lines(counts, path(folder), [](const std::string&) { return true; });
    return counts;
  }
  LineCounts in_log_folder(const std::function<bool(const std::string&)>& take) const {
    LineCounts counts = in_outputs();
    add_folder_lines(counts, path("logs"), [&](const std::string& name) { return !is_foreign(name) && take(name); });
    return counts;
  }
  std::string log_folder() const {
    std::string names;
    for (const std::string& name : testing_support::folder_names(path("logs"))) names += name + " ";
    return names;
  }
  std::string original(const std::string& name) const {
    for (const auto& [n, bytes] : originals)
      if (n == name) return bytes;
    return {};
  }

  void check_lines(Lines lines) const;

  std::string scratch;
  std::vector<std::pair<std::string, std::string>> originals;  // name, bytes
  std::string arrived;
  std::vector<std::string> foreign;
};

bool ends_with(const std::string& name, const std::string& end) {
  return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

void SafetyRuns::check_lines(Lines lines) const {
  switch (lines) {
    case Lines::kEachOnce:
      EXPECT_EQ(line_differences(wanted(), in_log_folder([](const std::string& n) { return !ends_with(n, ".bak"); })), "");
      break;
    case Lines::kLogsKept: {
      std::string names;
      std::vector<std::string> all = foreign;
      for (const auto& [name, bytes] : originals) {
        EXPECT_TRUE(read("logs/" + name) == bytes) << name;
        all.push_back(name);
      }
      std::sort(all.begin(), all.end());
      for (const std::string& name : all) names += name + " ";
      EXPECT_EQ(log_folder(), names);
      EXPECT_EQ(lines_beyond(wanted(), in_outputs()), "");
      break;
    }
    case Lines::kRestAside:  // what reached the log since is in the log, which the row checks
      EXPECT_EQ(line_differences(wanted(false), in_log_folder([](const std::string& n) { return ends_with(n, ".rst"); })), "");
      break;
    case Lines::kWhole: {
      LineCounts any;
      for (const auto& [line, count] : wanted()) any[line] = 1 << 30;
      EXPECT_EQ(lines_beyond(any, in_log_folder([](const std::string& n) { return !ends_with(n, ".bak"); })), "");
      break;
    }
  }
}

struct Owner {
  unsigned mode, uid, gid;
};

Owner owner_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {st.st_mode & 07777u, st.st_uid, st.st_gid};
}

void give_log_away(SafetyRuns& t, const std::string& name) {
  EXPECT_EQ(chown(t.path("logs/" + name).c_str(), kOwner, kGroup), 0);
  EXPECT_EQ(chmod(t.path("logs/" + name).c_str(), 0640), 0);
}

void expect_given_away(SafetyRuns& t, const std::string& name) {
  Owner o = owner_of(t.path("logs/" + name));
  EXPECT_EQ(o.mode, 0640u) << name;
  EXPECT_EQ(o.uid, kOwner) << name;
  EXPECT_EQ(o.gid, kGroup) << name;
}

// A run as user kOwner (setpriv) on a log of kGroup's user in a folder open to all.
Results split_as_another_user(SafetyRuns& t) {
  return {t.run_under({"/usr/bin/setpriv", "--reuid=" + std::to_string(kOwner), "--regid=" + std::to_string(kOwner),
                       "--clear-groups"},
                      SafetyRuns::split_args("A.LOG", 2))};
}

void open_to_another_user(SafetyRuns& t) {
  t.add_log("A.LOG", messages("a", 20));
  for (const std::string& dir : {t.prefix.root(), t.work}) chmod(dir.c_str(), 0755);
  for (const char* dir : {"logs", "out"}) chmod(t.path(dir).c_str(), 0777);
  chown(t.path("logs/A.LOG").c_str(), kGroup, kGroup);
  chmod(t.path("logs/A.LOG").c_str(), 0666);
}

// Past the limit a write fails with EFBIG instead of ending the program, as SIGXFSZ would.
Results split_into_a_full_disk_then_again(SafetyRuns& t) {
  signal(SIGXFSZ, SIG_IGN);
  ProgramResult full = t.run_under({"/usr/bin/prlimit", "--fsize=100000"}, SafetyRuns::split_args("A.LOG", 2));
  signal(SIGXFSZ, SIG_DFL);
  std::string cut = t.read("out/long.TXT");
  EXPECT_GT(cut.size(), 0u);
  EXPECT_TRUE(ends_with(cut, "\r\n")) << "ends with: " << cut.substr(cut.size() > 40 ? cut.size() - 40 : 0);
  return {full, t.run(SafetyRuns::split_args("A.LOG", 2))};
}

// The first run wrote the first lines of the output, whole; the second all of them after those.
void expect_nothing_glued(SafetyRuns& t) {
  std::vector<std::string> lines = testing_support::text_lines(t.original("A.LOG"));
  std::vector<std::string> in_output = testing_support::text_lines(t.read("out/long.TXT"));
  size_t whole = lines.size() - 1;  // all but the END line, which goes to the rest
  ASSERT_GT(in_output.size(), whole);
  size_t first = in_output.size() - whole;
  for (size_t i = 0; i < in_output.size(); ++i)
    ASSERT_EQ(in_output[i], lines[i < first ? i : i - first]) << "line " << i;
}

// Another program appends lines to the log while the run is held at `moment`.
Results lines_arrive_at(SafetyRuns& t, const char* moment, int disposition) {
  auto a = t.paused(moment, t.split_args("A.LOG", disposition));
  EXPECT_NE(a->wait_paused(), "");
  t.append_to_log("A.LOG", kLateLines);
  return Results{a->finish()};
}

// The log is rotated while the run (disposition 2) is held at `moment`: moved to OLD.LOG, and
// a new log made under its name.
Results log_rotated_at(SafetyRuns& t, const char* moment) {
  auto a = t.paused(moment, t.split_args("A.LOG", 2));
  EXPECT_NE(a->wait_paused(), "");
  std::rename(t.path("logs/A.LOG").c_str(), t.path("logs/OLD.LOG").c_str());
  t.add_foreign("OLD.LOG", t.original("A.LOG"));
  t.write("logs/A.LOG", "the next log\r\n");
  t.foreign.push_back("A.LOG");
  return Results{a->finish()};
}

// A file system without renameat2's flags, as some network and FUSE file systems are: the rest
// takes the log's place by a plain rename there, and only the checks before it keep a log that
// changed from being replaced.
constexpr long kEveryCall = 1000000;
void without_exchange(CallFaults& faults) {
  faults.fail({Call::kRename, 1, "", RENAME_EXCHANGE | RENAME_NOREPLACE}, EINVAL, kEveryCall);
}

Results split_without_exchange(SafetyRuns& t, int disposition) {
  return {t.run_in_child(SafetyRuns::split_args("A.LOG", disposition), without_exchange)};
}

// On such a file system, the log is moved to OLD.LOG at `moment` and a copy of it with its
// size and date put under its name (as a copy made with cp -p would be): only its inode tells
// the copy from the log that was read.
Results log_copied_in_without_exchange(SafetyRuns& t, const CallMatch& moment, int disposition) {
  std::string log = t.path("logs/A.LOG"), old = t.path("logs/OLD.LOG");
  t.foreign.push_back("OLD.LOG");
  t.foreign.push_back("A.LOG");
  auto copy_in = [log, old] {
    struct stat st {};
    stat(log.c_str(), &st);
    std::rename(log.c_str(), old.c_str());
    std::filesystem::copy_file(old, log);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, log.c_str(), times, 0);
    return 0;
  };
  return {t.run_in_child(SafetyRuns::split_args("A.LOG", disposition), [&](CallFaults& faults) {
    without_exchange(faults);
    faults.at(moment, copy_in);
  })};
}

// On such a file system, the log is rotated as the exchange of names is tried, after its last
// check: moved to OLD.LOG, and a new log made under its name, which the rest must not take the
// place of. The exchange then fails as it does there.
Results log_rotated_without_exchange(SafetyRuns& t) {
  std::string log = t.path("logs/A.LOG"), old = t.path("logs/OLD.LOG");
  t.add_foreign("OLD.LOG", t.original("A.LOG"));
  t.foreign.push_back("A.LOG");
  auto rotate = [log, old] {
    std::rename(log.c_str(), old.c_str());
    testing_support::write_host_file(log, "the next log\r\n");
    return 0;
  };
  std::remove(old.c_str());  // made by the rotation itself
  return {t.run_in_child(SafetyRuns::split_args("A.LOG", 2), [&](CallFaults& faults) {
    faults.at({Call::kRename, 1, "/logs/temp$AA.AAA", RENAME_EXCHANGE}, [rotate] { return rotate(), EINVAL; });
    without_exchange(faults);
  })};
}

// A run that would never end on its own before its fault was mended.
ProgramResult bounded(SafetyRuns& t, const std::vector<std::string>& args) {
  return t.run_under({kTimeout, "-s", "KILL", kRunLimitSeconds}, args);
}

void make_fifo(SafetyRuns& t, const std::string& relative) {
  EXPECT_EQ(mkfifo(t.path(relative).c_str(), 0644), 0) << relative;
}

void make_link(SafetyRuns& t, const std::string& target, const std::string& relative) {
  EXPECT_EQ(symlink(target.c_str(), t.path(relative).c_str()), 0) << relative;
}

void expect_link(SafetyRuns& t, const std::string& relative, const std::string& target) {
  std::error_code error;
  EXPECT_EQ(std::filesystem::read_symlink(t.path(relative), error).string(), target) << relative;
}

// The log `name` in the log folder is a symbolic link to a log in another folder.
constexpr const char* kLinkedLog = "../elsewhere/T.LOG";
void add_linked_log(SafetyRuns& t, const std::string& name) {
  std::string bytes = messages("t", 10);
  t.write("elsewhere/T.LOG", bytes);
  make_link(t, kLinkedLog, "logs/" + name);
  t.originals.emplace_back(name, bytes);
}

// A log named through /proc/self/fd/0, as /dev/stdin is, with a regular file on standard input.
constexpr const char* kStandardInput = "/proc/self/fd/0";
void add_log_on_standard_input(SafetyRuns& t) {
  t.write("elsewhere/IN.LOG", messages("in", 10));
  make_link(t, kStandardInput, "logs/S.LOG");
  t.foreign.push_back("S.LOG");
}

Results split_from_standard_input(SafetyRuns& t) {
  return {t.run_under({"/bin/sh", "-c", "exec \"$@\" < elsewhere/IN.LOG", "sh"}, SafetyRuns::split_args("S.LOG", 1))};
}

// --trace=- and --report=- in one run: the trace as the lines go, the report at the end.
Results records_on_standard_output(SafetyRuns& t) {
  ProgramResult r = t.run(SafetyRuns::split_args("A.LOG", 0, "out", {"--trace=-", "--report=-"}));
  size_t report = r.out.find("\"format\": \"snipex-split report\"");
  EXPECT_EQ(r.out.find("A.LOG:1\t"), 0u) << r.out;
  EXPECT_NE(report, std::string::npos) << r.out;
  EXPECT_LT(r.out.rfind("A.LOG:60\t"), report) << r.out;
  return {r};
}

// The run ends with the fatal error that --check foretells for the LOADSCR line.
Results check_then_split(SafetyRuns& t, const std::string& fatal) {
  ProgramResult check = bounded(t, {"--check", "-s", "t.scr"});
  EXPECT_NE(check.out.find(fatal), std::string::npos) << check.out;
  return {check, bounded(t, SafetyRuns::split_args("A.LOG", 2))};
}

const Row kRows[] = {
    // Two runs at once, and what earlier runs left behind.
    {"an old rest in the log folder is left alone, and the log split beside it",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 40));
       t.add_foreign("temp$AA.AAA", "an earlier rest\r\n");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2))}; }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) { EXPECT_EQ(t.log_folder(), "A.LOG temp$AA.AAA "); }},
    // A has found its rest's name free and is about to make the file when B makes it; B then
    // writes its rest while A makes its own.
    {"two runs on two logs of one folder at once each keep a rest of their own",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 40));
       t.add_log("B.LOG", messages("b", 40));
     },
     [](SafetyRuns& t) {
       auto a = t.paused("open@temp$AA.AAA", t.split_args("A.LOG", 2), "a");
       EXPECT_NE(a->wait_paused(), "");
       auto b = t.paused("open:3@/work/out2/", t.split_args("B.LOG", 2, "out2"), "b");
       EXPECT_NE(b->wait_paused(), "");
       ProgramResult first = a->finish();
       return Results{first, b->finish()};
     },
     {0, 0}, {"", ""}, Lines::kEachOnce},
    {"the same log split twice at once: the second run waits for the first",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) {
       auto a = t.paused(kMidSplit, t.split_args("A.LOG", 2));
       EXPECT_NE(a->wait_paused(), "");
       pid_t b = t.start(t.split_args("A.LOG", 2, "out2", {}, false));
       EXPECT_TRUE(testing_support::waits_for_a_lock(b));
       ProgramResult first = a->finish();
       return Results{first, t.wait(b)};
     },
     {0, 0}, {"", "waiting for another run to finish with "}, Lines::kEachOnce},
    {"with --no-wait a log that another run splits is refused and left to it",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) {
       auto a = t.paused(kMidSplit, t.split_args("A.LOG", 2));
       EXPECT_NE(a->wait_paused(), "");
       ProgramResult b = t.run(t.split_args("A.LOG", 2, "out2", {"--no-wait"}));
       return Results{a->finish(), b};
     },
     {0, 3}, {"", U8("A.LOGは、他のSnipexが分割中です。")}, Lines::kEachOnce},
    {"two logs split into one output folder at once: the second run waits for the folder",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 40));
       t.add_log("B.LOG", messages("b", 40));
     },
     [](SafetyRuns& t) {
       auto a = t.paused(kMidSplit, t.split_args("A.LOG", 2));
       EXPECT_NE(a->wait_paused(), "");
       pid_t b = t.start(t.split_args("B.LOG", 2, "out", {}, false));
       EXPECT_TRUE(testing_support::waits_for_a_lock(b));
       ProgramResult first = a->finish();
       return Results{first, t.wait(b)};
     },
     {0, 0}, {"", "waiting for another run to finish with "}, Lines::kEachOnce},
    {"with --no-wait an output folder that another run writes into is refused",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 40));
       t.add_log("B.LOG", messages("b", 40));
     },
     [](SafetyRuns& t) {
       auto a = t.paused(kMidSplit, t.split_args("A.LOG", 2));
       EXPECT_NE(a->wait_paused(), "");
       ProgramResult b = t.run(t.split_args("B.LOG", 2, "out", {"--no-wait"}));
       EXPECT_TRUE(t.read("logs/B.LOG") == t.original("B.LOG"));
       return Results{a->finish(), b};
     },
     {0, 3}, {"", U8("は、 他のSnipexが使用中です。")}, Lines::kWhole},
    {"an output written in blocks never holds half a line for another program to see",
     [](SafetyRuns& t) { t.add_log("A.LOG", one_long_message("a", 6000)); },
     [](SafetyRuns& t) {
       auto a = t.paused("write:2@/work/out/long.TXT", t.split_args("A.LOG", 2));
       EXPECT_NE(a->wait_paused(), "");
       std::string first_block = t.read("out/long.TXT");
       EXPECT_GT(first_block.size(), 0u);
       EXPECT_TRUE(ends_with(first_block, "\r\n")) << first_block.substr(first_block.size() - 30);
       return Results{a->finish()};
     },
     {0}, {""}, Lines::kEachOnce},

    // A log that must not be replaced by its rest.
    {"a log named *.BAK is not split with --disp=1, which would make it its own backup",
     [](SafetyRuns& t) { t.add_log("A.BAK", messages("a", 10)); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.BAK", 1))}; }, {3},
     {U8("A.BAKのバックアップ・ファイル名が ログ自身と同じです。")}, Lines::kLogsKept},
    {"with --disp=2 text after a 0x1A in the middle of a log keeps the log from being replaced",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10) + "\x1a" + "No.99 hidden\r\nnever read\r\n"); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2))}; }, {1},
     {U8("は0x1Aの後にも続いています")}, Lines::kLogsKept},
    {"with --disp=1 text after a 0x1A stays in the backup, the old log whole, and the rest takes the log's place",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10) + "\x1a" + "No.99 hidden\r\nnever read\r\n"); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 1))}; }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.bak") == t.original("A.LOG"));
       EXPECT_EQ(t.log_folder(), "A.LOG A.bak ");
     }},
    {"with --disp=1 a log that is a symbolic link is not split, and the link and its file stay",
     [](SafetyRuns& t) { add_linked_log(t, "L.LOG"); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("L.LOG", 1))}; }, {3},
     {"logs/L.LOG: not split: with --disp=1 the log must be a regular file of its own, not a symbolic link"},
     Lines::kLogsKept, [](SafetyRuns& t) { expect_link(t, "logs/L.LOG", kLinkedLog); }},
    {"with --disp=2 a log that is a symbolic link is not split, and the link and its file stay",
     [](SafetyRuns& t) { add_linked_log(t, "L.LOG"); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("L.LOG", 2))}; }, {3},
     {"logs/L.LOG: not split: with --disp=2 the log must be a regular file of its own, not a symbolic link"},
     Lines::kLogsKept, [](SafetyRuns& t) { expect_link(t, "logs/L.LOG", kLinkedLog); }},
    {"with --disp=1 a log named through a link to standard input is not split",
     add_log_on_standard_input, split_from_standard_input, {3},
     {"logs/S.LOG: not split: with --disp=1 the log must be a regular file of its own, not a symbolic link"},
     Lines::kLogsKept, [](SafetyRuns& t) { expect_link(t, "logs/S.LOG", kStandardInput); }},
    {"with --disp=0 a log is read through a symbolic link, which stays",
     [](SafetyRuns& t) { add_linked_log(t, "L.LOG"); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("L.LOG", 0))}; }, {0}, {""}, Lines::kLogsKept,
     [](SafetyRuns& t) {
       expect_link(t, "logs/L.LOG", kLinkedLog);
       EXPECT_FALSE(t.in_outputs().empty());
     }},
    {"end marks alone after the first 0x1A: the log is split as any other",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10) + "\x1a\x1a\x1a"); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2))}; }, {0}, {""}, Lines::kEachOnce},
    {"a log beside a case variant of its name is replaced, and the variant left alone",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 20));
       t.add_foreign("a.log", "the other log\r\n");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2))}; }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       EXPECT_EQ(t.read("logs/a.log"), "the other log\r\n");
       EXPECT_EQ(t.log_folder(), "A.LOG a.log ");
     }},
    {"a log beside a case variant of its name is backed up and replaced, and the variant left alone",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 20));
       t.add_foreign("a.log", "the other log\r\n");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 1))}; }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       EXPECT_EQ(t.read("logs/a.log"), "the other log\r\n");
       EXPECT_TRUE(t.read("logs/A.bak") == t.original("A.LOG"));
       EXPECT_EQ(t.log_folder(), "A.LOG A.bak a.log ");
     }},

    // A log that changes while it is split.
    {"a log that grows after its last line was read stays, and its rest is kept as NAME.rst",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return lines_arrive_at(t, kBeforeCheck, 2); },
     {1}, {U8("A.LOG)は分割中に変更されました. ログはそのままにし、残りは")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.LOG") == t.original("A.LOG") + kLateLines);
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst ");
     }},
    {"a log that grows after its last line was read is not backed up, and its rest is kept",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return lines_arrive_at(t, kBeforeCheckOfBackup, 1); },
     {1}, {U8("A.LOG)は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.LOG") == t.original("A.LOG") + kLateLines);
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst ");
     }},
    {"a log that grows once reading has found its end stays, and its rest is kept",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return lines_arrive_at(t, "read0@/work/logs/A.LOG", 2); },
     {1}, {U8("A.LOG)は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.LOG") == t.original("A.LOG") + kLateLines);
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst ");
     }},
    {"a log rotated while it was split stays as the rotation left it, its rest kept beside it",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return log_rotated_at(t, kBeforeCheck); },
     {1}, {U8("は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_EQ(t.read("logs/A.LOG"), "the next log\r\n");
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst OLD.LOG ");
     }},
    {"lines that reach the log while its rest replaces it are put back after the rest",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return lines_arrive_at(t, kBeforeReplacing, 2); },
     {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       EXPECT_TRUE(ends_with(t.read("logs/A.LOG"), std::string("\r\n") + kLateLines));
       EXPECT_EQ(t.log_folder(), "A.LOG ");
     }},
    {"lines that reach the log while it is backed up are put back after the rest, and kept in the backup",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return lines_arrive_at(t, kBeforeBackup, 1); },
     {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       EXPECT_TRUE(ends_with(t.read("logs/A.LOG"), std::string("\r\n") + kLateLines));
       EXPECT_TRUE(t.read("logs/A.bak") == t.original("A.LOG") + kLateLines);
       EXPECT_EQ(t.log_folder(), "A.LOG A.bak ");
     }},
    {"a new log put under the name while the rest replaces the old one keeps the name",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return log_rotated_at(t, kBeforeReplacing); },
     {1}, {U8("は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_EQ(t.read("logs/A.LOG"), "the next log\r\n");
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst OLD.LOG ");
     }},

    // A file system without RENAME_EXCHANGE or RENAME_NOREPLACE.
    {"without renameat2's flags a log is replaced by its rest as anywhere",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return split_without_exchange(t, 2); }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) { EXPECT_EQ(t.log_folder(), "A.LOG "); }},
    {"without renameat2's flags a log becomes its backup and is replaced by its rest as anywhere",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 40));
       t.add_foreign("A.bak", "an older backup\r\n");
     },
     [](SafetyRuns& t) { return Results{t.run_in_child(t.split_args("A.LOG", 1, "out", {"-y"}), without_exchange)}; },
     {0}, {U8("A.LOGのバックアップ・ファイルが 既に存在します。")}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.bak") == t.original("A.LOG"));
       EXPECT_EQ(t.log_folder(), "A.LOG A.bak ");
     }},
    {"without renameat2's flags a copy of the log with its size and date put under its name stays, the rest kept beside it",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return log_copied_in_without_exchange(t, {Call::kSync, 1}, 2); },
     {1}, {U8("は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.LOG") == t.original("A.LOG"));
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst OLD.LOG ");
     }},
    {"without renameat2's flags a copy of the log put under its name is not backed up, the rest kept beside it",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return log_copied_in_without_exchange(t, {Call::kOpen, 2, "/logs/temp$AA.AAA"}, 1); },
     {1}, {U8("は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_TRUE(t.read("logs/A.LOG") == t.original("A.LOG"));
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst OLD.LOG ");
     }},

    {"without renameat2's flags a new log put under the name after the last check keeps the name",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return log_rotated_without_exchange(t); },
     {1}, {U8("は分割中に変更されました.")}, Lines::kRestAside,
     [](SafetyRuns& t) {
       EXPECT_EQ(t.read("logs/A.LOG"), "the next log\r\n");
       EXPECT_EQ(t.log_folder(), "A.LOG A.rst OLD.LOG ");
     }},

    // What a dry run says of the log.
    {"a dry run with --disp=1 says what would become of the log, in the conditional",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10)); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 1, "out", {"-n"}, false))}; }, {0},
     {"logs/A.LOG: would be replaced by its rest; the log as it was would be kept as logs/A.bak\n"},
     Lines::kLogsKept},
    {"a dry run with --disp=2 says what would become of the log, in the conditional",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10)); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2, "out", {"-n"}, false))}; }, {0},
     {"logs/A.LOG: would be replaced by its rest; the log as it was would be deleted\n"}, Lines::kLogsKept},

    // The trace and the report never take the place of a file of the run.
    {"--trace named as the log is refused before the log is read",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10)); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 0, "out", {"--trace=logs/A.LOG"}))}; }, {2},
     {"logs/A.LOG: --trace names a log of this run"}, Lines::kLogsKept},
    {"--report named as the log is refused in a dry run",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10)); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 1, "out", {"-n", "--report=logs/A.LOG"}))}; },
     {2}, {"logs/A.LOG: --report names a log of this run"}, Lines::kLogsKept},
    {"--trace named as the log is refused with --disp=2",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10)); },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2, "out", {"--trace=logs/A.LOG"}))}; }, {2},
     {"logs/A.LOG: --trace names a log of this run"}, Lines::kLogsKept},
    {"--report named as an output already in the output folder is refused",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 10));
       t.write("out/box1.TXT", "No.1 box1\r\n");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 0, "out", {"--report=out/box1.TXT"}))}; }, {2},
     {"out/box1.TXT: --report names a file in the output folder"}, Lines::kLogsKept,
     [](SafetyRuns& t) {
       EXPECT_EQ(t.read("out/box1.TXT"), "No.1 box1\r\n");
       EXPECT_EQ(testing_support::folder_names(t.path("out")), std::vector<std::string>{"box1.TXT"});
     }},
    {"--trace named as the log's backup, in another case, is refused",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 10));
       t.add_foreign("A.bak", "an older backup\r\n");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 1, "out", {"-y", "--trace=logs/A.BAK"}))}; },
     {2}, {"logs/A.BAK: --trace names a file the run keeps beside a log"}, Lines::kLogsKept,
     [](SafetyRuns& t) { EXPECT_EQ(t.read("logs/A.bak"), "an older backup\r\n"); }},
    {"--trace named as a FIFO, and --report as a link to one, are refused without waiting for a reader",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 10));
       make_fifo(t, "elsewhere/T.FIFO");
       make_link(t, "T.FIFO", "elsewhere/R.LNK");
     },
     [](SafetyRuns& t) {
       return Results{bounded(t, t.split_args("A.LOG", 0, "out", {"--trace=elsewhere/T.FIFO"})),
                      bounded(t, t.split_args("A.LOG", 0, "out", {"--report=elsewhere/R.LNK"}))};
     },
     {2, 2},
     {"elsewhere/T.FIFO: --trace names something that is not a regular file",
      "elsewhere/R.LNK: --report names something that is not a regular file"},
     Lines::kLogsKept},
    {"--trace=- and --report=- write to standard output", [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 10)); },
     records_on_standard_output, {0}, {""}, Lines::kLogsKept},

    // LOADSCR of what is no script file.
    {"LOADSCR of a FIFO ends the run at once, with the fatal error --check foretells",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 10));
       t.write("t.scr", "No.# *\t//LOADSCR elsewhere\\p.scr\r\n");
       make_fifo(t, "elsewhere/p.scr");
     },
     [](SafetyRuns& t) { return check_then_split(t, std::string("p.scr ") + kCannotOpen); }, {1, 1},
     {"", std::string("p.scr ") + kCannotOpen}, Lines::kLogsKept},
    {"LOADSCR of a device ends the run at once, with the fatal error --check foretells",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 10));
       t.write("t.scr", "No.# *\t//LOADSCR Z:\\dev\\zero\r\n");
     },
     [](SafetyRuns& t) { return check_then_split(t, U8("ファイル(/dev/zero ") + std::string(kCannotOpen)); },
     {1, 1}, {"", U8("ファイル(/dev/zero ") + std::string(kCannotOpen)}, Lines::kLogsKept},

    // The new log's owner.
    {"the new log keeps the old one's mode, owner and group",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 20));
       give_log_away(t, "A.LOG");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 2))}; }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) { expect_given_away(t, "A.LOG"); }, true},
    {"the new log and the backup keep the old one's mode, owner and group",
     [](SafetyRuns& t) {
       t.add_log("A.LOG", messages("a", 20));
       give_log_away(t, "A.LOG");
     },
     [](SafetyRuns& t) { return Results{t.run(t.split_args("A.LOG", 1))}; }, {0}, {""}, Lines::kEachOnce,
     [](SafetyRuns& t) {
       expect_given_away(t, "A.LOG");
       expect_given_away(t, "A.bak");
     },
     true},
    {"a log of another user that the run could not give back to that user is not split",
     open_to_another_user, split_as_another_user, {3}, {U8("A.LOGの所有者とグループを 新しいログに引き継げません。")},
     Lines::kLogsKept, nullptr, true},

    // Signals.
    {"SIGTERM stops a run at once, leaving the log as it was and nothing beside it",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return Results{t.signalled({SIGTERM})}; }, {128 + SIGTERM}, {"interrupted: "},
     Lines::kLogsKept},
    {"SIGHUP stops a run as SIGTERM does",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return Results{t.signalled({SIGHUP})}; }, {128 + SIGHUP}, {"interrupted: "},
     Lines::kLogsKept},
    {"SIGPIPE stops a run as SIGTERM does",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return Results{t.signalled({SIGPIPE})}; }, {128 + SIGPIPE}, {"interrupted: "},
     Lines::kLogsKept},
    {"a second SIGTERM ends a run where it stands, and still leaves nothing beside the log",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 40)); },
     [](SafetyRuns& t) { return Results{t.signalled({SIGTERM, SIGTERM})}; }, {128 + SIGTERM}, {""},
     Lines::kLogsKept},

    // Limits of the machine.
    {"a write that fails part way is cut back to the last whole line, and a new run glues nothing to it",
     [](SafetyRuns& t) { t.add_log("A.LOG", one_long_message("a", 6000)); }, split_into_a_full_disk_then_again,
     {1, 0}, {U8("long.TXT)に書き込めません."), ""}, Lines::kWhole, expect_nothing_glued},
    {"5000 outputs in one log need no more than 16 descriptors",
     [](SafetyRuns& t) { t.add_log("A.LOG", messages("a", 5000, 5000)); },
     [](SafetyRuns& t) {
       return Results{t.run_under({"/usr/bin/prlimit", "--nofile=16"}, t.split_args("A.LOG", 2))};
     },
     {0}, {""}, Lines::kEachOnce},
};

// Giving a file to another user needs root, as CI has; a developer who is not root sees the
// rows that need it passed over, with a note.
TEST_F(SafetyRuns, NoFileOutsideItsFoldersIsTouchedAndNoLineIsLost) {
  size_t passed_over = 0;
  for (const Row& row : kRows) {
    if (row.needs_root && geteuid() != 0) {
      std::printf("passed over (it needs root to give a file to user %u): %s\n", kOwner, row.name);
      ++passed_over;
      continue;
    }
    SCOPED_TRACE(row.name);
    reset();
    row.prepare(*this);
    testing_support::TreeListing before = testing_support::list_tree(prefix.root());
    Results results = row.act(*this);
    ASSERT_EQ(results.size(), row.statuses.size());
    for (size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].status, row.statuses[i]) << "run " << i << ": " << results[i].err;
      if (row.messages[i].empty() && row.statuses[i] == 0)
        EXPECT_EQ(results[i].err, "") << "run " << i;
      else
        EXPECT_NE(results[i].err.find(row.messages[i]), std::string::npos) << "run " << i << ": " << results[i].err;
    }
    EXPECT_EQ(testing_support::tree_changes(before, testing_support::list_tree(prefix.root()),
                                            {"work/logs", "work/out", "work/out2", "scratch", "stderr.txt"}),
              "");
    check_lines(row.lines);
    if (row.check) row.check(*this);
  }
  if (passed_over == std::size(kRows)) GTEST_SKIP() << "every row needs root";
  if (passed_over > 0) std::printf("%zu of %zu rows passed over: they need root\n", passed_over, std::size(kRows));
}

}  // namespace
