// What a file is at one moment, as far as the journal needs to tell it again: which inode,
// how large, when last written.
#pragma once

#include <sys/types.h>

#include <string>

namespace journal {

struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  long long size = 0;
  long long mtime_ns = 0;  // nanoseconds since the epoch
  bool regular = false;

  bool same_inode(const FileState& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }

  /// Same file with the same bytes as far as size and time of last write can tell.
  bool same_as(const FileState& other) const {
    return exists == other.exists && (!exists || (device == other.device && inode == other.inode &&
                                                  size == other.size && mtime_ns == other.mtime_ns));
  }
};

/// The state of the host path (not following a last symbolic link).
FileState state_of(const std::string& host_path);

}  // namespace journal
