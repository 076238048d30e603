// Conversion between code page 932 and UTF-8 through glibc's iconv.
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// Returns the text unchanged when iconv has no such converter; otherwise bad input never stops it,
// since each pass resumes where iconv stopped.
std::string convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  // Half-width katakana grow from one byte to three in UTF-8, so ten of them need 30 of the 56
  // bytes reserved.
  out.resize(text.size() * 4 + 16);
  char* in_ptr = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) break;
    // A full buffer is grown for the "?" below too; resizing may move the storage, so the output
    // pointer is rebuilt from the count used.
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

bool is_ascii(std::string_view text) {
  // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and pass as
  // ASCII.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace platform
