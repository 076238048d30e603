// Whole-file services over the host's calls, each path resolved through the DOS name space.
#include "platform/dos/dos_file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/dos_names.h"
#include "platform/cache/open_outputs.h"
#include "platform/seam/system_calls.h"
#include "platform/dos/write_sink.h"

namespace dos {
namespace {

namespace sys = platform::sys;

}  // namespace

FileId file_id(const char* dos_path) {
  std::string host = to_host(dos_path);
  FileId id{true};
  if (just_found(host, id.device, id.inode)) return id;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return {};
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool remove_file(const char* dos_path) {
  if (WriteSink* sink = write_sink()) return sink->remove(dos_path);
  std::string host = to_host(dos_path);
  forget_cached_output(host);
  return sys::unlink(host.c_str()) == 0;  // EISDIR for a folder
}

bool rename_file(const char* old_path, const char* new_path) {
  if (WriteSink* sink = write_sink()) return sink->rename(old_path, new_path);
  std::string from = to_host(old_path);
  std::string to = to_host(new_path);
  forget_cached_output(from);
  if (from == to) return sys::rename(from.c_str(), to.c_str()) == 0;
  // DOS never renames over a file. `to` is the name that the new path finds, ignoring case,
  // when it finds one, so the rename itself tells whether something is there.
  if (sys::renameat2(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (exists(new_path)) {  // a file system without the flag
    errno = EEXIST;
    return false;
  }
  return sys::rename(from.c_str(), to.c_str()) == 0;
}

bool exists(const char* dos_path) {
  if (WriteSink* sink = write_sink()) return sink->exists(dos_path);
  return exists_on_host(dos_path);
}

bool file_size(const char* dos_path, long long& bytes) {
  if (WriteSink* sink = write_sink()) return sink->size(dos_path, bytes);
  return host_file_size(to_host(dos_path), bytes);
}

bool host_file_size(const std::string& host_path, long long& bytes) {
  if (WriteSink* sink = write_sink()) return sink->size_at(host_path, bytes);
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bytes = static_cast<long long>(st.st_size);
  return true;
}

std::string file_host_path(const char* dos_path) {
  if (WriteSink* sink = write_sink()) return sink->key_of(dos_path);
  return to_host(dos_path);
}

// One syncfs per file system rather than an fsync per file: a script that opens and closes
// an output per message writes to a great many files, and the program does not track them.
bool sync_file_systems(const char* dos_dir, const char* other_dos_dir) {
  if (write_sink()) return true;  // nothing of the run is on a disk
  bool ok = true;
  dev_t synced = 0;
  bool any_synced = false;
  for (const char* dir : {dos_dir, other_dos_dir}) {
    int fd = sys::open(to_host(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;  // a folder that cannot be opened had nothing written to it
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    if (!known || !any_synced || st.st_dev != synced) ok = sys::syncfs(fd) == 0 && ok;
    if (known) {
      synced = st.st_dev;
      any_synced = true;
    }
    sys::close(fd);
  }
  return ok;
}

bool is_directory(const char* dos_path) {
  struct stat st;
  return stat(to_host(dos_path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void fill_unique_name(char* six, long n) {
  char letters[5];
  for (int i = 4; i >= 0; --i) {
    letters[i] = static_cast<char>('A' + n % 26);
    n /= 26;
  }
  six[0] = letters[0];
  six[1] = letters[1];
  six[2] = '.';
  six[3] = letters[2];
  six[4] = letters[3];
  six[5] = letters[4];
}

bool make_unique_name(char* tmpl) {
  size_t len = strlen(tmpl);
  if (len < 6 || strcmp(tmpl + len - 6, "XXXXXX") != 0) return false;
  char* x = tmpl + len - 6;
  for (long n = 0; n < kUniqueNames; ++n) {
    fill_unique_name(x, n);
    if (!exists(tmpl)) return true;
  }
  memcpy(x, "XXXXXX", 6);
  return false;
}

}  // namespace dos
