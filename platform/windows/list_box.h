// The list box messages, as calls on a list box control (GetDlgItem of its dialog).
//
// Changes made by these calls do not notify the dialog; only the user's do (LBN_SELCHANGE,
// LBN_DBLCLK, for list boxes with LBS_NOTIFY).
#pragma once

#include <cstddef>
#include <string>

#include "platform/windows/win_types.h"

namespace win {

/// Adds `text` at the end, or in its sorted place for LBS_SORT; gives its index or LB_ERR.
int ListBox_AddString(HWND list, const char* text);
/// The same for an entry shown as `shown` (UTF-8, a host name) while its text stays `text`:
/// shortened with an ellipsis in the middle where the list is too narrow, whole in a tooltip.
int ListBox_AddStringShownAs(HWND list, const char* text, const std::string& shown);
void ListBox_ResetContent(HWND list);
int ListBox_GetCount(HWND list);
int ListBox_GetSelCount(HWND list);
/// Positive when entry `index` is selected, 0 when not, LB_ERR for no such entry.
int ListBox_GetSel(HWND list, int index);
/// Selects or deselects entry `index`, or every entry for index -1 (lists with
/// LBS_MULTIPLESEL only). Gives 0 or LB_ERR.
int ListBox_SetSel(HWND list, bool select, int index);
/// The selected entry of a single-selection list (the focused one of a multiple one), or LB_ERR.
int ListBox_GetCurSel(HWND list);
/// Selects only entry `index` (-1: none); gives `index` or LB_ERR.
int ListBox_SetCurSel(HWND list, int index);
int ListBox_GetTextLen(HWND list, int index);
/// Copies entry `index` into `buffer`; gives its length or LB_ERR.
int ListBox_GetText(HWND list, int index, char* buffer, int size);
template <size_t N>
int ListBox_GetText(HWND list, int index, char (&buffer)[N]) {
  return ListBox_GetText(list, index, buffer, static_cast<int>(N));
}

}  // namespace win
