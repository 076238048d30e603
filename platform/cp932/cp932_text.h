// The bytes of code page 932 text, for every layer: double-byte characters, the case of ASCII
// letters, the file name at the end of a DOS path, and decimal numbers.
//
// A lead byte (0x81 to 0x9F, 0xE0 to 0xFC) and the byte after it are one character, whatever
// that byte is, unless it is the terminating zero; a lead byte that ends the text stands alone.
// The second byte can look like a letter or a backslash, so whatever walks text steps over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cp932 {

constexpr bool is_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
constexpr bool is_lead_byte(char byte) { return is_lead_byte(static_cast<unsigned char>(byte)); }

/// True for the bytes that can end a double-byte character: 0x40 to 0x7E and 0x80 to 0xFC. A
/// lead byte before any other byte (a "/", a ".", a control byte) begins no character of a name.
constexpr bool is_trail_byte(char byte) {
  unsigned char b = static_cast<unsigned char>(byte);
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

/// The bytes of the character that begins at `p` in zero-terminated text: 1 or 2.
constexpr int char_size(const char* p) { return is_lead_byte(*p) && p[1] ? 2 : 1; }
/// The bytes of the character that begins at `at` in `text`: 1 or 2.
constexpr size_t char_size(std::string_view text, size_t at) {
  return is_lead_byte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// Character classes are ASCII only: no byte of 0x80 or above is a digit or a letter.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_letter(char c) { return is_capital(c) || (c >= 'a' && c <= 'z'); }
constexpr char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return is_capital(c) ? static_cast<char>(c - 'A' + 'a') : c; }
/// The blanks that the C library's number conversions skip: space, tab, newline, vertical
/// tab, form feed and carriage return.
constexpr bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// True when `a` and `b` are the same but for the case of ASCII letters; a double-byte
/// character matches only itself.
bool equal_ignoring_case(std::string_view a, std::string_view b);
/// The same for UTF-8 text, where no byte of a character of several bytes is ASCII, so that
/// the letters can be folded byte by byte. (Taken as code page 932, a UTF-8 byte could pass for
/// a lead byte and hide the letter after it.)
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

/// Where the file name at the end of the DOS path `path` begins: after its last backslash
/// (with `after_colon`, after its last backslash or colon); 0 when it has none.
size_t name_start(std::string_view path, bool after_colon);

/// What a number with more digits than its range reads as.
enum class Overflow {
  kWraps,  // the value modulo the limit, as a fixed-width integer keeps its low digits
  kStays,  // the limit itself
};

/// The decimal digits at `cursor`, which moves past all of them; none read as 0. The value is
/// kept below `limit` (kWraps) or at most `limit` (kStays; `limit` below 2^60).
uint64_t read_digits(const char*& cursor, uint64_t limit, Overflow overflow);
/// An optional "-" or "+" and then read_digits, the sign applied. `digits`, when given, tells
/// whether a digit followed the sign.
int64_t read_signed(const char*& cursor, uint64_t limit, Overflow overflow, bool* digits = nullptr);

}  // namespace cp932
