// Scan: one pattern line's walk along a log line, one element of the pattern language at a
// time, for the elements that the routed scripts use. Each element moves on or fails; once
// one has failed, every later one fails too.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace router {

class Scan {
 public:
  /// A line that the engine would not match (see LogWindow::complete) fails at once.
  Scan(std::string_view line, bool complete) : s_(line), ok_(complete) {}

  explicit operator bool() const { return ok_; }

  /// Bytes that must stand there exactly: double-byte text, quoted text, lower-case letters.
  Scan& text(std::string_view t) {
    ok_ = ok_ && s_.size() - i_ >= t.size() && std::memcmp(s_.data() + i_, t.data(), t.size()) == 0;
    if (ok_) i_ += t.size();
    return *this;
  }
  /// An ASCII pattern text, whose capitals also match the small letters.
  Scan& letters(std::string_view t) {
    if (!ok_ || s_.size() - i_ < t.size()) return failed();
    for (size_t k = 0; k < t.size(); ++k) {
      char p = t[k], c = s_[i_ + k];
      if (c != p && !(p >= 'A' && p <= 'Z' && c == p + ('a' - 'A'))) return failed();
    }
    i_ += t.size();
    return *this;
  }
  /// `%`: blanks and full-width blanks, also none.
  Scan& blanks() {
    for (;;) {
      if (i_ < s_.size() && s_[i_] == ' ')
        ++i_;
      else if (s_.substr(i_, 2) == kWideBlank)
        i_ += 2;
      else
        return *this;
    }
  }
  /// `#`: blanks, then at least one digit and all that follow.
  Scan& number(std::string_view& capture) {
    size_t from = i_, k = i_;
    while (k < s_.size() && s_[k] == ' ') ++k;
    size_t digits = k;
    while (k < s_.size() && is_digit(s_[k])) ++k;
    if (!ok_ || k == digits) return failed();
    capture = s_.substr(from, k - from);
    i_ = k;
    return *this;
  }
  /// A run of `9`: that many digits.
  Scan& digits(size_t count, std::string_view& capture) {
    if (!ok_ || s_.size() - i_ < count) return failed();
    for (size_t k = 0; k < count; ++k)
      if (!is_digit(s_[i_ + k])) return failed();
    capture = s_.substr(i_, count);
    i_ += count;
    return *this;
  }
  /// `*` before a blank or the end of the pattern: at least one byte, up to a blank.
  Scan& word(std::string_view& capture) {
    size_t end = ok_ ? s_.find(' ', i_) : i_;
    if (end == std::string_view::npos) end = s_.size();
    if (end == i_) return failed();
    capture = s_.substr(i_, end - i_);
    i_ = end;
    return *this;
  }
  /// `*` and a newline: at least one byte, to the end of the line.
  Scan& rest(std::string_view& capture) {
    if (!ok_ || i_ == s_.size()) return failed();
    capture = s_.substr(i_);
    i_ = s_.size();
    return *this;
  }
  /// `*` before a word: the bytes up to the first occurrence of the word, at least one.
  Scan& up_to(std::string_view word) {
    size_t at = ok_ ? s_.find(word, i_) : std::string_view::npos;
    if (at == std::string_view::npos || at == i_) return failed();
    i_ = at;
    return *this;
  }

 private:
  static constexpr std::string_view kWideBlank{"\x81\x40", 2};
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  Scan& failed() {
    ok_ = false;
    return *this;
  }

  std::string_view s_;
  size_t i_ = 0;
  bool ok_;
};

}  // namespace router
