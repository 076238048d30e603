#include "tests/safety/paused_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "tests/testing/temp_prefix.h"

namespace testing_support {
namespace {

constexpr int kPollMilliseconds = 20;

std::string err_path(const std::string& scratch, const std::string& tag) { return scratch + "/err-" + tag + ".txt"; }

long long deadline_ms() { return monotonic_ms() + kMostSecondsForAProgram * 1000LL; }

std::string waited(const std::string& what) {
  return "the test waited " + std::to_string(kMostSecondsForAProgram) + " s for " + what + ", then killed it";
}

// Both ends are opened for reading and writing, so that neither open waits for the run and a
// poll sees data only when the shim has written some.
int open_fifo(const std::string& path) {
  mkfifo(path.c_str(), 0600);
  return open(path.c_str(), O_RDWR | O_CLOEXEC);
}

// The sanitizer's runtime must come first among the libraries unless told it need not.
std::string asan_options() {
  const char* had = std::getenv("ASAN_OPTIONS");
  return std::string(had ? had : "") + (had && *had ? ":" : "") + "verify_asan_link_order=0";
}

// Without reaping it, so that the caller's own wait still finds its status.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Polls `seen` until it holds (true) or `pid` has ended (false); at the deadline `pid` is
// killed, left for its caller to reap, and the test fails saying `what` it waited for.
bool poll_process(pid_t pid, const std::string& what, const std::function<bool()>& seen) {
  for (long long deadline = deadline_ms(); monotonic_ms() < deadline; poll(nullptr, 0, kPollMilliseconds)) {
    if (seen()) return true;
    if (has_ended(pid)) return false;
  }
  kill(pid, SIGKILL);
  ADD_FAILURE() << waited(what);
  return false;
}

}  // namespace

PausedRun::PausedRun(const std::string& moments, const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& prefix, const std::string& scratch, const std::string& tag)
    : moments_(moments), err_path_(err_path(scratch, tag)) {
  std::string fifos = scratch + "/fifos-" + tag;
  mkdir(fifos.c_str(), 0700);
  ready_ = open_fifo(fifos + "/ready");
  go_ = open_fifo(fifos + "/go");
  Environment env = {{"LD_PRELOAD", SNIPEX_CALL_SHIM},
                     {"SNIPEX_PAUSE_AT", moments},
                     {"SNIPEX_PAUSE_FIFOS", fifos},
                     {"ASAN_OPTIONS", asan_options()}};
  pid_ = start_program(SNIPEX_SPLIT, args, cwd, prefix, err_path_, env);
}

PausedRun::~PausedRun() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(ready_);
  close(go_);
}

bool PausedRun::ended() {
  if (!ended_ && waitpid(pid_, &wait_status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

void PausedRun::kill_for_not(const std::string& what) {
  killed_ = what;
  kill(pid_, SIGKILL);
  waitpid(pid_, &wait_status_, 0);
  ended_ = true;
  ADD_FAILURE() << waited(what);
}

std::string PausedRun::wait_paused() {
  for (long long deadline = deadline_ms(); monotonic_ms() < deadline;) {
    size_t nl = heard_.find('\n');
    if (nl != std::string::npos) {
      std::string line = heard_.substr(0, nl);
      heard_.erase(0, nl + 1);
      return line;
    }
    pollfd p{ready_, POLLIN, 0};
    if (poll(&p, 1, kPollMilliseconds) > 0) {
      char buffer[512];
      ssize_t n = read(ready_, buffer, sizeof buffer);
      if (n > 0) heard_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (ended()) return {};
  }
  if (!ended()) kill_for_not("snipex-split to stop at its next moment of " + moments_);
  return {};
}

void PausedRun::go() {
  char byte = 'g';
  (void)!write(go_, &byte, 1);
}

// Enough go bytes for every moment the shim can still stop at: it takes one per stop.
ProgramResult PausedRun::finish() {
  for (int i = 0; i < 8; ++i) go();
  if (!ended_ && !wait_with_deadline(pid_, wait_status_, kMostSecondsForAProgram))
    killed_ = "snipex-split (stopping at " + moments_ + ") to end";
  ended_ = true;
  ProgramResult r;
  r.status = WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : 128 + WTERMSIG(wait_status_);
  r.err = read_host_file(err_path_);
  if (!killed_.empty()) {
    r.status = kNeverEnded;
    r.err += "\n(" + waited(killed_) + ")\n";
  }
  return r;
}

pid_t start_split(const std::vector<std::string>& args, const std::string& cwd, const std::string& prefix,
                  const std::string& scratch, const std::string& tag) {
  return start_program(SNIPEX_SPLIT, args, cwd, prefix, err_path(scratch, tag));
}

ProgramResult wait_split(pid_t pid, const std::string& scratch, const std::string& tag) {
  return wait_program(pid, err_path(scratch, tag));
}

// A waiter's line reads "N: -> FLOCK  ADVISORY  WRITE PID ...".
bool waits_for_a_lock(pid_t pid) {
  std::string mark = " " + std::to_string(pid) + " ";
  return poll_process(pid, "process " + std::to_string(pid) + " to wait for a lock", [&] {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
      if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos) return true;
    return false;
  });
}

bool signal_taken(pid_t pid, int signal_number) {
  unsigned long long bit = 1ull << (signal_number - 1);
  std::string what = "process " + std::to_string(pid) + " to take signal " + std::to_string(signal_number);
  return poll_process(pid, what, [&] {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool pending = false;
    while (std::getline(status, line))
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
    return !pending;
  });
}

}  // namespace testing_support
