// The merge is written before the old file leaves its name, so that a full disk never loses
// the index. The free name is the engine's: the first of index$AA.AAA, index$AA.AAB, ...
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

// The index read whole into one buffer that serves every update of the run, grown as needed
// and never filled with anything but the file.
std::string_view read_whole(int dir_fd, const std::string& name) {
  static std::unique_ptr<char[]> buffer;
  static size_t capacity = 0;
  int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(name);
  size_t length = 0;
  for (;;) {
    if (capacity - length < kReadPiece) {
      size_t bigger = std::max(2 * capacity, length + kReadPiece);
      std::unique_ptr<char[]> grown(new char[bigger]);
      if (length > 0) std::memcpy(grown.get(), buffer.get(), length);
      buffer = std::move(grown);
      capacity = bigger;
    }
    ssize_t n = ::read(fd, buffer.get() + length, capacity - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(name);
    if (n == 0) break;
    length += static_cast<size_t>(n);
  }
  ::close(fd);
  return {buffer.get(), length};
}

// index$AA.AAA counting up, the last letter fastest.
std::string temp_name(long n) {
  char letters[5];
  for (int i = 4; i >= 0; --i, n /= kLetters) letters[i] = static_cast<char>('A' + n % kLetters);
  return std::string(kTempStem) + letters[0] + letters[1] + '.' + letters[2] + letters[3] + letters[4];
}

std::string write_beside(int dir_fd, const std::string& text) {
  for (long n = 0;; ++n) {
    std::string name = temp_name(n);
    int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) fail(name);
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !written) {
      ::unlinkat(dir_fd, name.c_str(), 0);
      fail(name);
    }
    return name;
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
  files.close(index);
  std::optional<std::string> merged = merge_index(read_whole(dir, name), rule);
  if (!merged) return;
  std::string temp = write_beside(dir, *merged);
  if (rule.backup_ext.empty()) {
    if (::unlinkat(dir, name.c_str(), 0) != 0) fail(name);
  } else {
    std::string backup = backup_name(name, rule.backup_ext);
    if (::unlinkat(dir, backup.c_str(), 0) != 0 && errno != ENOENT) fail(backup);
    if (::renameat(dir, name.c_str(), dir, backup.c_str()) != 0) fail(backup);
  }
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) fail(name);
}

}  // namespace router
