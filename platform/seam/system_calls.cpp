// The calls, each asking the watcher first when there is one. Without one a call costs a
// load and a branch more than the call itself.
#include "platform/seam/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>


namespace platform::sys {
namespace {

// Atomic because a test may hold a call of another thread while it looks at the files.
std::atomic<CallWatcher*> watcher{nullptr};

// Raised in refusal before the watcher is asked, so calls that are then refused count too.
unsigned long long calls = 0;
NameChangeListener name_listener = nullptr;

void names_changed() {
  if (name_listener) name_listener();
}

// The errno the watcher fails the call with, or 0.
int refusal(Call call, const char* path, int fd, const char* new_path = nullptr, unsigned flags = 0) {
  ++calls;
  CallWatcher* w = watcher.load(std::memory_order_acquire);
  if (!w) return 0;
  // The watcher runs in the calling thread and may block here, which holds the call back until it
  // returns.
  int error = w->before(CallSite{call, path, fd, new_path, flags});
  names_changed();  // what the watcher did before the call may have changed names
  return error;
}

template <typename Result>
Result refused(int error) {
  // Set last, after the watcher and the name listener have run, so that nothing they do to errno
  // hides the error chosen.
  errno = error;
  return static_cast<Result>(-1);
}

}  // namespace

unsigned long long calls_made() { return calls; }

void set_name_change_listener(NameChangeListener listener) { name_listener = listener; }

// The release half of the exchange pairs with the acquiring load in refusal: a thread that sees
// the new watcher also sees it fully built.
CallWatcher* set_call_watcher(CallWatcher* w) { return watcher.exchange(w, std::memory_order_acq_rel); }

// The leading :: on the real call matters here and in the functions below: without it the name
// would find this function again, which would call itself.
int open(const char* path, int flags, mode_t mode) {
  if (int error = refusal(Call::kOpen, path, -1)) return refused<int>(error);
  int fd = ::open(path, flags, mode);
  // O_CREAT alone decides, not whether a file was really made, so the listener may be told when no
  // name changed.
  if (flags & O_CREAT) names_changed();
  return fd;
}

int openat(int folder, const char* name, int flags, mode_t mode) {
  // The watcher gets the name as given, relative to the folder, and the folder's descriptor beside
  // it.
  if (int error = refusal(Call::kOpen, name, folder)) return refused<int>(error);
  int fd = ::openat(folder, name, flags, mode);
  if (flags & O_CREAT) names_changed();
  return fd;
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (int error = refusal(Call::kRead, nullptr, fd)) return refused<ssize_t>(error);
  return ::read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  // Counted as the same kind as read, so a watcher that counts reads sees both in one sequence.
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
  // Told whether or not the rename succeeded, so the listener has to look for itself at what
  // changed.
  names_changed();
  return result;
}

int renameat2(const char* old_path, const char* new_path, unsigned flags) {
  // The flags are passed on because an exchange and a plain rename are otherwise the same kind to
  // the watcher.
  if (int error = refusal(Call::kRename, old_path, -1, new_path, flags)) return refused<int>(error);
  // AT_FDCWD for both folders makes relative paths start at the working directory, as they do for
  // rename.
  int result = ::renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, flags);
  names_changed();
  return result;
}

int link(const char* old_path, const char* new_path) {
  if (int error = refusal(Call::kLink, old_path, -1, new_path)) return refused<int>(error);
  int result = ::link(old_path, new_path);
  names_changed();
  return result;
}

int unlink(const char* path) {
  if (int error = refusal(Call::kUnlink, path, -1)) return refused<int>(error);
  int result = ::unlink(path);
  names_changed();
  return result;
}

int unlinkat(int folder, const char* name, int flags) {
  // The flags are not passed to the watcher: with AT_REMOVEDIR this removes a folder, yet it is
  // seen as a kUnlink like a file's.
  if (int error = refusal(Call::kUnlink, name, folder)) return refused<int>(error);
  int result = ::unlinkat(folder, name, flags);
  names_changed();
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
  // Shares its kind with fsync, so the watcher cannot tell the two apart.
  if (int error = refusal(Call::kFileSync, nullptr, fd)) return refused<int>(error);
  return ::fdatasync(fd);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (int error = refusal(Call::kWrite, nullptr, fd)) return refused<ssize_t>(error);
  return ::pwrite(fd, data, size, offset);
}

int ftruncate(int fd, off_t size) {
  if (int error = refusal(Call::kTruncate, nullptr, fd)) return refused<int>(error);
  return ::ftruncate(fd, size);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  // A refusal returns before any room is taken and leaves the file's size as it was.
  if (int error = refusal(Call::kTruncate, nullptr, fd)) return refused<int>(error);
  return ::fallocate(fd, mode, offset, length);
}

// A 0 only gives leave; the copy is the caller's to make afterwards. The call still raises the
// count, so calls_made moves for mapped writes as for others.
int mapped_write(int fd) {
  if (int error = refusal(Call::kWrite, nullptr, fd)) return refused<int>(error);
  return 0;
}

int truncate(const char* path, off_t size) {
  if (int error = refusal(Call::kTruncate, path, -1)) return refused<int>(error);
  return ::truncate(path, size);
}

int flock(int fd, int operation) {
  if (int error = refusal(Call::kLock, nullptr, fd)) return refused<int>(error);
  return ::flock(fd, operation);
}

// The struct is written as struct ::stat because inside this namespace the plain name stat also
// means this function.
int stat(const char* path, struct ::stat* st) {
  if (int error = refusal(Call::kStat, path, -1)) return refused<int>(error);
  return ::stat(path, st);
}

int lstat(const char* path, struct ::stat* st) {
  if (int error = refusal(Call::kStat, path, -1)) return refused<int>(error);
  return ::lstat(path, st);
}

int fstat(int fd, struct ::stat* st) {
  if (int error = refusal(Call::kStat, nullptr, fd)) return refused<int>(error);
  return ::fstat(fd, st);
}

int fstatat(int folder, const char* name, struct ::stat* st, int flags) {
  // The watcher sees the name and the folder but not the flags, so it cannot tell whether a link
  // is followed.
  if (int error = refusal(Call::kStat, name, folder)) return refused<int>(error);
  return ::fstatat(folder, name, st, flags);
}

int close(int fd) {
  // Unlike the other calls, this one goes on after a refusal, or the descriptor would leak. With
  // EIO from the watcher the descriptor is closed and the caller gets -1; errno is set after the
  // real close, which could otherwise overwrite it.
  int error = refusal(Call::kClose, nullptr, fd);
  int result = ::close(fd);
  return error ? refused<int>(error) : result;
}

}  // namespace platform::sys
