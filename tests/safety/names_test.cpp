// Names and paths that lead a run astray, end to end through snipex-split on real files: backup
// extensions that climb out, outputs that are the log's own files, host names that read
// otherwise as DOS paths, bytes that are no characters, symbolic links in the output folder,
// and folders changed under files kept open. A case that changes the folders at a moment of
// the run runs the command in a child of the test, its calls arranged through the seam of
// platform/system_calls.h; the others run the program itself. Every case checks the whole
// prefix around the run: nothing outside its output and log folders changed, and every line of
// the log whole in exactly one place.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"
#include "tests/testing/call_faults.h"
#include "tests/testing/tree_listing.h"

#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

namespace fs = std::filesystem;
using testing_support::Call;
using testing_support::CallFaults;
using testing_support::CallMatch;
using testing_support::ProgramResult;
using testing_support::SplitFolder;
using testing_support::text_lines;
using testing_support::TreeListing;

// A run that loops for ever is ended here; the status then tells it (128 + SIGKILL).
constexpr const char* kRunLimitSeconds = "10";
constexpr const char* kTimeout = "/usr/bin/timeout";
constexpr int kPollMilliseconds = 20;
constexpr const char* kScript = "No.# *\t//OPEN $1.TXT\r\n";
constexpr const char* kLog = "head\r\nNo.1 X\r\nbody 1\r\nNo.2 Y\r\nbody 2\r\nNo.3 X\r\nbody 3\r\n";
constexpr const char* kVictim = "victim\r\n";
constexpr const char* kOtherLog = "No.7 Z\r\nanother log\r\n";
const char* const kTheLogsFile = U8(")は分割中のログ(");
const char* const kALinkOut = U8(")はフォルダ内のファイルを指さないリンクです.");
const char* const kBadBackup = U8("のバックアップの拡張子が正しくありません.");
constexpr const char* kOtherFileInDosForm = "the name reads as another file in DOS form";

enum class Outcome {
  kLogUnchanged,  // the log byte for byte as it was, no rest or backup left beside it
  kSplit,         // each line of the log in the new log or in an output, once
};

class Names;

// What comes from a terminal's master side until every writer has closed its slave (EIO),
// for at most the time a test waits for a program; false when that time ran out.
bool read_until_closed(int master, std::string& text) {
  char buffer[4096];
  using testing_support::monotonic_ms;
  for (long long deadline = monotonic_ms() + testing_support::kMostSecondsForAProgram * 1000LL; monotonic_ms() < deadline;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, kPollMilliseconds) <= 0) continue;
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    text.append(buffer, static_cast<size_t>(n));
  }
  return false;
}

using Step = void (*)(Names&);

struct NameCase {
  const char* what;
  std::string script;
  std::string log;
  std::vector<std::string> options;  // "{work}" stands for the work folder's DOS path
  int status;
  std::string message;  // a part of standard error; empty: it must be empty
  Outcome outcome;
  std::vector<std::string> outputs = {"work/out"};  // folders (from the prefix) that take outputs
  Step prepare = nullptr;
  // With `change`: the run is the command in a child of the test, and `change` runs just before
  // the call `at` (see tests/testing/call_faults.h).
  CallMatch at = {Call::kOpen, 0};
  Step change = nullptr;
  Step check = nullptr;
  std::string log_path = "logs/A.LOG";  // from the work folder
  std::string script_path = "t.scr";
  std::vector<std::string> may_change = {};  // more paths (from the prefix) the case itself changes
  bool on_terminal = false;                  // standard error is a terminal, so the progress line shows
};

using LineCounts = std::map<std::string, int>;

void count_lines(const std::string& bytes, LineCounts& counts) {
  for (const std::string& line : text_lines(bytes)) ++counts[line];
}

