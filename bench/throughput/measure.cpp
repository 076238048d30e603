// snipex-measure: runs one command and tells its wall time and peak resident memory, for the
// throughput benchmark (which cannot count on /usr/bin/time being installed).
//
//   snipex-measure RESULT_FILE COMMAND [ARG]...
//
// Appends "WALL_SECONDS PEAK_RSS_KB EXIT_STATUS" to RESULT_FILE and exits with the command's
// status. The command inherits standard input, output and error.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kNotStarted = 127;

double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return kNotStarted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RESULT_FILE COMMAND [ARG]...\n", argv[0]);
    return 2;
  }
  double start = now_seconds();
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return kNotStarted;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], std::strerror(errno));
    _exit(kNotStarted);
  }
  int wait_status = 0;
  struct rusage usage {};
  while (wait4(child, &wait_status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return kNotStarted;
    }
  }
  double seconds = now_seconds() - start;
  int status = status_of(wait_status);
  FILE* out = std::fopen(argv[1], "a");
  if (!out) {
    std::perror(argv[1]);
    return kNotStarted;
  }
  std::fprintf(out, "%.6f %ld %d\n", seconds, usage.ru_maxrss, status);
  std::fclose(out);
  return status;
}
