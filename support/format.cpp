/*
 * Formats in two passes, the first to measure and the second to write; an empty result or a
 * formatting error gives an empty string.
 */
#include "support/format.h"

#include <cstdarg>
#include <cstdio>

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first pass uses up `args`, so the second needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}
