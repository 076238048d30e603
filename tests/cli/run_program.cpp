/*
 * Runs a program, or a function of the test, in a forked child and gathers its status and both
 * output streams. The start functions return the pid at once; wait_program then needs that pid and
 * the same err_path, as it finds the output files by that path. run_program does both in one call,
 * with its files at a fixed place in the prefix.
 */
#include "tests/cli/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>

#include "tests/testing/temp_prefix.h"

extern char** environ;

namespace testing_support {

pid_t start_child(const std::function<int()>& body, const std::string& cwd, const std::string& prefix,
                  const std::string& err_path, const Environment& env) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Opened before chdir, so a relative err_path counts from the test's own folder, not from cwd.
  int in = open("/dev/null", O_RDONLY);
  int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int out = open((err_path + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || err < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  setenv("SNIPEX_PREFIX", prefix.c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  // _exit skips the exit handlers and the stdio buffers copied from the test, whose text would
  // otherwise be written twice.
  _exit(body());
}

pid_t start_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& prefix, const std::string& err_path, const Environment& env) {
  auto exec = [&] {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure; the child then ends with 127, distinct from the 126 of a failed
    // setup.
    execv(program.c_str(), argv.data());
    return 127;
  };
  return start_child(exec, cwd, prefix, err_path, env);
}

long long monotonic_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool wait_with_deadline(pid_t pid, int& status, int seconds) {
  const timespec pause{0, 5 * 1000 * 1000};
  // Each round pauses 5 ms, so 200 rounds make a second and 120 seconds are 24000 polls.
  for (long waited = 0; waited < seconds * 200L; ++waited) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return true;
    nanosleep(&pause, nullptr);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

ProgramResult wait_program(pid_t pid, const std::string& err_path) {
  int status = 0;
  bool ended = wait_with_deadline(pid, status, kMostSecondsForAProgram);
  ProgramResult r;
  // A child ended by SIGINT, signal 2, gives 130; one killed at the deadline gives kNeverEnded,
  // not 128 + SIGKILL.
  r.status = !ended ? kNeverEnded : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = read_host_file(err_path);
  if (!ended)
    r.err += "\n(the test waited " + std::to_string(kMostSecondsForAProgram) + " s for the program to end, then killed it)\n";
  r.out = read_host_file(err_path + ".out");
  // Gone again, so that a test that lists the folder around a run sees only what it expects.
  std::remove((err_path + ".out").c_str());
  return r;
}

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                          const std::string& prefix) {
  std::string err_path = prefix + "/stderr.txt";
  return wait_program(start_program(program, args, cwd, prefix, err_path), err_path);
}

std::string without_summary(const std::string& err) {
  static const std::string kProgramPrefix = "snipex-split: ";
  std::string kept;
  size_t end = 0;
  for (size_t start = 0; start < err.size(); start = end) {
    end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    // Each message takes in everything up to its own end, so lines without the prefix between two
    // messages stay and those after the last one go. Without a message the result is empty.
    if (err.compare(start, kProgramPrefix.size(), kProgramPrefix) == 0) kept = err.substr(0, end);
  }
  return kept;
}

}  // namespace testing_support
