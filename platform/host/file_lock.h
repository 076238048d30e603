// Advisory locks (flock) that keep two runs of this program, the command line's or the
// desktop program's, off the same log and the same output folder at the same time.
#pragma once

#include <string>

namespace dos {

class DosFile;

enum class LockResult {
  kLocked,       // held now (also on a file system that has no locks: nothing else is to be had)
  kBusy,         // another open of the file or folder holds it, and waiting was not wanted
  kInterrupted,  // a signal came while waiting
  kFailed,       // the folder could not be opened (errno set)
};

/// A lock held until it is released or the object goes; it keeps its own descriptor, so a lock
/// on a file also keeps that file open after the file's own descriptor is closed.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Locks the folder at `dos_dir` for writing into it.
  LockResult lock_folder(const char* dos_dir, bool wait);
  /// Locks the open file; `shared` lets other shared holders in (runs that only read it).
  LockResult lock_file(const DosFile& file, bool shared, bool wait);
  void release();

  bool held() const { return fd_ >= 0; }
  /// The lock's own descriptor of what it locks; -1 when none is held.
  int descriptor() const { return fd_; }

 private:
  LockResult lock(int fd, int operation, bool wait);

  int fd_ = -1;
};

/// Told once before a lock is waited for, with the host path of what another run holds; none
/// by default. The command line says so on its terminal.
using LockWaitNotice = void (*)(const std::string& host_path);
void set_lock_wait_notice(LockWaitNotice notice);

}  // namespace dos
