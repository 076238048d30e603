// The window calls of Windows' USER and KERNEL that the program makes: texts, focus, enabling,
// buttons, timers, the Windows directory and string comparison.
//
// Texts are code page 932; they are converted only where Qt shows them. A buffer given with
// its size is never written past: a text that does not fit is cut before a whole character.
#pragma once

#include <cstddef>

#include "platform/windows/win_types.h"

namespace win {

void SetWindowText(HWND window, const char* text);
/// Copies the text into `buffer` and gives its length in bytes.
int GetWindowText(HWND window, char* buffer, int size);
int GetWindowTextLength(HWND window);

/// Control `id` of a dialog, or none.
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
template <size_t N>
int GetDlgItemText(HWND dialog, int id, char (&buffer)[N]) {
  return GetDlgItemText(dialog, id, buffer, static_cast<int>(N));
}

/// Gives the window that had the focus before.
HWND SetFocus(HWND window);
HWND GetFocus();

/// A disabled window takes no input; the windows it owns (its dialogs) stay as they are, and
/// its timers go on. Gives true when the window was disabled before.
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
void ShowWindow(HWND window, int show_command);

void CheckDlgButton(HWND dialog, int id, unsigned check);
unsigned IsDlgButtonChecked(HWND dialog, int id);
/// Checks `check` and clears the other buttons from `first` to `last`.
void CheckRadioButton(HWND dialog, int first, int last, int check);

/// Starts or restarts timer `id` of a dialog; its messages go to the dialog's response table
/// every `elapse` milliseconds until KillTimer. Gives `id`, or 0 when no timer is left.
unsigned SetTimer(HWND window, unsigned id, unsigned elapse);
bool KillTimer(HWND window, unsigned id);
/// How many timers may run at once in the program (16 unless changed, for tests of the
/// "no timer left" path).
void set_timer_capacity(int timers);

/// "C:\WINDOWS"; gives its length, or the size needed when `size` is too small (then nothing
/// is written).
int GetWindowsDirectory(char* buffer, int size);
template <size_t N>
int GetWindowsDirectory(char (&buffer)[N]) {
  return GetWindowsDirectory(buffer, static_cast<int>(N));
}

/// Byte order of the two texts as unsigned bytes: negative, 0 or positive. In code page 932
/// this is the order of the character codes (a double-byte character sorts by its lead byte,
/// then its second byte), and for names of capitals and digits it is plain name order.
int lstrcmp(const char* a, const char* b);
/// As lstrcmp, with the ASCII letters compared without regard to case; the second byte of a
/// double-byte character is never folded.
int lstrcmpi(const char* a, const char* b);

}  // namespace win
