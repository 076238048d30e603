// The end of the desktop session under a running program: the session manager's SIGTERM, a
// terminal's SIGHUP or Ctrl-C, or the X server going away at logout. The program is told on
// its own thread, so that it can leave its files as an abort leaves them before it ends.
#pragma once

namespace win {

/// Told of the end with the signal's number, or 0 when the X connection was lost. For a
/// signal it is called from whichever message loop runs (the main one or a box's); for the
/// lost connection from the handlers of exit, which the desktop layer calls then, and no
/// window may be touched any more. A second signal while the first is dealt with takes the
/// run's scratch files away and ends the program by that signal at once.
using SessionEndHandler = void (*)(int signal_number);

/// Starts watching for the end; call once the desktop (QApplication) is up.
void watch_session_end(SessionEndHandler handler);

/// Boxes shown from now on are not shown: each is written on standard error and takes the
/// answer that declines it (OK, No or Cancel). For a program that is ending with nobody to ask.
void answer_boxes_unasked();

}  // namespace win
