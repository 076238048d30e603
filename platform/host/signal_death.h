// A program stopped by a signal ends by that signal once it has cleaned up, so that a shell or
// a session manager tells it from an exit.
#pragma once

namespace dos {

/// Ends the program by `signal_number` (its default action, unblocked); 128 + the number as
/// the exit status if the signal cannot end it.
[[noreturn]] void die_by_signal(int signal_number);

}  // namespace dos
