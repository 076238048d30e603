// An LD_PRELOAD library that takes snipex-split at chosen calls of the C library, so that a test
// can act at an exact moment of a run of the real program: it holds the program before the call
// until the test says go (SNIPEX_PAUSE_AT), or kills it there with SIGKILL (SNIPEX_KILL_AT).
// It goes with the program across exec; a test that runs the command in a child of its own
// uses CallFaults (tests/testing/call_faults.h) instead, which sees only the platform layer's
// calls but can also fail them.
//
// Both variables list moments, separated by ';', each taken once, in any order:
//   CALL[:N][@TEXT]  the N-th call (default the first) of CALL whose path holds TEXT
// CALL is open, rename, renameat2, link, unlink, truncate, ftruncate, utimensat, futimens,
// write, pwrite, fdatasync, fsync, syncfs, flock, read0 (a read that found the end of the
// file: the moment comes after it), or change: any of these calls that changes a file (an open
// only when it may create or write), and fdatasync, the journal's step that puts its records on
// the disk; not fsync, syncfs, flock or read0. The path is the file's: for rename, renameat2 and
// link either name's, for a call on a descriptor what it has open.
// write and pwrite count only on descriptors other than standard output and error.
//
// SNIPEX_PAUSE_FIFOS names a folder with the FIFOs "ready" and "go": before the call the
// library writes "CALL PATH\n" to ready, then waits for a byte on go. A test that is gone, or
// never says go, is not waited for: the program then kills itself, and says why.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kMostMoments = 8;
constexpr size_t kTextSize = 256;
// Longer than any test waits for a paused run (tests/cli/run_program.h), so that the test's
// own deadline is the one that ends a run it forgot.
constexpr int kMostSecondsPaused = 150;
constexpr const char* kAnyChange = "change";

enum class Act { kPause, kKill };

struct Moment {
  Act act;
  char call[32];
  char text[kTextSize];
  int nth;
  int seen;
  bool done;
};

Moment moments[kMostMoments];
int moment_count = -1;  // not read yet

void read_moments_of(const char* variable, Act act) {
  const char* list = getenv(variable);
  while (list && *list && moment_count < kMostMoments) {
    const char* end = strchr(list, ';');
    size_t length = end ? static_cast<size_t>(end - list) : strlen(list);
    char item[kTextSize + 40] = {};
    memcpy(item, list, length < sizeof item - 1 ? length : sizeof item - 1);
    Moment& m = moments[moment_count++];
    m = Moment{};
    m.act = act;
    m.nth = 1;
    if (char* at = strchr(item, '@')) {
      *at = 0;
      snprintf(m.text, sizeof m.text, "%s", at + 1);
    }
    if (char* colon = strchr(item, ':')) {
      *colon = 0;
      m.nth = atoi(colon + 1);
    }
    snprintf(m.call, sizeof m.call, "%s", item);
    list = end ? end + 1 : nullptr;
  }
}

void read_moments() {
  if (moment_count >= 0) return;
  moment_count = 0;
  read_moments_of("SNIPEX_PAUSE_AT", Act::kPause);
  read_moments_of("SNIPEX_KILL_AT", Act::kKill);
}

// What a call is about: its path or paths, or the descriptor whose path is looked up only
// when a moment needs it.
struct Site {
  const char* call;
  bool changes;
  const char* path = nullptr;
  const char* other_path = nullptr;
  int fd = -1;
  char found[4096] = {};

  const char* file() {
    if (path || fd < 0) return path ? path : "";
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, found, sizeof found - 1);
    found[n > 0 ? n : 0] = 0;
    path = found;
    return path;
  }
};

bool of_kind(const Moment& m, const Site& site) {
  return strcmp(m.call, site.call) == 0 || (site.changes && strcmp(m.call, kAnyChange) == 0);
}

bool wanted(const Site& site) {
  read_moments();
  for (int i = 0; i < moment_count; ++i)
    if (!moments[i].done && of_kind(moments[i], site)) return true;
  return false;
}

// Writes and reads go straight to the kernel: write and read are calls this library watches.
void say(int fd, const char* text) { (void)syscall(SYS_write, fd, text, strlen(text)); }

[[noreturn]] void give_up(const char* why, const char* line) {
  char text[4400];
  snprintf(text, sizeof text, "snipex call shim: %s at %s", why, line);
  say(2, text);
  raise(SIGKILL);
  _exit(137);
}

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A FIFO opened without waiting for its other end: the test holds both ends while it lives.
int open_fifo(const char* dir, const char* name, int mode) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, mode | O_NONBLOCK | O_CLOEXEC));
}

