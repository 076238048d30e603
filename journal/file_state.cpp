// Reading a file's state with lstat.
#include "journal/file_state.h"

#include <sys/stat.h>

namespace journal {

// Turns one lstat of a path into a FileState. When the call fails for any reason, the default
// state comes back, with `exists` false and zeros elsewhere.
FileState state_of(const std::string& host_path) {
  FileState state;
  struct stat st;
  if (lstat(host_path.c_str(), &st) != 0) return state;
  state.exists = true;
  state.regular = S_ISREG(st.st_mode);
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.size = static_cast<long long>(st.st_size);
  state.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return state;
}

}  // namespace journal
