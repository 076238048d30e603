// Collects log text in a large memory buffer and writes it out in big pieces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace loggen {

class TextSink {
 public:
  // Text is written to `file` (left open) whenever the buffer holds a piece's worth.
  explicit TextSink(std::FILE* file);
  ~TextSink();
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  void text(std::string_view s) { buffer_.append(s); }
  void put(char c) { buffer_.push_back(c); }
  // Ends a line as the terminal program's capture did: CR LF.
  void end_line();
  void line(std::string_view s) {
    text(s);
    end_line();
  }
  // `value` in decimal, with at least `width` digits (zeros in front) or, with
  // `fill` a blank, right-aligned in `width` columns.
  void number(long value, int width = 0, char fill = '0');
  // Blanks up to `column` bytes since the start of the current line.
  void pad_to(std::size_t column);

  // Writes what is buffered; returns false when the file refused it.
  bool flush();
  // Bytes handed to the sink so far, written or still buffered.
  std::uint64_t size() const { return flushed_ + buffer_.size(); }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::string buffer_;
  std::size_t line_start_ = 0;
  std::uint64_t flushed_ = 0;
  bool failed_ = false;
};

}  // namespace loggen
