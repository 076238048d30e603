// WinExec: starts a host program from a command line, without waiting for it.
#pragma once

#include "platform/windows/win_types.h"

namespace win {

/// Splits `command_line` (code page 932) at spaces, a pair of double quotes keeping spaces
/// in one word, and starts the program named by the first word (looked up in PATH when it
/// has no slash) with the others as its arguments, in its own process group. Words that are
/// DOS paths (a drive letter and a colon, or a backslash) are handed over as host paths; the
/// others are converted to UTF-8. No shell takes part.
///
/// Gives 33 when the program was started, 0 when memory ran out, 2 when the program was not
/// found, 3 when its folder was not found, 5 when it may not be run, 11 when it is not a
/// program. `show_command` is accepted as the program's caller gives it.
unsigned WinExec(const char* command_line, int show_command);

}  // namespace win
