#include "tests/reliability/small_file_system.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {
namespace {

// Once per process: mounts made afterwards are seen by this process and its children only,
// and go away with them even when a test dies before its destructor.
bool private_mount_namespace() {
  static const bool made =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

}  // namespace

SmallFileSystem::SmallFileSystem(const std::string& host_dir, long bytes, bool read_only) : dir_(host_dir) {
  if (geteuid() != 0) {
    why_not_ = "mounting a tmpfs needs root";
    return;
  }
  private_mount_namespace();  // without it the mount is simply seen by everyone for a while
  std::string options = "size=" + std::to_string(bytes);
  unsigned long flags = read_only ? MS_RDONLY : 0;
  if (mount("tmpfs", dir_.c_str(), "tmpfs", flags, options.c_str()) != 0) {
    why_not_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
  if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace testing_support
