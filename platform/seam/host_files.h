// What everything above the platform layer needs of the host's files, through the seam: which
// file a path or a descriptor names and as it is now, a write of every byte, the DOS end mark
// at a file's end, a folder synced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

/// DOS text ends at the first of these; a file may end with one.
constexpr char kEndOfFile = 0x1A;

/// A file as the host knows it, by its device and inode; `exists` false for none.
struct FileId {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

/// What a file is at one moment: which inode, how large, when last written, whose.
struct FileState {
  bool exists = false;
  bool regular = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  long long size = 0;
  long long mtime_ns = 0;  // nanoseconds since the epoch
  unsigned type = 0;       // the kind of file (the S_IFMT bits: S_IFREG, S_IFLNK, S_IFIFO...)
  unsigned mode = 0;       // the permission bits
  unsigned owner = 0;
  unsigned group = 0;

  FileId id() const { return {exists, device, inode}; }
  bool same_inode(const FileState& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  /// The same file with the same bytes, as far as size and time of last write can tell.
  bool same_as(const FileState& other) const {
    return exists == other.exists &&
           (!exists || (same_inode(other) && size == other.size && mtime_ns == other.mtime_ns));
  }
};

enum class Links { kAsLinks, kFollowed };

/// The state of what the host path names: a symbolic link as the link (lstat), or followed.
FileState state_of(const std::string& host_path, Links links = Links::kAsLinks);
/// The state of an open file.
FileState state_of(int fd);
/// True when the host path leads to a regular file (a link followed).
inline bool is_regular_file(const std::string& host_path) { return state_of(host_path, Links::kFollowed).regular; }

/// Writes every byte, again after an interrupted write; false when a write fails (errno set).
bool write_all(int fd, const void* data, size_t size);

/// True when the first `size` bytes of the open file end with kEndOfFile.
bool ends_with_end_mark(int fd, long long size);
/// The same for the file at a host path, opened without following a link or waiting.
bool ends_with_end_mark(const std::string& host_path, long long size);

/// Syncs a folder, so that the names made, renamed or deleted in it stay so.
bool sync_folder(const std::string& host_folder);

}  // namespace host
