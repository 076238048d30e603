// flock on the lock file; the lock goes with the process, however it ends.
#include "platform/windows/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/seam/system_calls.h"

namespace win {
namespace {

constexpr char kLockFileName[] = "snipex.lock";

}  // namespace

InstanceLock::InstanceLock(const std::string& prefix_dir) {
  std::string path = prefix_dir + "/" + kLockFileName;
  // Close-on-exec: a program started with WinExec must not keep the lock after we end.
  int fd = platform::sys::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    fd_ = fd;
    return;
  }
  another_ = errno == EWOULDBLOCK;
  platform::sys::close(fd);
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) platform::sys::close(fd_);
}

}  // namespace win
