// A library preloaded into snipex-split by tests (LD_PRELOAD): the program stops once at the
// open of a chosen file until the test lets it go on, so that a test can change the folders
// around a run at an exact moment without waiting for anything.
//
//   SNIPEX_PAUSE_AT      a part of the path whose first open stops the program
//   SNIPEX_PAUSE_AFTER   "1": stop once the file has been opened (an open that fails does
//                        not count), else just before it is opened
//   SNIPEX_PAUSE_NOTIFY  a descriptor to write one byte to when stopped
//   SNIPEX_PAUSE_RESUME  a descriptor to read one byte from (or its end) before going on
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);

bool paused = false;

int descriptor(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::atoi(value) : -1;
}

bool is_chosen(const char* path) {
  const char* at = std::getenv("SNIPEX_PAUSE_AT");
  return !paused && at && *at && path && std::strstr(path, at);
}

bool after_open() {
  const char* after = std::getenv("SNIPEX_PAUSE_AFTER");
  return after && std::strcmp(after, "1") == 0;
}

void pause_here() {
  paused = true;
  char byte = 'p';
  if (write(descriptor("SNIPEX_PAUSE_NOTIFY"), &byte, 1) != 1) return;
  while (read(descriptor("SNIPEX_PAUSE_RESUME"), &byte, 1) < 0) {
  }
}

mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int open_with(const char* name, const char* path, int flags, mode_t mode) {
  auto real = reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, name));
  bool chosen = is_chosen(path);
  if (chosen && !after_open()) pause_here();
  int fd = real(path, flags, mode);
  if (chosen && after_open() && fd >= 0) pause_here();
  return fd;
}

int open_at_with(const char* name, int dir, const char* path, int flags, mode_t mode) {
  auto real = reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, name));
  bool chosen = is_chosen(path);
  if (chosen && !after_open()) pause_here();
  int fd = real(dir, path, flags, mode);
  if (chosen && after_open() && fd >= 0) pause_here();
  return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_with("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_with("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at_with("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at_with("openat64", dir, path, flags, mode);
}

}  // extern "C"
