// The directory listing of a dialog: DlgDirList fills a list box with a directory's files,
// subdirectories and drives and changes the current drive and directory; DlgDirSelect reads
// the chosen entry back as a path text.
#pragma once

#include <cstddef>

#include "platform/windows/win_types.h"

namespace win {

/// Lists `path_spec` (a pattern, possibly with a drive and a directory) into list box `list_id`
/// of `dialog`:
/// - the drive and directory of `path_spec` become the current drive and directory (a name
///   without wildcards that is an existing directory counts as the directory, with "*.*");
/// - `path_spec` is left holding only its pattern ("*.*" when it had none);
/// - the list shows, by `type`: the matching files unless DDL_EXCLUSIVE; with DDL_DIRECTORY
///   every subdirectory as "[NAME]" (whatever the pattern) and the parent as "[..]" below the
///   root; with DDL_DRIVES every drive as "[-c-]";
/// - static control `static_id` (when not 0) shows the current directory, as "C:\LOGS".
/// Gives 0 and changes nothing when the drive or directory does not exist. `list_id` 0 only
/// changes the directory.
int DlgDirList(HWND dialog, char* path_spec, int size, int list_id, int static_id, unsigned type);
template <size_t N>
int DlgDirList(HWND dialog, char (&path_spec)[N], int list_id, int static_id, unsigned type) {
  return DlgDirList(dialog, path_spec, static_cast<int>(N), list_id, static_id, type);
}

/// The selected entry of list box `list_id` as a path text: "NAME\" for a directory, "..\"
/// for the parent, "c:" for a drive, the name itself for a file. Gives true for a directory or
/// a drive; false for a file or when nothing is selected (then `buffer` is empty).
bool DlgDirSelect(HWND dialog, char* buffer, int size, int list_id);
template <size_t N>
bool DlgDirSelect(HWND dialog, char (&buffer)[N], int list_id) {
  return DlgDirSelect(dialog, buffer, static_cast<int>(N), list_id);
}

}  // namespace win
