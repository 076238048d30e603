// Tests on path texts in code page 932 that must step over double-byte characters.
#pragma once

#include <cstring>

#include "support/text.h"

/// Whether the last character is a backslash. The last byte alone can be the second byte of
/// a double-byte character (表 is 0x95 0x5C): a directory ending in one does not end in a
/// backslash, and a name joined to it needs one.
inline bool ends_in_backslash(const char* text) {
  size_t length = std::strlen(text);
  return length > 0 && cp932::name_start(text, false) == length;
}
