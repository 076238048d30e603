// How a file is opened and closed, besides reading and writing it: the dry run's memory files
// first, an output cached open for the path next, a link followed only inside its folder, only a
// regular file appended to or read; at its close a file opened for appending may be cached.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/cache/folder_index.h"
#include "platform/cache/open_outputs.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/write_sink.h"
#include "platform/dos/folder_links.h"
#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

namespace dos {
namespace {

namespace sys = platform::sys;

// Out of descriptors, a cached output gives up its own: caching open outputs saves time, and must
// never cost an open.
int open_host(const std::string& host, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = sys::open(host.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EMFILE || !let_go_oldest_cached_output()) return fd;
  }
}

// What an appending open learns of a file that was there: which file it is, and where its
// final 0x1A stands (-1: none), as a file ended with the mark would hide what is appended.
struct FoundFile {
  FileId id;
  long long end_mark = -1;
  long long size = 0;
};

// Only a regular file takes output: a pipe or a device there would take it somewhere else.
// Closes the descriptor when it is not one.
bool ready_for_appending(int fd, FoundFile& found) {
  host::FileState state = host::state_of(fd);
  if (!state.regular) {
    sys::close(fd);
    errno = EINVAL;
    return false;
  }
  found.id = state.id();
  found.size = state.size;
  if (host::ends_with_end_mark(fd, state.size)) found.end_mark = state.size - 1;
  return true;
}

// The name that a cached output is found by: a path from a drive's root names the same file
// whatever the current directories are, so it serves as it is, without a copy; another is
// made absolute in `made`.
std::string_view cached_output_key(const char* dos_path, std::string& made) {
  bool from_root = dos_path[0] && dos_path[1] == ':' && (dos_path[2] == '\\' || dos_path[2] == '/');
  if (from_root) return dos_path;
  made = absolute(dos_path);
  return made;
}

// Only a regular file is read to its end. The open did not wait (O_NONBLOCK): a FIFO without
// a writer would have held it for ever; a regular file reads as without the flag, which goes.
bool regular_for_reading(int fd) {
  struct stat st;
  if (sys::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// DOS has no names with an empty base name; on the host they would be hidden files.
bool names_a_file(const std::string& host) {
  size_t slash = host.find_last_of('/');
  std::string last = slash == std::string::npos ? host : host.substr(slash + 1);
  return !last.empty() && last[0] != '.';
}

}  // namespace

DosFile* DosFile::open(const char* dos_path, const char* mode, bool* existed) {
  DosFile* in_memory = nullptr;
  if (WriteSink* sink = write_sink(); sink && sink->open(dos_path, mode, existed, in_memory)) return in_memory;
  if (mode[0] == 'a') return open_for_appending(dos_path, existed);
  std::string host = to_host(dos_path);
  if (!names_a_file(host)) {
    errno = ENOENT;
    return nullptr;
  }
  int flags;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  if (existed) *existed = exists(dos_path);
  forget_cached_output(host);  // what it cached must be in the file before it is read or emptied
  int fd = open_host(host, flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (sys::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    sys::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  return new DosFile(fd, std::move(host), mode[0] != 'r');
}

DosFile* DosFile::open_regular(const char* dos_path) {
  DosFile* in_memory = nullptr;
  if (WriteSink* sink = write_sink(); sink && sink->open(dos_path, "r", nullptr, in_memory)) return in_memory;
  std::string host = to_host(dos_path);
  if (!names_a_file(host)) {
    errno = ENOENT;
    return nullptr;
  }
  forget_cached_output(host);
  int fd = open_host(host, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (!regular_for_reading(fd)) {
    sys::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  return new DosFile(fd, std::move(host), false);
}

DosFile* DosFile::create_unique(const char* dos_dir, char* tmpl, UniqueNameWatch* watch) {
  size_t length = strlen(tmpl);
  if (length < 6 || strcmp(tmpl + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::string dir(dos_dir);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  char* x = tmpl + length - 6;
  for (long n = 0; n < kUniqueNames; ++n) {
    fill_unique_name(x, n);
    std::string path = dir + tmpl;
    if (exists(path.c_str())) continue;
    if (watch) watch->creating(path.c_str());
    if (write_sink()) return open(path.c_str(), "w", nullptr);  // a dry run's file, in memory
    std::string host = to_host(path.c_str());
    int fd = open_host(host, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) return new DosFile(fd, std::move(host), true);
    if (errno != EEXIST) return nullptr;  // the name tried stays, for the message
    if (watch) watch->taken(path.c_str());
  }                                       // EEXIST: made by another program since the look
  memcpy(x, "XXXXXX", 6);
  errno = EEXIST;
  return nullptr;
}

DosFile* DosFile::create_new(const char* dos_path) {
  std::string host = to_host(dos_path);
  int fd = open_host(host, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  return new DosFile(fd, std::move(host), true);
}

void DosFile::moved_in(const std::string& key, const std::string& host_path) {
  host_path_ = host_path;
  destination_.clear();
  cache_key_ = key;
  follow_file_moved_in(cache_key_, this);
}

// The file is opened without creating it first, so that one system call tells whether it
// existed; a cached descriptor needs none. An output cached open was last written by this program,
// which writes no 0x1A, so only a file opened anew is looked at for an end mark.
DosFile* DosFile::open_for_appending(const char* dos_path, bool* existed) {
  std::string made;
  std::string_view key = cached_output_key(dos_path, made);
  DosFile* cached = static_cast<DosFile*>(take_cached_output(key));
  std::string host;
  bool missing = false;
  if (!cached) {
    host = to_host(dos_path, missing);
    if (!names_a_file(host)) {
      errno = ENOENT;
      return nullptr;
    }
    // A cached output is one that is there: a name proved free holds none.
    if (!missing) cached = static_cast<DosFile*>(take_cached_output_at(host));
  }
  if (cached) {
    if (existed) *existed = true;
    if (cached->cache_key_ != key) cached->cache_key_.assign(key);  // found by its host path
    return cached;
  }
  int fd = -1;
  bool was_there = false;
  bool recorded = false;  // the folder's index has the name made, and drops its notice
  // A name that the lookup proved free is made at once; the exclusive create still refuses
  // whatever took the name since, which is then opened as a file that was there.
  while (fd < 0) {
    if (!missing) {
      fd = open_host(host, O_RDWR | O_APPEND | O_NOFOLLOW);
      was_there = fd >= 0;
      if (fd < 0 && errno == ELOOP) return open_through_link(host, existed);
      if (fd >= 0 || errno != ENOENT) break;
    }
    missing = false;
    // The cached output that the new one would push out goes first, so that what the journal
    // holds of both goes out in one write.
    make_room_for_one();
    before_name_change();
    unsigned long long mark = notice_mark();
    fd = open_host(host, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) recorded = made_here(host, mark);
    if (fd < 0 && errno != EEXIST) break;  // EEXIST: made by another program meanwhile
  }
  if (fd < 0) return nullptr;
  FoundFile found;
  if (was_there && !ready_for_appending(fd, found)) return nullptr;
  if (existed) *existed = was_there;
  auto* file = new DosFile(fd, std::move(host), true);
  file->take_found(found.id, found.end_mark, found.size);
  file->cache_key_.assign(key);
  follow_file(file->cache_key_, file, !was_there && !recorded);
  return file;
}

// The link's target is opened, never made. It is not cached: notices of the link's name would
// not tell of its target being renamed or deleted.
DosFile* DosFile::open_through_link(const std::string& link, bool* existed) {
  std::string target;
  if (link_kind(link, target) != LinkKind::kInside) {
    errno = ELOOP;
    return nullptr;
  }
  forget_cached_output(target);  // what it cached must come before what is written now
  int fd = open_host(target, O_RDWR | O_APPEND | O_NOFOLLOW);
  FoundFile found;
  if (fd < 0 || !ready_for_appending(fd, found)) return nullptr;
  if (existed) *existed = true;
  auto* file = new DosFile(fd, std::move(target), true);
  file->take_found(found.id, found.end_mark, found.size);
  return file;
}

bool DosFile::close(DosFile* file) {
  if (!file) return true;
  bool cachable = !file->cache_key_.empty() && !file->write_failed_ && !file->stamp_pending_;
  if (cachable && cache_output(file->cache_key_, file)) return true;
  return close_for_good(file);
}

bool DosFile::close_for_good(DosFile* file) {
  if (!file) return true;
  unfollow_file(file);
  bool ok = file->flush();
  if (file->writing_ && file->stamp_pending_) ok = file->finish_stamp() && ok;
  ok = sys::close(file->fd_) == 0 && ok;
  file->fd_ = -1;
  delete file;
  return ok;
}

}  // namespace dos