bool wait_for_go(int go, long long deadline) {
  for (long long left; (left = deadline - now_ms()) > 0;) {
    pollfd p{go, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !(p.revents & POLLIN)) return false;
    char byte;
    if (syscall(SYS_read, go, &byte, 1) == 1) return true;
    if (errno != EAGAIN && errno != EINTR) return false;
  }
  return false;
}

void pause_here(const char* call, const char* path) {
  int saved = errno;
  char line[4200];
  snprintf(line, sizeof line, "%s %s\n", call, path);
  const char* dir = getenv("SNIPEX_PAUSE_FIFOS");
  if (!dir) give_up("no SNIPEX_PAUSE_FIFOS to pause with", line);
  int ready = open_fifo(dir, "ready", O_WRONLY);
  int go = open_fifo(dir, "go", O_RDONLY);
  if (ready < 0 || go < 0) give_up("the test's FIFOs are gone", line);
  say(ready, line);
  if (!wait_for_go(go, now_ms() + kMostSecondsPaused * 1000LL)) give_up("no go from the test in time", line);
  syscall(SYS_close, ready);
  syscall(SYS_close, go);
  errno = saved;
}

void watch(Site site) {
  if (!wanted(site)) return;
  for (int i = 0; i < moment_count; ++i) {
    Moment& m = moments[i];
    if (m.done || !of_kind(m, site)) continue;
    bool named = !m.text[0] || strstr(site.file(), m.text) || (site.other_path && strstr(site.other_path, m.text));
    if (!named || ++m.seen != m.nth) continue;
    m.done = true;
    if (m.act == Act::kKill) raise(SIGKILL);
    pause_here(site.call, site.file());
  }
}

void watch_path(const char* call, bool changes, const char* path, const char* other_path = nullptr) {
  Site site{call, changes};
  site.path = path;
  site.other_path = other_path;
  watch(site);
}

void watch_descriptor(const char* call, bool changes, int fd) {
  Site site{call, changes};
  site.fd = fd;
  watch(site);
}

bool writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The mode is there only when the call creates a file.
#define TAKE_MODE(flags, mode)                     \
  mode_t mode = 0;                                 \
  if ((flags) & (O_CREAT | O_TMPFILE)) {           \
    va_list args;                                  \
    va_start(args, flags);                         \
    mode = static_cast<mode_t>(va_arg(args, int)); \
    va_end(args);                                  \
  }

int open(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode)
  watch_path("open", writes(flags), path);
  static auto next = real<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode)
  watch_path("open", writes(flags), path);
  static auto next = real<int (*)(const char*, int, ...)>("open64");
  return next(path, flags, mode);
}

int rename(const char* from, const char* to) {
  watch_path("rename", true, from, to);
  static auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  watch_path("renameat2", true, from, to);
  static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
  watch_path("link", true, from, to);
  static auto next = real<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int unlink(const char* path) {
  watch_path("unlink", true, path);
  static auto next = real<int (*)(const char*)>("unlink");
  return next(path);
}

int truncate(const char* path, off_t length) {
  watch_path("truncate", true, path);
  static auto next = real<int (*)(const char*, off_t)>("truncate");
  return next(path, length);
}

int ftruncate(int fd, off_t length) {
  watch_descriptor("ftruncate", true, fd);
  static auto next = real<int (*)(int, off_t)>("ftruncate");
  return next(fd, length);
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags) {
  watch_path("utimensat", true, path);
  static auto next = real<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
  return next(dir, path, times, flags);
}

int futimens(int fd, const struct timespec times[2]) {
  watch_descriptor("futimens", true, fd);
  static auto next = real<int (*)(int, const struct timespec*)>("futimens");
  return next(fd, times);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (fd > 2) watch_descriptor("write", true, fd);
  static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  if (fd > 2) watch_descriptor("pwrite", true, fd);
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
  if (fd > 2) watch_descriptor("pwrite", true, fd);
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return next(fd, data, size, at);
}

int fdatasync(int fd) {
  watch_descriptor("fdatasync", true, fd);
  static auto next = real<int (*)(int)>("fdatasync");
  return next(fd);
}

int fsync(int fd) {
  watch_descriptor("fsync", false, fd);
  static auto next = real<int (*)(int)>("fsync");
  return next(fd);
}

int syncfs(int fd) {
  watch_descriptor("syncfs", false, fd);
  static auto next = real<int (*)(int)>("syncfs");
  return next(fd);
}

int flock(int fd, int operation) {
  watch_descriptor("flock", false, fd);
  static auto next = real<int (*)(int, int)>("flock");
  return next(fd, operation);
}

ssize_t read(int fd, void* data, size_t size) {
  static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
  ssize_t n = next(fd, data, size);
  if (n == 0) watch_descriptor("read0", false, fd);
  return n;
}

}  // extern "C"
