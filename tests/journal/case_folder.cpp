// Writing a case's files, running snipex-split on them in a child process, and listing the folder.
#include "tests/journal/case_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/cli/run_program.h"
#include "tests/testing/temp_prefix.h"

namespace journal_testing {
namespace {

// The time of last write, besides what the listing tells: an undo gives it back too.
std::string mtime_of(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, not its target. Anything but a regular file gets no time, so a
  // folder's own time, which moves when entries come and go, never counts as a difference.
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  // The nanoseconds are not padded: 5 s and 7 ns reads "5.7". That is enough to compare for
  // equality, not to sort.
  return " mtime " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

void CaseFolder::write_files(const Files& files) {
  int minute = 0;
  for (const auto& [name, bytes] : files) {
    write(name, bytes);
    // Only logs use up a minute, in list order: a script between two logs leaves them at 21:00 and
    // 21:01.
    if (name.rfind("logs/", 0) == 0) testing_support::set_host_mtime(path(name), 1993, 5, 25, 21, minute++, 0);
  }
}

// Files directly in the work folder stay unless `files` overwrites them.
void CaseFolder::reset(const Files& files) {
  std::filesystem::remove_all(path("out"));
  std::filesystem::remove_all(path("logs"));
  prefix.make_dir(path("out"));
  prefix.make_dir(path("logs"));
  write_files(files);
}

Outcome CaseFolder::split(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // Both outputs go to files above the work folder, so tree() does not list them, and a child that
  // prints much cannot block on a full pipe.
  std::string out_path = prefix.root() + "/stdout.txt";
  std::string err_path = prefix.root() + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers inherited from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("SNIPEX_PREFIX", prefix.root().c_str(), 1);
    // A shim built without the sanitizers is preloaded into a sanitizer build too.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    // These come last, so they can override the two settings above. putenv keeps the pointer
    // itself; the strings live until execv.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(SNIPEX_SPLIT)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(SNIPEX_SPLIT, argv.data());
    // Reached only when execv fails.
    _exit(127);
  }
  int status = 0;
  bool ended = testing_support::wait_with_deadline(pid, status, testing_support::kMostSecondsForAProgram);
  Outcome o;
  // A child killed by SIGKILL (9) gives 137. `status` is read only if the child ended in time.
  o.status = !ended ? testing_support::kNeverEnded : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = testing_support::read_host_file(out_path);
  o.err = testing_support::read_host_file(err_path);
  if (!ended) o.err += "\n(killed after " + std::to_string(testing_support::kMostSecondsForAProgram) + " s: it never ended)\n";
  return o;
}

testing_support::TreeListing CaseFolder::tree() const {
  testing_support::TreeListing listing = testing_support::list_tree(work);
  for (auto& [name, entry] : listing) entry += mtime_of(work + "/" + name);
  return listing;
}

// A CR already there is kept, so text passed through twice would get CR CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A final newline adds no empty line, and empty text gives no lines; a CR before the newline stays
// on its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Files sample_files() {
  std::string examples = SNIPEX_EXAMPLES;
  Files files;
  for (const char* script : {"sample.scr", "pcv.scr"})
    files.emplace_back(script, testing_support::read_host_file(examples + "/" + script));
  // The order counts: write_files dates these three 21:00, 21:01 and 21:02.
  for (const char* log : {"NIF0525.LOG", "NIF0526.LOG", "PCV0601.LOG"})
    files.emplace_back(std::string("logs/") + log, testing_support::read_host_file(examples + "/logs/" + log));
  return files;
}

}  // namespace journal_testing
