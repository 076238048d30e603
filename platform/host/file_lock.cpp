// flock over a descriptor of the lock's own: a lock belongs to the open file it was taken on,
// so closing another descriptor of the same file leaves it held.
#include "platform/host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_names.h"
#include "platform/seam/system_calls.h"

namespace dos {
namespace {

LockWaitNotice wait_notice = nullptr;

std::string path_of_descriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  ssize_t n = readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

void set_lock_wait_notice(LockWaitNotice notice) { wait_notice = notice; }

LockResult FileLock::lock_folder(const char* dos_dir, bool wait) {
  release();
  int fd = platform::sys::open(to_host(dos_dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LockResult::kFailed;
  return lock(fd, LOCK_EX, wait);
}

LockResult FileLock::lock_file(const DosFile& file, bool shared, bool wait) {
  release();
  int fd = fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return LockResult::kFailed;
  return lock(fd, shared ? LOCK_SH : LOCK_EX, wait);
}

// A file system without locks (EINVAL, ENOLCK, EOPNOTSUPP) is used without them: refusing it
// would make the program useless there, and nothing it could do would serialise the runs.
LockResult FileLock::lock(int fd, int operation, bool wait) {
  if (flock(fd, operation | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
    fd_ = fd;
    return LockResult::kLocked;
  }
  if (!wait) {
    platform::sys::close(fd);
    return LockResult::kBusy;
  }
  if (wait_notice) wait_notice(path_of_descriptor(fd));
  if (flock(fd, operation) != 0 && errno == EINTR) {  // any other failure: as above
    platform::sys::close(fd);
    return LockResult::kInterrupted;
  }
  fd_ = fd;
  return LockResult::kLocked;
}

void FileLock::release() {
  if (fd_ >= 0) platform::sys::close(fd_);
  fd_ = -1;
}

}  // namespace dos
