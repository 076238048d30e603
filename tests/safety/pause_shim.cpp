// An LD_PRELOAD library that stops snipex-split at a chosen system call until the test that
// started it says go, so that a test can change files at an exact moment of a run.
//
// SNIPEX_PAUSE_AT lists the moments, separated by ';', each once, in any order:
//   CALL[:N][@TEXT]  the N-th call (default the first) of CALL whose path holds TEXT
// CALL is open, link, rename, renameat2, unlink, syncfs, flock, write, or read0 (a read that
// found the end of the file: the stop comes after it); the path is the file's (for rename,
// renameat2 and link either name's; for syncfs, flock, write and read0 the path of the
// descriptor). SNIPEX_PAUSE_FIFOS names a folder with the FIFOs "ready" and "go": before
// the call the library writes "CALL PATH\n" to ready, then waits for a byte on go.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kMostMoments = 8;
constexpr size_t kTextSize = 256;

struct Moment {
  char call[32];
  char text[kTextSize];
  int nth;
  int seen;
  bool done;
};

Moment moments[kMostMoments];
int moment_count = -1;  // not read yet

void read_moments() {
  moment_count = 0;
  const char* spec = getenv("SNIPEX_PAUSE_AT");
  while (spec && *spec && moment_count < kMostMoments) {
    const char* end = strchr(spec, ';');
    size_t length = end ? static_cast<size_t>(end - spec) : strlen(spec);
    char item[kTextSize + 40] = {};
    memcpy(item, spec, length < sizeof item - 1 ? length : sizeof item - 1);
    Moment& m = moments[moment_count++];
    m = Moment{};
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
    spec = end ? end + 1 : nullptr;
  }
}

// Writes and reads go straight to the kernel: write is one of the calls watched.
void send(int fd, const char* text) { (void)syscall(SYS_write, fd, text, strlen(text)); }

void pause_here(const char* call, const char* path) {
  const char* dir = getenv("SNIPEX_PAUSE_FIFOS");
  if (!dir) return;
  int saved = errno;
  char name[4096];
  snprintf(name, sizeof name, "%s/ready", dir);
  int ready = static_cast<int>(syscall(SYS_openat, AT_FDCWD, name, O_WRONLY | O_CLOEXEC));
  snprintf(name, sizeof name, "%s/go", dir);
  int go = static_cast<int>(syscall(SYS_openat, AT_FDCWD, name, O_RDONLY | O_CLOEXEC));
  char line[4200];
  snprintf(line, sizeof line, "%s %s\n", call, path);
  if (ready >= 0) send(ready, line);
  char byte;
  while (go >= 0 && syscall(SYS_read, go, &byte, 1) < 0 && errno == EINTR) {
  }
  if (ready >= 0) syscall(SYS_close, ready);
  if (go >= 0) syscall(SYS_close, go);
  errno = saved;
}

void watch(const char* call, const char* path, const char* other_path = nullptr) {
  if (moment_count < 0) read_moments();
  for (int i = 0; i < moment_count; ++i) {
    Moment& m = moments[i];
    if (m.done || strcmp(m.call, call) != 0) continue;
    bool named = !m.text[0] || (path && strstr(path, m.text)) || (other_path && strstr(other_path, m.text));
    if (!named || ++m.seen != m.nth) continue;
    m.done = true;
    pause_here(call, path ? path : "");
  }
}

bool watches(const char* call) {
  if (moment_count < 0) read_moments();
  for (int i = 0; i < moment_count; ++i)
    if (!moments[i].done && strcmp(moments[i].call, call) == 0) return true;
  return false;
}

void watch_descriptor(const char* call, int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  path[n > 0 ? n : 0] = 0;
  watch(call, path);
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The mode is there only when the call creates a file.
#define TAKE_MODE(flags, mode)                              \
  mode_t mode = 0;                                          \
  if ((flags) & (O_CREAT | O_TMPFILE)) {                    \
    va_list args;                                           \
    va_start(args, flags);                                  \
    mode = static_cast<mode_t>(va_arg(args, int));          \
    va_end(args);                                           \
  }

int open(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode)
  watch("open", path);
  static auto next = real<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode)
  watch("open", path);
  static auto next = real<int (*)(const char*, int, ...)>("open64");
  return next(path, flags, mode);
}

int rename(const char* from, const char* to) {
  watch("rename", from, to);
  static auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  watch("renameat2", from, to);
  static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
  watch("link", from, to);
  static auto next = real<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int unlink(const char* path) {
  watch("unlink", path);
  static auto next = real<int (*)(const char*)>("unlink");
  return next(path);
}

int syncfs(int fd) {
  watch_descriptor("syncfs", fd);
  static auto next = real<int (*)(int)>("syncfs");
  return next(fd);
}

int flock(int fd, int operation) {
  watch_descriptor("flock", fd);
  static auto next = real<int (*)(int, int)>("flock");
  return next(fd, operation);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (fd > 2 && watches("write")) watch_descriptor("write", fd);
  static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, size);
}

ssize_t read(int fd, void* data, size_t size) {
  static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
  ssize_t n = next(fd, data, size);
  if (n == 0 && watches("read0")) watch_descriptor("read0", fd);
  return n;
}

}  // extern "C"
