// Text-mode files over host file descriptors, with the DOS conversions done a block at a time.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dos_names.h"
#include "platform/kept_files.h"
#include "platform/system_calls.h"

namespace dos {
namespace {

namespace sys = platform::sys;

constexpr size_t kBufferSize = 1 << 16;
constexpr char kEndOfFile = 0x1A;

// A block that stops part way (a full disk, a file size limit) is taken back out, so that
// the file ends where the last whole block did: at a line end, not in the middle of a line
// that a later run would glue its first line to.
bool write_fully(int fd, const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = sys::write(fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      off_t at = done > 0 ? lseek(fd, 0, SEEK_CUR) : -1;
      if (at >= static_cast<off_t>(done)) (void)ftruncate(fd, at - static_cast<off_t>(done));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Out of descriptors, a kept file gives up its own: keeping files open saves time, and must
// never cost an open.
int open_host(const std::string& host, int flags, mode_t mode) {
  for (;;) {
    int fd = sys::open(host.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EMFILE || !let_go_oldest_kept_file()) return fd;
  }
}

// The bytes of a block up to and including its last line end; all of them when it holds none.
size_t whole_lines(const char* data, size_t length) {
  const void* nl = memrchr(data, '\n', length);
  return nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : length;
}

// The unique name's letters for the n-th combination: two capitals, a dot, three capitals.
void fill_unique_name(char* x, long n) {
  char letters[5];
  for (int i = 4; i >= 0; --i) {
    letters[i] = static_cast<char>('A' + n % 26);
    n /= 26;
  }
  x[0] = letters[0];
  x[1] = letters[1];
  x[2] = '.';
  x[3] = letters[2];
  x[4] = letters[3];
  x[5] = letters[4];
}

constexpr long kUniqueNames = 26L * 26 * 26 * 26 * 26;

bool ends_in_template(const char* tmpl) {
  size_t len = strlen(tmpl);
  return len >= 6 && strcmp(tmpl + len - 6, "XXXXXX") == 0;
}

// A file that was ended with 0x1A would hide whatever is appended after the mark.
void drop_final_end_mark(int fd, const struct stat& st) {
  if (st.st_size == 0) return;
  char last = 0;
  if (sys::pread(fd, &last, 1, st.st_size - 1) == 1 && last == kEndOfFile)
    (void)ftruncate(fd, st.st_size - 1);
}

// The name that a kept file is found by: a path from a drive's root names the same file
// whatever the current directories are, so it serves as it is.
std::string kept_file_key(const char* dos_path) {
  bool from_root = dos_path[0] && dos_path[1] == ':' && (dos_path[2] == '\\' || dos_path[2] == '/');
  return from_root ? std::string(dos_path) : absolute(dos_path);
}

// DOS has no names with an empty base name; on the host they would be hidden files.
bool names_a_file(const std::string& host) {
  size_t slash = host.find_last_of('/');
  std::string last = slash == std::string::npos ? host : host.substr(slash + 1);
  return !last.empty() && last[0] != '.';
}

}  // namespace

DosFile::DosFile(int fd, std::string host_path, bool writing)
    : fd_(fd), host_path_(std::move(host_path)), writing_(writing), buffer_(new char[kBufferSize]) {}

DosFile::~DosFile() {
  if (fd_ >= 0) sys::close(fd_);
  delete[] buffer_;
}

DosFile* DosFile::open(const char* dos_path, const char* mode, bool* existed) {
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
  forget_kept_file(host);  // what it kept must be in the file before it is read or emptied
  int fd = open_host(host, flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    sys::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  return new DosFile(fd, std::move(host), mode[0] != 'r');
}

DosFile* DosFile::create_unique(const char* dos_dir, char* tmpl) {
  if (!ends_in_template(tmpl)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string dir(dos_dir);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  char* x = tmpl + strlen(tmpl) - 6;
  for (long n = 0; n < kUniqueNames; ++n) {
    fill_unique_name(x, n);
    std::string path = dir + tmpl;
    if (exists(path.c_str())) continue;
    std::string host = to_host(path.c_str());
    int fd = open_host(host, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) return new DosFile(fd, std::move(host), true);
    if (errno != EEXIST) return nullptr;  // the name tried stays, for the message
  }                                       // EEXIST: made by another program since the look
  memcpy(x, "XXXXXX", 6);
  errno = EEXIST;
  return nullptr;
}

// The file is opened without creating it first, so that one system call tells whether it
// existed; a kept descriptor needs none. A file kept open was last written by this program,
// which writes no 0x1A, so only a file opened anew is looked at for an end mark.
DosFile* DosFile::open_for_appending(const char* dos_path, bool* existed) {
  std::string key = kept_file_key(dos_path);
  DosFile* kept = take_kept_file(key);
  std::string host;
  if (!kept) {
    host = to_host(dos_path);
    if (!names_a_file(host)) {
      errno = ENOENT;
      return nullptr;
    }
    kept = take_kept_file_at(host);
  }
  if (kept) {
    if (existed) *existed = true;
    kept->keep_key_ = std::move(key);
    return kept;
  }
  int fd = -1;
  bool was_there = false;
  while (fd < 0) {
    fd = open_host(host, O_RDWR | O_APPEND, 0);
    was_there = fd >= 0;
    if (fd >= 0 || errno != ENOENT) break;
    fd = open_host(host, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) break;  // EEXIST: made by another program meanwhile
  }
  if (fd < 0) return nullptr;
  if (was_there) {
    struct stat st;
    if (fstat(fd, &st) == 0) drop_final_end_mark(fd, st);
  }
  if (existed) *existed = was_there;
  auto* file = new DosFile(fd, std::move(host), true);
  file->keep_key_ = std::move(key);
  follow_file(file->keep_key_, file, !was_there);
  return file;
}

bool DosFile::fill() {
  begin_ = 0;
  end_ = 0;
  while (end_ == 0 && !eof_) end_ = read_block();
  return end_ > 0;
}

// Reads one block and converts it in place: CRs dropped, the text ended at a 0x1A.
size_t DosFile::read_block() {
  ssize_t n;
  do {
    n = sys::read(fd_, buffer_, kBufferSize);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {  // a read error is taken as the end of the file, and remembered
    if (n < 0) read_failed_ = true;
    eof_ = true;
    return 0;
  }
  size_t length = static_cast<size_t>(n);
  if (void* mark = memchr(buffer_, kEndOfFile, length)) {
    length = static_cast<size_t>(static_cast<char*>(mark) - buffer_);
    end_mark_at_ = taken_ + static_cast<long long>(length);
    eof_ = true;
  }
  taken_ += n;
  char* out = static_cast<char*>(memchr(buffer_, '\r', length));
  if (!out) return length;
  const char* in = out + 1;
  const char* stop = buffer_ + length;
  while (in < stop) {
    const char* cr = static_cast<const char*>(memchr(in, '\r', static_cast<size_t>(stop - in)));
    const char* piece_end = cr ? cr : stop;
    size_t piece = static_cast<size_t>(piece_end - in);
    memmove(out, in, piece);
    out += piece;
    in = piece_end + 1;
  }
  return static_cast<size_t>(out - buffer_);
}

int DosFile::read_piece(char* buffer, int size) {
  if (writing_ || size <= 1) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  size_t room = static_cast<size_t>(size - 1);
  size_t got = 0;
  while (got < room) {
    if (begin_ == end_ && !fill()) break;
    size_t avail = end_ - begin_;
    size_t want = room - got < avail ? room - got : avail;
    const char* from = buffer_ + begin_;
    const char* nl = static_cast<const char*>(memchr(from, '\n', want));
    size_t take = nl ? static_cast<size_t>(nl - from) + 1 : want;
    memcpy(buffer + got, from, take);
    got += take;
    begin_ += take;
    if (nl) break;
  }
  buffer[got] = 0;
  return static_cast<int>(got);
}

bool DosFile::at_end() {
  if (writing_) return true;
  return begin_ == end_ && !fill();
}

void DosFile::write(const char* data, size_t length) {
  while (length > 0) {
    const char* nl = static_cast<const char*>(memchr(data, '\n', length));
    size_t piece = nl ? static_cast<size_t>(nl - data) : length;
    while (piece > 0) {
      if (end_ == kBufferSize) make_room(1);
      size_t room = kBufferSize - end_;
      size_t take = piece < room ? piece : room;
      memcpy(buffer_ + end_, data, take);
      end_ += take;
      data += take;
      piece -= take;
      length -= take;
    }
    if (nl) {
      if (end_ + 2 > kBufferSize) make_room(2);
      buffer_[end_++] = '\r';
      buffer_[end_++] = '\n';
      ++data;
      --length;
    }
  }
}

void DosFile::write_text(const char* text) { write(text, strlen(text)); }

void DosFile::put_char(char c) { write(&c, 1); }

bool DosFile::flush_writes() { return write_out(end_); }

// A full buffer goes out up to its last line end; the line begun stays for the next block.
// Only a line longer than the buffer is written in pieces.
void DosFile::make_room(size_t bytes) {
  write_out(whole_lines(buffer_, end_));
  if (kBufferSize - end_ < bytes) write_out(end_);
}

// Writes the first `length` waiting bytes and keeps the rest waiting; after a failure nothing
// more is written.
bool DosFile::write_out(size_t length) {
  if (length > 0 && !write_failed_ && !write_fully(fd_, buffer_, length)) write_failed_ = true;
  size_t left = write_failed_ ? 0 : end_ - length;
  if (left > 0) memmove(buffer_, buffer_ + length, left);
  end_ = left;
  return !write_failed_;
}

bool DosFile::flush() { return writing_ ? flush_writes() : true; }

bool DosFile::get_stamp(Stamp& stamp) {
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  stamp = stamp_of(st.st_mtime);
  return true;
}

bool DosFile::set_stamp(const Stamp& stamp) {
  pending_stamp_ = stamp;
  stamp_pending_ = true;
  return writing_ ? flush_writes() && finish_stamp() : finish_stamp();
}

bool DosFile::finish_stamp() {
  if (!stamp_pending_) return true;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix_seconds_of(pending_stamp_));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return futimens(fd_, times) == 0;
}

bool DosFile::position(long long& taken, long long& size) const {
  struct stat st;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || fstat(fd_, &st) != 0) return false;
  taken = static_cast<long long>(at);
  size = static_cast<long long>(st.st_size);
  return true;
}

bool DosFile::close(DosFile* file) {
  if (!file) return true;
  bool keepable = !file->keep_key_.empty() && !file->write_failed_ && !file->stamp_pending_;
  if (keepable && keep_file(file->keep_key_, file)) return true;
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

bool remove_file(const char* dos_path) {
  std::string host = to_host(dos_path);
  forget_kept_file(host);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return sys::unlink(host.c_str()) == 0;
}

bool rename_file(const char* old_path, const char* new_path) {
  std::string from = to_host(old_path);
  std::string to = to_host(new_path);
  if (exists(new_path) && from != to) {  // DOS never renames over a file
    errno = EEXIST;
    return false;
  }
  forget_kept_file(from);
  return sys::rename(from.c_str(), to.c_str()) == 0;
}

bool exists(const char* dos_path) { return exists_on_host(dos_path); }

// One syncfs per file system rather than an fsync per file: a script that opens and closes
// an output per message writes to a great many files, and the program does not track them.
bool sync_file_systems(const char* dos_dir, const char* other_dos_dir) {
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

Stamp stamp_of(long long unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm;
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) year = 0;
  if (year > 127) year = 127;
  Stamp s;
  s.date = static_cast<uint16_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  s.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return s;
}

long long unix_seconds_of(const Stamp& stamp) {
  struct tm tm {};
  tm.tm_year = (stamp.date >> 9) + 80;
  tm.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  tm.tm_mday = stamp.date & 0x1F;
  tm.tm_hour = stamp.time >> 11;
  tm.tm_min = (stamp.time >> 5) & 0x3F;
  tm.tm_sec = (stamp.time & 0x1F) * 2;
  tm.tm_isdst = -1;
  return static_cast<long long>(mktime(&tm));
}

bool make_unique_name(char* tmpl) {
  if (!ends_in_template(tmpl)) return false;
  char* x = tmpl + strlen(tmpl) - 6;
  for (long n = 0; n < kUniqueNames; ++n) {
    fill_unique_name(x, n);
    if (!exists(tmpl)) return true;
  }
  memcpy(x, "XXXXXX", 6);
  return false;
}

}  // namespace dos
