// The calls, each asking the watcher first when there is one. Without one a call costs a
// load and a branch more than the call itself.
#include "platform/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/folder_index.h"

namespace platform::sys {
namespace {

// Atomic because a test may hold a call of another thread while it looks at the files.
std::atomic<CallWatcher*> watcher{nullptr};

unsigned long long calls = 0;

// The errno the watcher fails the call with, or 0.
int refusal(Call call, const char* path, int fd, const char* new_path = nullptr, unsigned flags = 0) {
  ++calls;
  CallWatcher* w = watcher.load(std::memory_order_acquire);
  if (!w) return 0;
  int error = w->before(CallSite{call, path, fd, new_path, flags});
  dos::names_changed_here();  // what the watcher did before the call may have changed names
  return error;
}

template <typename Result>
Result refused(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

}  // namespace

unsigned long long calls_made() { return calls; }

CallWatcher* set_call_watcher(CallWatcher* w) { return watcher.exchange(w, std::memory_order_acq_rel); }

int open(const char* path, int flags, mode_t mode) {
  if (int error = refusal(Call::kOpen, path, -1)) return refused<int>(error);
  int fd = ::open(path, flags, mode);
  if (flags & O_CREAT) dos::names_changed_here();
  return fd;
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
  if (int error = refusal(Call::kRename, old_path, -1, new_path)) return refused<int>(error);
  int result = ::rename(old_path, new_path);
  dos::names_changed_here();
  return result;
}

int renameat2(const char* old_path, const char* new_path, unsigned flags) {
  if (int error = refusal(Call::kRename, old_path, -1, new_path, flags)) return refused<int>(error);
  int result = ::renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, flags);
  dos::names_changed_here();
  return result;
}

int link(const char* old_path, const char* new_path) {
  if (int error = refusal(Call::kLink, old_path, -1, new_path)) return refused<int>(error);
  int result = ::link(old_path, new_path);
  dos::names_changed_here();
  return result;
}

int unlink(const char* path) {
  if (int error = refusal(Call::kUnlink, path, -1)) return refused<int>(error);
  int result = ::unlink(path);
  dos::names_changed_here();
  return result;
}

int syncfs(int fd) {
  if (int error = refusal(Call::kSync, nullptr, fd)) return refused<int>(error);
  return ::syncfs(fd);
}

int fsync(int fd) {
  if (int error = refusal(Call::kFileSync, nullptr, fd)) return refused<int>(error);
  return ::fsync(fd);
}

int fdatasync(int fd) {
  if (int error = refusal(Call::kFileSync, nullptr, fd)) return refused<int>(error);
  return ::fdatasync(fd);
}

int close(int fd) {
  int error = refusal(Call::kClose, nullptr, fd);
  int result = ::close(fd);
  return error ? refused<int>(error) : result;
}

}  // namespace platform::sys
