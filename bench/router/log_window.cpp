// LogWindow: lines are split off the block as they are needed; what is left of the block when
// it runs out is moved to the front of the buffer, from the current line on, and the next
// mebibyte is read after it.
#include "log_window.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace router {

LogWindow::LogWindow(int fd) : fd_(fd), buffer_(new char[2 * kReadSize]), capacity_(2 * kReadSize) {}

bool LogWindow::fill() {
  while (count_ <= kAhead) {
    if (split_next()) continue;
    if (eof_) {
      if (scan_ < end_) push(scan_, end_ - scan_, false);  // a last line without its newline
      scan_ = end_;
      return true;
    }
    if (!read_more()) return false;
  }
  return true;
}

void LogWindow::advance() {
  if (count_ == 0) return;
  first_ = (first_ + 1) & (kRing - 1);
  --count_;
}

void LogWindow::push(size_t offset, size_t length, bool terminated) {
  lines_[(first_ + count_) & (kRing - 1)] = {offset, length, terminated};
  ++count_;
}

// The CR of the CR LF is left out of the line: the engine drops it when it reads.
bool LogWindow::split_next() {
  const char* from = buffer_.get() + scan_;
  const void* nl = std::memchr(from, '\n', end_ - scan_);
  if (!nl) return false;
  size_t length = static_cast<size_t>(static_cast<const char*>(nl) - from);
  size_t text = length > 0 && from[length - 1] == '\r' ? length - 1 : length;
  push(scan_, text, true);
  scan_ += length + 1;
  return true;
}

bool LogWindow::read_more() {
  keep_from_current();
  if (capacity_ - end_ < kReadSize) {  // a line longer than the buffer: make room for it
    std::unique_ptr<char[]> bigger(new char[2 * capacity_]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  }
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.get() + end_, kReadSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  if (n == 0) eof_ = true;
  end_ += static_cast<size_t>(n);
  return true;
}

void LogWindow::keep_from_current() {
  size_t from = count_ > 0 ? at(0).offset : scan_;
  if (from == 0) return;
  std::memmove(buffer_.get(), buffer_.get() + from, end_ - from);
  for (int i = 0; i < count_; ++i) lines_[(first_ + i) & (kRing - 1)].offset -= from;
  end_ -= from;
  scan_ -= from;
}

}  // namespace router
