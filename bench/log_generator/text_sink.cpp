// TextSink: one buffer, flushed in pieces of a few megabytes.
#include "text_sink.h"

namespace loggen {

namespace {
// Big enough that a write costs next to nothing per byte, small enough to stay in cache.
constexpr std::size_t kPieceBytes = 4u << 20;
// Room for the longest session past the piece size, so the buffer never grows.
constexpr std::size_t kBufferBytes = kPieceBytes + (1u << 20);
}  // namespace

TextSink::TextSink(std::FILE* file) : file_(file) { buffer_.reserve(kBufferBytes); }

TextSink::~TextSink() { flush(); }

void TextSink::end_line() {
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kPieceBytes) flush();
  line_start_ = buffer_.size();
}

void TextSink::number(long value, int width, char fill) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  unsigned long rest = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  int used = n + (negative ? 1 : 0);
  if (fill != '0' && negative) put('-');
  for (int i = used; i < width; ++i) put(fill);
  if (fill == '0' && negative) put('-');
  while (n > 0) put(digits[--n]);
}

void TextSink::pad_to(std::size_t column) {
  std::size_t used = buffer_.size() - line_start_;
  if (used < column) buffer_.append(column - used, ' ');
}

bool TextSink::flush() {
  if (!buffer_.empty() && !failed_) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  line_start_ = 0;
  return !failed_;
}

}  // namespace loggen
