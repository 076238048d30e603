// Control characters of UTF-8 text written as escapes.
#include "platform/cp932/terminal_text.h"

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080 to U+009F are C2 80 to C2 9F in UTF-8

void append_escape(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

bool is_c1_control(std::string_view text, size_t i) {
  if (static_cast<unsigned char>(text[i]) != kC1Lead || i + 1 >= text.size()) return false;
  unsigned char next = static_cast<unsigned char>(text[i + 1]);
  return next >= 0x80 && next <= 0x9F;
}

}  // namespace

std::string escape_controls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == kDelete) {
      append_escape(out, c);
    } else if (is_c1_control(utf8, i)) {
      append_escape(out, c);
      append_escape(out, static_cast<unsigned char>(utf8[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace platform
