// The host's files as the layers above see them, every call through the seam.
#include "platform/seam/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/seam/system_calls.h"

namespace host {
namespace {

namespace sys = platform::sys;

FileState state_from(const struct stat& st) {
  FileState state;
  state.exists = true;
  state.regular = S_ISREG(st.st_mode);
  state.device = static_cast<uint64_t>(st.st_dev);
  state.inode = static_cast<uint64_t>(st.st_ino);
  state.size = static_cast<long long>(st.st_size);
  // Whole seconds and the rest in one number: 2 s and 5 ns give 2000000005.
  state.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  state.type = st.st_mode & S_IFMT;
  // The mask keeps the set-user, set-group and sticky bits along with the nine permission bits.
  state.mode = st.st_mode & 07777;
  state.owner = st.st_uid;
  state.group = st.st_gid;
  return state;
}

}  // namespace

FileState state_of(const std::string& host_path, Links links) {
  struct stat st;
  int result = links == Links::kAsLinks ? sys::lstat(host_path.c_str(), &st) : sys::stat(host_path.c_str(), &st);
  // Any failed call gives the empty state, so a path that may not be searched looks the same as a
  // missing file.
  return result == 0 ? state_from(st) : FileState{};
}

FileState state_of(int fd) {
  struct stat st;
  return sys::fstat(fd, &st) == 0 ? state_from(st) : FileState{};
}

// A short write moves on by what was taken: of 10 bytes with 4 written, the next call gets the
// last 6. A size of 0 succeeds without a call.
bool write_all(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = sys::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as failed, or the loop could go on forever.
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ends_with_end_mark(int fd, long long size) {
  char last = 0;
  // An empty file has no last byte, and its offset would be -1. For size 5 the byte at offset 4 is
  // read, and pread leaves the descriptor's position alone.
  return size > 0 && sys::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last == kEndOfFile;
}

bool ends_with_end_mark(const std::string& host_path, long long size) {
  int fd = sys::open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool marked = ends_with_end_mark(fd, size);
  sys::close(fd);
  return marked;
}

bool sync_folder(const std::string& host_folder) {
  int fd = sys::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The result is taken before the close, whose own result is not looked at.
  bool ok = sys::fsync(fd) == 0;
  sys::close(fd);
  return ok;
}

}  // namespace host
