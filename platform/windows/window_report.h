// A report of the program's windows for tests that drive it from outside with real input:
// with SNIPEX_WINDOW_REPORT naming a file, the file always holds the visible windows (dialogs,
// boxes, menus) with the place on the screen, state and text of each of their controls, so
// that a test knows where to click and whether the program answered.
#pragma once

namespace win {

/// Starts keeping the report when SNIPEX_WINDOW_REPORT is set; needs the desktop
/// (a QApplication). Without the variable nothing happens.
void start_window_report();

}  // namespace win