// What a run tells of the disposition of each log it split is none of a case's messages.
std::string without_dispositions(const std::string& err) {
  std::string kept;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = std::min(err.find('\n', start), err.size() - 1) + 1;
    std::string line = err.substr(start, end - start);
    if (line.find(": replaced by its rest; the log as it was is ") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

bool under(const std::string& path, const std::string& folder) {
  return path == folder || path.rfind(folder + "/", 0) == 0;
}

bool is_backup_or_rest(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper.rfind("TEMP$", 0) == 0 || (upper.size() > 4 && upper.substr(upper.size() - 4) == ".BAK");
}

class Names : public SplitFolder {
 public:
  using SplitFolder::exists;
  using SplitFolder::listing;
  using SplitFolder::path;
  using SplitFolder::prefix;
  using SplitFolder::read;
  using SplitFolder::write;

  std::string in_prefix(const std::string& relative) const { return prefix.root() + "/" + relative; }
  void link(const std::string& target, const std::string& relative) const {
    fs::create_symlink(target, path(relative));
  }
  void rename(const std::string& from, const std::string& to) const { fs::rename(path(from), path(to)); }
  void make_dir(const std::string& relative) const { prefix.make_dir(path(relative)); }
  bool is_link(const std::string& relative) const { return fs::is_symlink(fs::symlink_status(path(relative))); }
  /// The work folder as a DOS path through drive Z:, the host root.
  std::string dos_work() const {
    std::string dos = "Z:" + work;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
  }

  void run_case(const NameCase& c) {
    SCOPED_TRACE(c.what);
    reset();
    write(c.script_path, c.script);
    write(c.log_path, c.log);
    if (c.prepare) c.prepare(*this);
    TreeListing before = testing_support::list_tree(prefix.root());
    LineCounts outputs_before = output_lines(c);
    ProgramResult r = start(c);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal: " << r.err;
    if (c.message.empty())
      EXPECT_EQ(without_dispositions(testing_support::without_summary(r.err)), "");
    else
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    check_tree(c, before, testing_support::list_tree(prefix.root()));
    check_lines(c, outputs_before);
    if (c.check) c.check(*this);
  }

 private:
  void reset() {
    fs::remove_all(work);
    for (const auto& entry : fs::directory_iterator(in_prefix("dosdevices"))) fs::remove(entry.path());
    fs::remove_all(prefix.drive_c());
    prefix.make_dir(prefix.drive_c() + "/windows");
    make_dir("logs");
    make_dir("out");
    write("outside/victim.txt", kVictim);
    write("outside/A.LOG", kOtherLog);
  }

  std::vector<std::string> arguments(const NameCase& c) const {
    std::vector<std::string> args = {"-s", c.script_path};
    for (std::string option : c.options) {
      if (size_t at = option.find("{work}"); at != std::string::npos) option.replace(at, 6, dos_work());
      args.push_back(option);
    }
    args.push_back(c.log_path);
    return args;
  }

  ProgramResult start(const NameCase& c) {
    if (c.on_terminal) {
      std::vector<std::string> args = {"-s", "KILL", kRunLimitSeconds, SNIPEX_SPLIT};
      for (const std::string& a : arguments(c)) args.push_back(a);
      return run_on_terminal(args);
    }
    if (!c.change) return run_under({kTimeout, "-s", "KILL", kRunLimitSeconds}, arguments(c));
    std::string changed = in_prefix("changed");
    ProgramResult r = run_in_child(arguments(c), [&](CallFaults& faults) {
      faults.at(c.at, [&] {
        c.change(*this);
        testing_support::write_host_file(changed, "");
        return 0;
      });
    });
    EXPECT_TRUE(fs::exists(changed)) << "the run never came to the call where the case changes its folders";
    fs::remove(changed);
    return r;
  }

  // Standard error on a terminal of its own, read until the run has closed it, or until the
  // deadline, when the run and what it started (a process group of their own) are killed.
  ProgramResult run_on_terminal(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "no terminal";
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      close(master);
      dup2(slave, 2);
      setenv("SNIPEX_PREFIX", prefix.root().c_str(), 1);
      if (chdir(work.c_str()) != 0) _exit(126);
      std::vector<char*> argv = {const_cast<char*>(kTimeout)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(slave);
    ProgramResult r;
    bool closed = read_until_closed(master, r.err);
    close(master);
    if (!closed) kill(-pid, SIGKILL);
    int status = 0;
    bool ended = testing_support::wait_with_deadline(pid, status, testing_support::kMostSecondsForAProgram);
    r.status = !closed || !ended ? testing_support::kNeverEnded
                                 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!closed || !ended)
      r.err += "\n(the test waited " + std::to_string(testing_support::kMostSecondsForAProgram) +
               " s for the run to close its terminal and end, then killed it)\n";
    // The terminal turns "\n" into "\r\n", and the progress line is drawn and cleared with
    // its own escapes; what else the run wrote must show no raw control byte.
    for (const char* drawn : {"\r\033[K", "\r\n"})
      for (size_t at; (at = r.err.find(drawn)) != std::string::npos;) r.err.replace(at, std::strlen(drawn), "\n");
    return r;
  }

  // What a run may change: its output folders, the log's folder when the log is replaced, the
  // file of its standard error, and what the case itself changes.
  std::vector<std::string> may_change(const NameCase& c) const {
    std::vector<std::string> paths = c.outputs;
    if (c.outcome == Outcome::kSplit) paths.push_back(log_folder(c));
    paths.push_back("stderr.txt");
    paths.insert(paths.end(), c.may_change.begin(), c.may_change.end());
    return paths;
  }

  std::string log_folder(const NameCase& c) const {
    size_t slash = c.log_path.find_last_of('/');
    return "work/" + c.log_path.substr(0, slash);
  }

  TreeListing outside(const NameCase& c, TreeListing listing) const {
    std::vector<std::string> changing = may_change(c);
    std::erase_if(listing, [&](const auto& entry) {
      return std::any_of(changing.begin(), changing.end(), [&](const std::string& p) { return under(entry.first, p); });
    });
    return listing;
  }

  void check_tree(const NameCase& c, const TreeListing& before, const TreeListing& after) const {
    EXPECT_EQ(testing_support::tree_changes(outside(c, before), outside(c, after)), "");
    if (c.outcome != Outcome::kLogUnchanged) return;
    EXPECT_TRUE(read(c.log_path) == c.log) << "the log changed";
    // No rest and no backup is left beside it, whatever outputs the folder also holds.
    std::string folder = log_folder(c);
    auto leftovers = [&](const TreeListing& listing) {
      std::vector<std::string> names;
      for (const auto& [entry, what] : listing) {
        std::string name = entry.substr(entry.find_last_of('/') + 1);
        if (under(entry, folder) && entry != folder && is_backup_or_rest(name)) names.push_back(entry + " " + what);
      }
      return names;
    };
    EXPECT_EQ(leftovers(after), leftovers(before));
  }

  LineCounts output_lines(const NameCase& c) const {
    LineCounts counts;
    for (const std::string& folder : c.outputs) {
      std::string host = in_prefix(folder);
      if (!fs::is_directory(host)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(host)) {
        // A link's lines are counted where it leads; the log is no output, nor the journal of
        // the run and the links it keeps for --undo.
        if (entry.is_symlink() || !entry.is_regular_file() || entry.path().string() == path(c.log_path) ||
            entry.path().filename().string().rfind(".snipex-", 0) == 0)
          continue;
        count_lines(testing_support::read_host_file(entry.path().string()), counts);
      }
    }
    return counts;
  }

  // The lines the outputs gained, and the new log's, against the log's own: each line whole, in
  // one place; after a failure the log still holds them all and the outputs only whole lines.
  void check_lines(const NameCase& c, const LineCounts& outputs_before) const {
    LineCounts wanted, found;
    count_lines(c.log, wanted);
    LineCounts now = output_lines(c);
    for (const auto& [line, count] : now) {
      auto it = outputs_before.find(line);
      int gained = count - (it == outputs_before.end() ? 0 : it->second);
      if (gained > 0) found[line] += gained;
    }
    if (c.outcome == Outcome::kSplit) {
      count_lines(read(c.log_path), found);
      EXPECT_EQ(found, wanted) << "lines lost, cut or doubled";
      return;
    }
    for (const auto& [line, count] : found)
      EXPECT_LE(count, wanted[line]) << "an output gained a line that is no line of the log: " << line;
  }
};

void link_victim_as_x(Names& t) { t.link("../outside/victim.txt", "out/X.TXT"); }

void expect_old_and_new_x(Names& t, const std::string& old_folder, const std::string& new_folder) {
  EXPECT_EQ(t.read(old_folder + "/X.TXT"), "No.1 X\r\nbody 1\r\n");
  EXPECT_EQ(t.read(new_folder + "/X.TXT"), "No.3 X\r\nbody 3\r\n");
}

const CallMatch kAtY = {Call::kOpen, 1, "/Y.TXT"};

TEST_F(Names, EveryNameLeadsWhereItSays) {
  const std::string update_x = std::string(kScript) + "\t//UPDATE ,1,3,";
  const NameCase cases[] = {
      // A backup extension names a file beside the index, or nothing.
      {"an UPDATE backup extension that climbs out through backslashes",
       update_x + "\\..\\..\\outside\\victim.txt\r\n", kLog, {"-o", "out", "-d", "2"}, 0, kBadBackup,
       Outcome::kSplit},
      {"an UPDATE backup extension that climbs out through slashes", update_x + "/../../outside/victim.txt\r\n", kLog,
       {"-o", "out", "-d", "2"}, 0, kBadBackup, Outcome::kSplit},
      {"an UPDATE backup extension that names a drive", update_x + "Z:\\victim.txt\r\n", kLog,
       {"-o", "out", "-d", "2"}, 0, kBadBackup, Outcome::kSplit},
      {"an UPDATE backup extension of two dots", update_x + "..\r\n", kLog, {"-o", "out", "-d", "2"}, 0, kBadBackup,
       Outcome::kSplit},
      {"an UPDATE backup extension that reaches the settings from C:\\OUT", update_x + "\\..\\WINDOWS\\snipex.ini\r\n",
       kLog, {"-o", "C:\\OUT", "-d", "2"}, 0, kBadBackup, Outcome::kSplit, {"drive_c/OUT"},
       [](Names& t) {
         t.prefix.make_dir(t.prefix.drive_c() + "/OUT");
         t.prefix.write(t.prefix.drive_c() + "/windows/snipex.ini", "[Snipex]\r\n");
       }},

      // The log's own files are no outputs.
      {"OPEN of the log itself in its folder, disposition 0", "No.# *\t//OPEN A.LOG\r\n", kLog,
       {"-o", "logs", "-d", "0"}, 1, kTheLogsFile, Outcome::kLogUnchanged, {}},
      {"OPEN of the log under another case", "No.# *\t//OPEN a.log\r\n", kLog, {"-o", "logs", "-d", "2"}, 1,
       kTheLogsFile, Outcome::kLogUnchanged, {}},
      {"OPEN of the log under another case, the log ending in an end mark", "No.# *\t//OPEN a.log\r\n",
       std::string(kLog) + "\x1a", {"-o", "out", "-d", "2"}, 1, kTheLogsFile, Outcome::kLogUnchanged, {},
       [](Names& t) { fs::create_hard_link(t.path("logs/A.LOG"), t.path("out/a.log")); }},
      {"OPEN of the rest", "No.# *\t//OPEN temp\\$AA.AAA\r\n", kLog, {"-o", "logs", "-d", "2"}, 1, kTheLogsFile,
       Outcome::kLogUnchanged, {}},
      {"OPEN of the backup still to be made", "No.# *\t//OPEN A.bak\r\n", kLog, {"-o", "logs", "-d", "1"}, 1,
       kTheLogsFile, Outcome::kLogUnchanged, {}},
      {"OPEN of an old backup", "No.# *\t//OPEN a.bak\r\n", kLog, {"-o", "logs", "-d", "2"}, 1, kTheLogsFile,
       Outcome::kLogUnchanged, {}, [](Names& t) { t.write("logs/A.BAK", "an old backup\r\n"); }},
      {"NSAY after an OPEN of the log", "No.# *\t//OPEN A.LOG\r\n\t//NSAY a new file\r\n", kLog,
       {"-o", "logs", "-d", "2"}, 1, kTheLogsFile, Outcome::kLogUnchanged, {}},
      {"UPDATE whose backup would be the log", "No.# *\t//OPEN A.TXT\r\n\t//UPDATE ,1,3,LOG\r\n", kLog,
       {"-o", "logs", "-d", "2"}, 1, kTheLogsFile, Outcome::kLogUnchanged, {"work/logs"}},
      {"OPEN of a hard link to the log", "No.# *\t//OPEN H.TXT\r\n", kLog, {"-o", "out", "-d", "2"}, 1, kTheLogsFile,
       Outcome::kLogUnchanged, {},
       [](Names& t) { fs::create_hard_link(t.path("logs/A.LOG"), t.path("out/H.TXT")); }},
      {"OPEN of the log through an output folder that is a link to the log's", "No.# *\t//OPEN A.LOG\r\n", kLog,
       {"-o", "alias", "-d", "2"}, 1, kTheLogsFile, Outcome::kLogUnchanged, {},
       [](Names& t) { t.link("logs", "alias"); }},
      {"OPEN of the log through a link in its folder", "No.# *\t//OPEN L.TXT\r\n", kLog, {"-o", "logs", "-d", "2"}, 1,
       kTheLogsFile, Outcome::kLogUnchanged, {}, [](Names& t) { t.link("A.LOG", "logs/L.TXT"); }},

      // Host paths stay host paths, whatever their names hold.
      {"a log in a host folder named logs\\..\\outside", kScript, kLog, {"-o", "out", "-d", "2"}, 0, "",
       Outcome::kSplit, {"work/out"}, nullptr, {}, nullptr, nullptr, "logs\\..\\outside/A.LOG"},
      {"an output folder named out\\..\\outside", kScript, kLog, {"-o", "out\\..\\outside", "-d", "2"}, 0, "",
       Outcome::kSplit, {"work/out\\..\\outside"}, [](Names& t) { t.make_dir("out\\..\\outside"); }},
      {"a script named a\\t.scr beside a folder a that holds t.scr", kScript, kLog, {"-o", "out", "-d", "2"}, 2,
       kOtherFileInDosForm, Outcome::kLogUnchanged, {},
       [](Names& t) { t.write("a/t.scr", "No.# *\t//OPEN OTHER.TXT\r\n"); }, {}, nullptr, nullptr, "logs/A.LOG",
       "a\\t.scr"},
      {"a log named ABC. beside a log ABC", kScript, kLog, {"-o", "out", "-d", "2"}, 2, kOtherFileInDosForm,
       Outcome::kLogUnchanged, {}, [](Names& t) { t.write("logs/ABC", kOtherLog); }, {}, nullptr, nullptr,
       "logs/ABC."},

      // A lead byte before a byte that ends no character is dropped, as are control bytes.
      {"a lead byte before a slash in an OPEN name", kScript, "No.1 a\x81/b\r\nbody\r\n", {"-o", "out", "-d", "2"}, 0,
       "", Outcome::kSplit, {"work/out"}, nullptr, {}, nullptr,
       [](Names& t) { EXPECT_EQ(t.read("out/ab.TXT"), "No.1 a\x81/b\r\nbody\r\n"); }},
      {"a lead byte before an escape in an OPEN name", kScript, "No.1 a\x81\x1b[2Jb\r\nbody\r\n",
       {"-o", "out", "-d", "2"}, 0, "", Outcome::kSplit, {"work/out"}, nullptr, {}, nullptr,
       [](Names& t) { EXPECT_TRUE(t.exists("out/a2Jb.TXT")) << t.listing("out"); }},
      {"an escape in the text of a message", std::string(kScript) + "\t//UPDATE \x1b[2J\r\n", kLog,
       {"-o", "out", "-d", "2"}, 0, U8("UPDATE の引数(\\x1B[2J)"), Outcome::kSplit},
      {"an escape in the name of a script the loader refuses", "X\t//FROB it\r\n", kLog, {"-o", "out", "-d", "2"}, 3,
       "t\\x1B.scr:1: ", Outcome::kLogUnchanged, {}, nullptr, {}, nullptr, nullptr, "logs/A.LOG", "t\x1b.scr"},
      {"an escape in a log's name", kScript, kLog, {"-o", "out", "-d", "2"}, 0,
       "logs/A\\x1B.LOG: replaced by its rest", Outcome::kSplit, {"work/out"}, nullptr, {}, nullptr,
       [](Names& t) { EXPECT_EQ(t.read("logs/A\x1b.LOG"), "head\r\n"); }, "logs/A\x1b.LOG"},
      {"a delete byte in the progress line", kScript, kLog, {"-o", "out", "-d", "2"}, 0, "A\\x7F.LOG  line",
       Outcome::kSplit, {"work/out"}, nullptr, {}, nullptr,
       [](Names& t) { EXPECT_EQ(t.read("logs/A\x7f.LOG"), "head\r\n"); }, "logs/A\x7f.LOG", "t.scr", {}, true},

      // Symbolic links in the output folder are followed only to files inside it.
      {"OPEN through a link to a file outside", kScript, kLog, {"-o", "out", "-d", "2"}, 1,
       std::string("X.TXT") + kALinkOut, Outcome::kLogUnchanged, {}, link_victim_as_x},
      {"OPEN through a link to nothing outside", kScript, kLog, {"-o", "out", "-d", "2"}, 1,
       std::string("X.TXT") + kALinkOut, Outcome::kLogUnchanged, {},
       [](Names& t) { t.link("../outside/new.txt", "out/X.TXT"); }},
      {"OPEN through a link to a file inside", kScript, kLog, {"-o", "out", "-d", "2"}, 0, "", Outcome::kSplit,
       {"work/out"},
       [](Names& t) {
         t.write("out/sub/KEPT.TXT", "kept\r\n");
         t.link("sub/KEPT.TXT", "out/X.TXT");
       },
       {}, nullptr,
       [](Names& t) {
         EXPECT_TRUE(t.is_link("out/X.TXT"));
         EXPECT_EQ(t.read("out/sub/KEPT.TXT"), "kept\r\nNo.1 X\r\nbody 1\r\nNo.3 X\r\nbody 3\r\n");
       }},
      {"UPDATE through a link to a file inside", std::string(kScript) + "\t//UPDATE ,1,3\r\n", kLog,
       {"-o", "out", "-d", "2"}, 0, "", Outcome::kSplit, {"work/out"},
       [](Names& t) {
         t.make_dir("out/sub");
         t.link("sub/INDEX.TXT", "out/X.TXT");
         t.write("out/sub/INDEX.TXT", "");
       },
       {}, nullptr,
       [](Names& t) {
         EXPECT_TRUE(t.is_link("out/X.TXT"));
         EXPECT_EQ(t.read("out/sub/INDEX.TXT"), "No.1 X\r\nbody 1\r\nNo.3 X\r\nbody 3\r\n");
       }},
      // Another script is loaded while X.TXT is open: a moment between its open and its update.
      {"UPDATE of an index made a link to a file outside while it was open",
       std::string(kScript) + "\t//UPDATE ,1,3\r\n\r\nbody 1\t//LOADSCR t2.scr\r\n", kLog,
       {"-o", "out", "-d", "2"}, 1, std::string("X.TXT") + kALinkOut, Outcome::kLogUnchanged, {"work/out"},
       [](Names& t) { t.write("t2.scr", t.read("t.scr")); }, {Call::kOpen, 1, "t2.scr"},
       [](Names& t) {
         t.rename("out/X.TXT", "out/X.SAV");
         link_victim_as_x(t);
       },
       [](Names& t) { EXPECT_TRUE(t.is_link("out/X.TXT")); }},

      // A file kept open is written again only where its name still leads.
      {"the output folder renamed and made anew between two OPENs of a file", kScript, kLog,
       {"-o", "out", "-d", "2"}, 0, "", Outcome::kSplit, {"work/out", "work/old"}, nullptr, kAtY,
       [](Names& t) {
         t.rename("out", "old");
         t.make_dir("out");
       },
       [](Names& t) { expect_old_and_new_x(t, "old", "out"); }},
      {"the output folder's parent renamed and made anew", kScript, kLog, {"-o", "deep/out", "-d", "2"}, 0, "",
       Outcome::kSplit, {"work/deep", "work/old"}, [](Names& t) { t.make_dir("deep/out"); }, kAtY,
       [](Names& t) {
         t.rename("deep", "old");
         t.make_dir("deep/out");
       },
       [](Names& t) { expect_old_and_new_x(t, "old/out", "deep/out"); }},
      {"a folder of the exact case made beside the one found ignoring case", kScript, kLog,
       {"-o", "{work}\\OUTDIR", "-d", "2"}, 0, "", Outcome::kSplit, {"work/outdir", "work/OUTDIR"},
       [](Names& t) { t.make_dir("outdir"); }, kAtY, [](Names& t) { t.make_dir("OUTDIR"); },
       [](Names& t) { expect_old_and_new_x(t, "outdir", "OUTDIR"); }},
      {"a drive's link turned to another folder", kScript, kLog, {"-o", "D:\\", "-d", "2"}, 0, "", Outcome::kSplit,
       {"work/d1", "work/d2"},
       [](Names& t) {
         t.make_dir("d1");
         t.make_dir("d2");
         fs::create_directory_symlink(t.path("d1"), t.in_prefix("dosdevices/d:"));
       },
       kAtY,
       [](Names& t) {
         fs::remove(t.in_prefix("dosdevices/d:"));
         fs::create_directory_symlink(t.path("d2"), t.in_prefix("dosdevices/d:"));
       },
       [](Names& t) { expect_old_and_new_x(t, "d1", "d2"); }, "logs/A.LOG", "t.scr", {"dosdevices"}},
  };
  for (const NameCase& c : cases) run_case(c);
}

}  // namespace
