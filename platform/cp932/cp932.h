// Conversion between the program's code page 932 text and the UTF-8 of people and host names.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Bytes that do not convert are replaced by "?" so that a message is always shown.
std::string cp932_to_utf8(std::string_view text);
/// Empty optional-like result is avoided: characters without a CP932 form become "?".
std::string utf8_to_cp932(std::string_view text);
/// True when every byte is below 0x80, so no conversion can change the text.
bool is_ascii(std::string_view text);

/// The code page 932 form of a UTF-8 text into `out`; false when the text is not UTF-8 or holds
/// a character that code page 932 lacks, with `failed_at` the offset of the first such byte.
bool utf8_to_cp932_exact(std::string_view text, std::string& out, size_t& failed_at);
/// True for text that is UTF-8 throughout.
bool is_utf8(std::string_view text);
/// The length of the UTF-8 character that begins at `text[at]`, 1 for a byte that begins none.
size_t utf8_length_at(std::string_view text, size_t at);

}  // namespace platform
