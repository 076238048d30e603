// The way out for failures the program cannot continue from.
#pragma once

namespace support {

/// Thrown by fatal_error after its box; whoever runs the program catches it, ends its loop,
/// writes the settings back if they changed, and exits with `status`.
struct FatalError {
  int status = 1;
};

}  // namespace support

constexpr const char kFatalCaption[] = "重大エラー発生により異常終了";

/// Shows `message` in a box owned by the main window (none if there is none) and ends the
/// application with exit status 1: it does not return to its caller.
[[noreturn]] void fatal_error(const char* message);
