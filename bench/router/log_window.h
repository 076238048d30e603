// LogWindow: the log read a mebibyte at a time, its lines handed out as views into the block
// read, with a few lines ahead of the current one for the blocks that look ahead.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace router {

class LogWindow {
 public:
  static constexpr size_t kReadSize = size_t{1} << 20;
  // More than any block of the routed scripts looks ahead (4) plus the lines its commands
  // pass on (3), so that a step never needs to read.
  static constexpr int kAhead = 8;

  explicit LogWindow(int fd);

  /// Reads until kAhead lines are held ahead of the current one or the log has ended. Views
  /// handed out before stay valid only until the next call. False when a read failed.
  bool fill();
  /// Whether the line `n` places ahead of the current one (0: the current line) exists.
  bool has(int n) const { return n < count_; }
  /// That line without its CR LF; empty past the end of the log.
  std::string_view line(int n) const {
    if (n >= count_) return {};
    const Line& l = at(n);
    return {buffer_.get() + l.offset, l.length};
  }
  /// Whether that line would be matched by the engine: one that ends in a newline and fits
  /// in the engine's 255-byte read (254 bytes and the newline).
  bool complete(int n) const { return n < count_ && at(n).terminated && at(n).length <= kLongestMatched; }
  /// Makes the next line current.
  void advance();
  bool done() const { return count_ == 0; }

 private:
  static constexpr int kRing = 16;  // a power of two above kAhead + 1
  static constexpr size_t kLongestMatched = 254;
  struct Line {
    size_t offset;
    size_t length;
    bool terminated;
  };

  const Line& at(int n) const { return lines_[(first_ + n) & (kRing - 1)]; }
  void push(size_t offset, size_t length, bool terminated);
  bool split_next();
  bool read_more();
  void keep_from_current();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t end_ = 0;   // bytes in buffer_
  size_t scan_ = 0;  // the first byte not yet split into lines
  bool eof_ = false;
  Line lines_[kRing] = {};
  int first_ = 0;  // ring index of the current line
  int count_ = 0;  // lines held, the current one included
};

}  // namespace router
