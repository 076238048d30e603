// Conversion between code page 932 and UTF-8 through glibc's iconv.
#include "platform/cp932/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

std::string convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  out.resize(text.size() * 4 + 16);
  char* in_ptr = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG || out_left == 0) {
      size_t used = out.size() - out_left;
      out.resize(out.size() * 2);
      out_ptr = out.data() + used;
      out_left = out.size() - used;
      if (errno == E2BIG) continue;
    }
    // An invalid or incomplete sequence: show a "?" for its first byte and go on.
    *out_ptr++ = '?';
    --out_left;
    ++in_ptr;
    --in_left;
  }
  out.resize(out.size() - out_left);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string cp932_to_utf8(std::string_view text) {
  return is_ascii(text) ? std::string(text) : convert(text, "UTF-8", "CP932");
}

std::string utf8_to_cp932(std::string_view text) {
  return is_ascii(text) ? std::string(text) : convert(text, "CP932", "UTF-8");
}

bool utf8_to_cp932_exact(std::string_view text, std::string& out, size_t& failed_at) {
  out.clear();
  failed_at = 0;
  if (is_ascii(text)) {
    out = text;
    return true;
  }
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.resize(text.size() + 1);  // never longer than its UTF-8 form
  char* in_ptr = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  bool whole = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  failed_at = text.size() - in_left;
  out.resize(out.size() - out_left);
  return whole && in_left == 0;
}

size_t utf8_length_at(std::string_view text, size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;  // 0x80 to 0xC1 and 0xF5 to 0xFF begin no character
  if (lead < 0x80)
    length = 1;
  else if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  if (length == 0 || at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

// Checked by hand rather than through iconv: the loader asks it of every line of a script.
bool is_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = utf8_length_at(text, i);
    if (length == 1 && lead >= 0x80) return false;
    if (length > 1) {
      unsigned char second = static_cast<unsigned char>(text[i + 1]);
      // Overlong forms, the surrogates, and code points beyond U+10FFFF are no UTF-8.
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return false;
    }
    i += length;
  }
  return true;
}

bool is_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace platform
