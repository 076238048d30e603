// Byte-level text tests and edits for code page 932 text.
#pragma once

/// 1 for the lead bytes of double-byte characters: 0x81 to 0x9F and 0xE0 to 0xFC.
inline int is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
inline int is_lead_byte(char byte) { return is_lead_byte(static_cast<unsigned char>(byte)); }
/// True for the bytes that can follow a lead byte in a double-byte character: 0x40 to 0x7E
/// and 0x80 to 0xFC. A lead byte before any other byte (the zero byte, a "/", a control byte)
/// begins no character.
inline bool is_trail_byte(char byte) {
  unsigned char b = static_cast<unsigned char>(byte);
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_letter(char c) { return is_capital(c) || (c >= 'a' && c <= 'z'); }
inline char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char to_lower(char c) { return is_capital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

/// 1 when `name` contains "*" or "?".
int has_wildcard(const char* name);
/// 1 when `text` begins with `prefix`; a capital of the prefix matches either case, every
/// other byte and every double-byte character only itself.
int match_prefix(const char* prefix, const char* text);
/// Lower-cases ASCII capitals and full-width capitals in place; returns `text`.
char* lower_case(char* text);
/// Removes every space byte in place.
void remove_spaces(char* text);
/// Copies at most size-1 bytes of `src` and terminates; never leaves half a double-byte
/// character at the end. Returns false when `src` did not fit whole.
bool copy_text(char* dest, int size, const char* src);
