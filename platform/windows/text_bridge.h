// Code page 932 text at the edge of Qt, and copies of it into fixed buffers.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "platform/cp932/cp932_text.h"

namespace win {

QString to_qt(std::string_view cp932);
std::string from_qt(const QString& text);

/// The longest start of `text` of at most `max_bytes` that does not end inside a double-byte
/// character.
size_t whole_prefix(std::string_view text, size_t max_bytes);

/// Copies at most size-1 bytes of `text`, never half a double-byte character, and terminates;
/// returns the bytes copied. Nothing is written when `size` is 0 or less.
int copy_out(char* buffer, int size, std::string_view text);

}  // namespace win
