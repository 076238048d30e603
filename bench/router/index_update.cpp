// The merge is written before the old file leaves its name, so that a full disk never loses
// the index; the merged file stays open as the index for its next OPEN. The free name is the engine's: the first of index$AA.AAA, index$AA.AAB, ...
#include "index_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace router {
namespace {

constexpr char kTempStem[] = "index$";
constexpr size_t kReadPiece = size_t{1} << 16;
constexpr int kLetters = 26;

// The index read whole, through the descriptor that wrote it, into one buffer that serves
// every update of the run, grown as needed and never filled with anything but the file.
std::string_view read_whole(int fd, const std::string& name) {
  static std::unique_ptr<char[]> buffer;
  static size_t capacity = 0;
  size_t length = 0;
  for (;;) {
    if (capacity - length < kReadPiece) {
      size_t bigger = std::max(2 * capacity, length + kReadPiece);
      std::unique_ptr<char[]> grown(new char[bigger]);
      if (length > 0) std::memcpy(grown.get(), buffer.get(), length);
      buffer = std::move(grown);
      capacity = bigger;
    }
    ssize_t n = ::pread(fd, buffer.get() + length, capacity - length, static_cast<off_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(name);
    length += static_cast<size_t>(n);
    if (length < capacity) break;  // a regular file reads short only at its end
  }
  return {buffer.get(), length};
}

// index$AA.AAA counting up, the last letter fastest.
std::string temp_name(long n) {
  char letters[5];
  for (int i = 4; i >= 0; --i, n /= kLetters) letters[i] = static_cast<char>('A' + n % kLetters);
  return std::string(kTempStem) + letters[0] + letters[1] + '.' + letters[2] + letters[3] + letters[4];
}

struct Merged {
  std::string name;
  int fd;
};

// Made for appending and left open: once it has the index's name it is the index's descriptor.
Merged write_beside(int dir_fd, const std::string& text) {
  for (long n = 0;; ++n) {
    std::string name = temp_name(n);
    int fd = ::openat(dir_fd, name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) fail(name);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ::close(fd);
      ::unlinkat(dir_fd, name.c_str(), 0);
      fail(name);
    }
    return {name, fd};
  }
}

std::string backup_name(const std::string& name, std::string_view ext) {
  size_t dot = name.find('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + std::string(ext);
}

}  // namespace

void update_index(OutputFiles& files, OutputFile& index, const IndexRule& rule) {
  const std::string name = index.name();
  int dir = files.dir_fd();
  std::optional<std::string> merged = merge_index(read_whole(files.written_out(index), name), rule);
  if (!merged) return;
  Merged temp = write_beside(dir, *merged);
  if (rule.backup_ext.empty()) {
    if (::unlinkat(dir, name.c_str(), 0) != 0) fail(name);
  } else {
    std::string backup = backup_name(name, rule.backup_ext);
    if (::unlinkat(dir, backup.c_str(), 0) != 0 && errno != ENOENT) fail(backup);
    if (::renameat(dir, name.c_str(), dir, backup.c_str()) != 0) fail(backup);
  }
  if (::renameat(dir, temp.name.c_str(), dir, name.c_str()) != 0) fail(name);
  files.replace_descriptor(index, temp.fd);
}

}  // namespace router
