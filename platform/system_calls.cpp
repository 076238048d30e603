// The calls, each asking the watcher first when there is one. Without one a call costs a
// load and a branch more than the call itself.
#include "platform/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform::sys {
namespace {

// Atomic because a test may hold a call of another thread while it looks at the files.
std::atomic<CallWatcher*> watcher{nullptr};

// The errno the watcher fails the call with, or 0.
int refusal(Call call, const char* path, int fd) {
  CallWatcher* w = watcher.load(std::memory_order_acquire);
  return w ? w->before(CallSite{call, path, fd}) : 0;
}

template <typename Result>
Result refused(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

}  // namespace

CallWatcher* set_call_watcher(CallWatcher* w) { return watcher.exchange(w, std::memory_order_acq_rel); }

int open(const char* path, int flags, mode_t mode) {
  if (int error = refusal(Call::kOpen, path, -1)) return refused<int>(error);
  return ::open(path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (int error = refusal(Call::kRead, nullptr, fd)) return refused<ssize_t>(error);
  return ::read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  if (int error = refusal(Call::kRead, nullptr, fd)) return refused<ssize_t>(error);
  return ::pread(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (int error = refusal(Call::kWrite, nullptr, fd)) return refused<ssize_t>(error);
  return ::write(fd, data, size);
}

int rename(const char* old_path, const char* new_path) {
  if (int error = refusal(Call::kRename, old_path, -1)) return refused<int>(error);
  return ::rename(old_path, new_path);
}

int renameat2(const char* old_path, const char* new_path, unsigned flags) {
  if (int error = refusal(Call::kRename, old_path, -1)) return refused<int>(error);
  return ::renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, flags);
}

int link(const char* old_path, const char* new_path) {
  if (int error = refusal(Call::kLink, old_path, -1)) return refused<int>(error);
  return ::link(old_path, new_path);
}

int unlink(const char* path) {
  if (int error = refusal(Call::kUnlink, path, -1)) return refused<int>(error);
  return ::unlink(path);
}

int syncfs(int fd) {
  if (int error = refusal(Call::kSync, nullptr, fd)) return refused<int>(error);
  return ::syncfs(fd);
}

int close(int fd) {
  int error = refusal(Call::kClose, nullptr, fd);
  int result = ::close(fd);
  return error ? refused<int>(error) : result;
}

}  // namespace platform::sys
