// The walks over code page 932 text that more than one layer needs.
#include "platform/cp932/cp932_text.h"

namespace cp932 {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (char_size(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (to_upper(a[i]) != to_upper(b[i])) {
      return false;
    }
  }
  return true;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}

size_t name_start(std::string_view path, bool after_colon) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += char_size(path, i))
    if (char_size(path, i) == 1 && (path[i] == '\\' || (after_colon && path[i] == ':'))) start = i + 1;
  return start;
}

uint64_t read_digits(const char*& cursor, uint64_t limit, Overflow overflow) {
  uint64_t value = 0;
  for (; is_digit(*cursor); ++cursor) {
    uint64_t next = value * 10 + static_cast<uint64_t>(*cursor - '0');
    value = overflow == Overflow::kWraps ? next % limit : (next > limit ? limit : next);
  }
  return value;
}

int64_t read_signed(const char*& cursor, uint64_t limit, Overflow overflow, bool* digits) {
  bool negative = *cursor == '-';
  if (*cursor == '-' || *cursor == '+') ++cursor;
  if (digits) *digits = is_digit(*cursor);
  int64_t value = static_cast<int64_t>(read_digits(cursor, limit, overflow));
  return negative ? -value : value;
}

}  // namespace cp932
