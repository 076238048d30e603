// The system calls on the host's files, every one of them made through here, so that a test can
// put itself in their way: make the Nth write fail with ENOSPC, kill the program at the Nth
// rename, hold it at an open. This is the bottom of the house: it knows nothing above it, and
// tells who asks (the folder indexes) that a name was changed through a listener.
//
// Each function is the system call of its name, with its result and errno.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform::sys {

/// kSync is syncfs, of a whole file system; kFileSync is fsync or fdatasync, of one file.
enum class Call { kOpen, kRead, kWrite, kRename, kUnlink, kSync, kClose, kLink, kFileSync, kTruncate, kLock, kStat };
constexpr int kCallKinds = 12;

/// One call about to be made: `path` for the calls that name a file (an open, the old path of
/// a rename or a link, an unlink, a truncate, a stat), else nullptr; `fd` for the calls on a
/// descriptor, else -1; `new_path` the new path of a rename or a link, else nullptr; `flags`
/// those of a renameat2.
struct CallSite {
  Call call;
  const char* path;
  int fd;
  const char* new_path = nullptr;
  unsigned flags = 0;
};

/// Told of each call before it is made. Only tests set one.
class CallWatcher {
 public:
  virtual ~CallWatcher() = default;
  /// 0 lets the call be made; an errno fails it without making it. A close is made all the
  /// same, as the descriptor is gone whatever a failing close reports.
  virtual int before(const CallSite& site) = 0;
};

/// Puts `watcher` (nullptr: none) in the way of every call; returns the one it replaces.
CallWatcher* set_call_watcher(CallWatcher* watcher);

/// Told after each call that may have changed a name (a create, a rename, a link, an unlink);
/// nullptr for none.
using NameChangeListener = void (*)();
void set_name_change_listener(NameChangeListener listener);

/// How many calls went through the seam so far: a count that moves whenever this program may
/// have changed a file.
unsigned long long calls_made();

int open(const char* path, int flags, mode_t mode = 0);
/// openat in the folder open as `folder`.
int openat(int folder, const char* name, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buffer, size_t size);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t write(int fd, const void* data, size_t size);
int rename(const char* old_path, const char* new_path);
/// renameat2 on two paths (RENAME_EXCHANGE, RENAME_NOREPLACE), a kRename.
int renameat2(const char* old_path, const char* new_path, unsigned flags);
int link(const char* old_path, const char* new_path);
int unlink(const char* path);
/// unlinkat in the folder open as `folder`, a kUnlink.
int unlinkat(int folder, const char* name, int flags);
int syncfs(int fd);
int fsync(int fd);
int fdatasync(int fd);
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset);
int ftruncate(int fd, off_t size);
/// fallocate, a kTruncate: it sets a file's size, and takes the disk's room for it.
int fallocate(int fd, int mode, off_t offset, off_t length);
/// Bytes are about to be copied into a shared mapping of the open file: no system call, but a
/// kWrite for the watcher, which may fail it as it would a write of them.
int mapped_write(int fd);
int truncate(const char* path, off_t size);
int flock(int fd, int operation);
int stat(const char* path, struct ::stat* st);
int lstat(const char* path, struct ::stat* st);
int fstat(int fd, struct ::stat* st);
int fstatat(int folder, const char* name, struct ::stat* st, int flags);
int close(int fd);

}  // namespace platform::sys
