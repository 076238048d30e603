// Conversion through the project's code page routines, and bounded copies.
#include "platform/windows/text_bridge.h"

#include <cstring>

#include "platform/cp932/cp932.h"

namespace win {

QString to_qt(std::string_view cp932) { return QString::fromStdString(platform::cp932_to_utf8(cp932)); }

std::string from_qt(const QString& text) { return platform::utf8_to_cp932(text.toStdString()); }

// Walks from the start, since a byte alone does not tell whether it is the second half of a
// character. With "A", a double-byte character and max_bytes 2, it stops at 1, as 1 + 2 exceeds 2.
size_t whole_prefix(std::string_view text, size_t max_bytes) {
  size_t end = 0;
  while (end < text.size()) {
    size_t step = cp932::char_size(text, end);
    if (end + step > max_bytes) break;
    end += step;
  }
  return end;
}

int copy_out(char* buffer, int size, std::string_view text) {
  if (!buffer || size <= 0) return 0;
  // One byte is kept for the terminator, so size 1 gives an empty string.
  size_t n = whole_prefix(text, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace win
