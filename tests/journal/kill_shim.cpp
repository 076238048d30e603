// A shim preloaded into snipex-split (LD_PRELOAD) that kills the process with SIGKILL just
// before its Nth call that changes a file, so that a test can stop a run or an undo at every
// step in turn, the same step each time.
//
// SNIPEX_KILL_AT=N names the call; the calls counted are rename, unlink, link, truncate,
// ftruncate, utimensat, futimens, an open that may create or write, and a write, pwrite or
// fdatasync on a descriptor other than standard output and error.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long calls = 0;

void before_change() {
  static long kill_at = [] {
    const char* at = getenv("SNIPEX_KILL_AT");
    return at ? atol(at) : 0L;
  }();
  if (kill_at > 0 && ++calls == kill_at) raise(SIGKILL);
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  before_change();
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int unlink(const char* path) {
  before_change();
  return real<int (*)(const char*)>("unlink")(path);
}

int link(const char* from, const char* to) {
  before_change();
  return real<int (*)(const char*, const char*)>("link")(from, to);
}

int truncate(const char* path, off_t length) {
  before_change();
  return real<int (*)(const char*, off_t)>("truncate")(path, length);
}

int ftruncate(int fd, off_t length) {
  before_change();
  return real<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags) {
  before_change();
  return real<int (*)(int, const char*, const struct timespec*, int)>("utimensat")(dir, path, times, flags);
}

int futimens(int fd, const struct timespec times[2]) {
  before_change();
  return real<int (*)(int, const struct timespec*)>("futimens")(fd, times);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  if (writes(flags)) before_change();
  return real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  if (writes(flags)) before_change();
  return real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (fd > 2) before_change();
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  if (fd > 2) before_change();
  return real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
  if (fd > 2) before_change();
  return real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64")(fd, data, size, at);
}

int fdatasync(int fd) {
  before_change();
  return real<int (*)(int)>("fdatasync")(fd);
}

}  // extern "C"
