// Text helpers that walk double-byte characters as units where it matters.
#include "support/text.h"

#include <cstring>

int has_wildcard(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

// A capital in `prefix` also matches its small letter in `text`, but a small letter matches only
// itself. Double-byte characters must agree in both bytes. An empty prefix matches, and a text
// that ends early fails at its zero byte.
int match_prefix(const char* prefix, const char* text) {
  while (*prefix) {
    char a = *prefix;
    char b = *text;
    if (is_lead_byte(a)) {
      if (a != b || prefix[1] == 0 || prefix[1] != text[1]) return 0;
      prefix += 2;
      text += 2;
    } else if (a == b || (is_capital(a) && b == to_lower(a))) {
      ++prefix;
      ++text;
    } else {
      return 0;
    }
  }
  return 1;
}

char* lower_case(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (is_lead_byte(*p)) {
      // A lead byte with nothing after it ends the walk, as the extra step below would pass the
      // zero byte.
      if (p[1] == 0) break;
      if (*p == 0x82 && p[1] >= 0x60 && p[1] <= 0x79) p[1] = static_cast<unsigned char>(p[1] + 0x21);
      ++p;
    } else if (is_capital(static_cast<char>(*p))) {
      *p = static_cast<unsigned char>(*p - 'A' + 'a');
    }
  }
  return text;
}

// Works in place, since `out` never gets ahead of `in`.
void remove_spaces(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != ' ') *out++ = *in;
  *out = 0;
}

bool copy_text(char* dest, int size, const char* src) {
  if (size <= 0) return false;
  int n = 0;
  while (src[n] && n < size - 1) {
    if (is_lead_byte(src[n]) && src[n + 1]) {
      // With size 80 and n at 78, a double-byte character would need bytes 78 and 79, but 79 is
      // for the zero byte.
      if (n + 2 > size - 1) break;
      dest[n] = src[n];
      dest[n + 1] = src[n + 1];
      n += 2;
    } else {
      dest[n] = src[n];
      ++n;
    }
  }
  dest[n] = 0;
  return src[n] == 0;
}
