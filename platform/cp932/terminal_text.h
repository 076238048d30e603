// Text for a terminal: control characters spelt out, so that a name taken from a log or a
// script cannot move the cursor, clear the screen or send the terminal commands.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// `utf8` with every control character (C0, DEL and the C1 range U+0080 to U+009F) written
/// as \xHH, one escape per byte; everything else as it is.
std::string escape_controls(std::string_view utf8);

}  // namespace platform
