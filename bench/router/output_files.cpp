// OutputFiles: a file keeps its descriptor and buffer until more than kMostOpen are open; the
// one used longest ago is then written out and closed.
#include "output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace router {
namespace {

constexpr char kCrLf[] = "\r\n";

// A write may take fewer bytes than asked: if 4096 of 65536 are taken, the loop goes on with the
// other 61440. An interrupted call is repeated.
bool write_fully(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Reads errno, so no other library call may come between the failure and this one.
void fail(const std::string& what) {
  std::fprintf(stderr, "snipex-router: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Splits what does not fit: with 65530 bytes used, 10 more go in as 6, a flush, then 4. A failed
// flush is remembered in failed_, so its result is not checked here.
void OutputFile::put(const char* bytes, size_t length) {
  while (length > 0) {
    if (used_ == kBufferSize) flush();
    size_t take = std::min(length, kBufferSize - used_);
    std::memcpy(buffer_ + used_, bytes, take);
    used_ += take;
    bytes += take;
    length -= take;
  }
}

void OutputFile::put_line(std::string_view line) {
  if (used_ + line.size() + 2 <= kBufferSize) {  // the usual case: one copy, no checks between
    std::memcpy(buffer_ + used_, line.data(), line.size());
    std::memcpy(buffer_ + used_ + line.size(), kCrLf, 2);
    used_ += line.size() + 2;
    return;
  }
  put(line.data(), line.size());
  put(kCrLf, 2);
}

// With the mark at 100, 300 bytes used and a line of 8, the 200 bytes from the mark move up by 10.
// The mark moves to 110, so a second inserted line lands after the first. A full buffer gives
// false, since flushing would write out the very lines this one must precede.
bool OutputFile::put_line_at_open(std::string_view line) {
  size_t length = line.size() + 2;
  if (!mark_in_buffer_ || used_ + length > kBufferSize) return false;
  char* at = buffer_ + open_mark_;
  std::memmove(at + length, at, used_ - open_mark_);
  std::memcpy(at, line.data(), line.size());
  std::memcpy(at + line.size(), kCrLf, 2);
  used_ += length;
  open_mark_ += length;
  return true;
}

// A failure sticks: later bytes are dropped and each later flush returns false. The mark is lost
// in any case, as the buffer starts again from 0.
bool OutputFile::flush() {
  if (used_ > 0 && !failed_ && !write_fully(fd_, buffer_, used_)) failed_ = true;
  used_ = 0;
  mark_in_buffer_ = false;
  return !failed_;
}

OutputFiles::OutputFiles(const std::string& dir, const std::string& rest_path) {
  dir_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) fail(dir);
  rest_.name_ = rest_path;
  rest_.fd_ = ::open(rest_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (rest_.fd_ < 0) fail(rest_path);
  // The rest borrows a buffer like the others but never enters open_, so it is neither counted nor
  // closed to make room.
  rest_.buffer_ = take_buffer();
}

OutputFiles::~OutputFiles() {
  close_all();
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

// A name opened before in this run names a file that exists; a new name is made with O_EXCL,
// which also tells whether it was there already.
OutputFile& OutputFiles::open(std::string_view name, bool& created, size_t room) {
  // References into an unordered_map survive a rehash, so the pointers in open_ stay good as names
  // are added.
  auto [it, first_time] = files_.try_emplace(std::string(name));
  OutputFile& file = it->second;
  created = false;
  if (file.fd_ < 0) {
    make_room_for_one_more();
    file.name_ = it->first;
    if (first_time) {
      // Opened for reading too, because update_index reads the index back through this descriptor.
      file.fd_ = ::openat(dir_fd_, file.name_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      created = file.fd_ >= 0;
    }
    // Reached when the name exists already, or when this run opened it before and has closed it
    // since.
    if (file.fd_ < 0) file.fd_ = ::openat(dir_fd_, file.name_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (file.fd_ < 0) fail(file.name_);
    file.buffer_ = take_buffer();
    open_.push_back(&file);
  }
  // The flush has to come before the mark is set, as it clears the mark.
  if (OutputFile::kBufferSize - file.used_ < room) file.flush();
  file.open_mark_ = file.used_;
  file.mark_in_buffer_ = true;
  // Only an open counts as use; lines put later do not renew it.
  file.last_used_ = ++clock_;
  return file;
}

// The entry stays in files_, so opening the name again appends and reports created as false.
void OutputFiles::close(OutputFile& file) {
  if (file.fd_ < 0) return;
  close_fd(file);
  std::erase(open_, &file);
}

int OutputFiles::written_out(OutputFile& file) {
  if (!file.flush()) fail(file.name_);
  return file.fd_;
}

// The buffer must have been written out first, or its bytes would end up in the new file. Buffer
// and place in open_ stay as they are.
void OutputFiles::replace_descriptor(OutputFile& file, int fd) {
  if (::close(file.fd_) != 0) failed_ = true;
  file.fd_ = fd;
}

// Each close takes its file off open_, which ends the loop. A second call finds nothing open and
// returns the same result.
bool OutputFiles::close_all() {
  while (!open_.empty()) close(*open_.back());
  if (rest_.fd_ >= 0) close_fd(rest_);
  return !failed_;
}

// close() can report a write error that came late, so its result counts as well.
void OutputFiles::close_fd(OutputFile& file) {
  if (!file.flush()) failed_ = true;
  if (::close(file.fd_) != 0) failed_ = true;
  file.fd_ = -1;
  free_buffers_.push_back(file.buffer_);
  file.buffer_ = nullptr;
}

void OutputFiles::make_room_for_one_more() {
  if (open_.size() < kMostOpen) return;
  auto oldest = std::min_element(open_.begin(), open_.end(), [](const OutputFile* a, const OutputFile* b) {
    return a->last_used_ < b->last_used_;
  });
  close(**oldest);
}

// Buffers are reused and never freed before the end: at most 65, one for the rest and 64 for open
// files.
char* OutputFiles::take_buffer() {
  if (free_buffers_.empty()) {
    buffers_.emplace_back(new char[OutputFile::kBufferSize]);
    return buffers_.back().get();
  }
  char* buffer = free_buffers_.back();
  free_buffers_.pop_back();
  return buffer;
}

}  // namespace router
