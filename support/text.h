// Byte-level text tests and edits for code page 932 text. The byte tests themselves live in
// platform/cp932_text.h, for every layer; they are the program's own names here.
#pragma once

#include "platform/cp932/cp932_text.h"

using cp932::is_c_space;
using cp932::is_capital;
using cp932::is_digit;
using cp932::is_lead_byte;
using cp932::is_letter;
using cp932::is_trail_byte;
using cp932::to_lower;
using cp932::to_upper;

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
