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

}  // namespace platform
