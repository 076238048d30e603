// The pause through two pipes: the run writes a byte when it stops, and goes on once the test
// closes the other pipe. A run that ends without stopping closes the first, so nothing waits
// for a run that is gone.
#include "tests/safety/paused_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace testing_support {
namespace {

// Environment variables set for the programs started while it lives.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string())});
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second.first)
        setenv(it->first, it->second.second.c_str(), 1);
      else
        unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::pair<bool, std::string>>> saved_;
};

bool read_byte(int fd) {
  char byte;
  ssize_t n;
  do {
    n = read(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

}  // namespace

ProgramResult run_paused(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                         const std::string& prefix, const Pause& pause, const std::function<void()>& while_paused,
                         bool& paused) {
  int notify[2], resume[2];
  if (pipe2(notify, O_CLOEXEC) != 0 || pipe2(resume, O_CLOEXEC) != 0) std::abort();
  fcntl(notify[1], F_SETFD, 0);  // the run's ends stay open across its exec
  fcntl(resume[0], F_SETFD, 0);
  std::string err_path = prefix + "/stderr.txt";
  pid_t pid;
  {
    ScopedEnvironment environment;
    if (!pause.at.empty()) {
      environment.set("LD_PRELOAD", SNIPEX_PAUSE_SHIM);
      environment.set("SNIPEX_PAUSE_AT", pause.at);
      environment.set("SNIPEX_PAUSE_AFTER", pause.after_open ? "1" : "0");
      environment.set("SNIPEX_PAUSE_NOTIFY", std::to_string(notify[1]));
      environment.set("SNIPEX_PAUSE_RESUME", std::to_string(resume[0]));
      // A preloaded library comes before the sanitizer's runtime, which is then not first.
      const char* asan = std::getenv("ASAN_OPTIONS");
      environment.set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    }
    pid = start_program(program, args, cwd, prefix, err_path);
  }
  close(notify[1]);
  close(resume[0]);
  paused = read_byte(notify[0]);
  if (paused) while_paused();
  close(resume[1]);
  close(notify[0]);
  return wait_program(pid, err_path);
}

}  // namespace testing_support
