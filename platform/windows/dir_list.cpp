// Directory listings through the DOS name space and the directory search.
#include "platform/windows/dir_list.h"

#include <string>

#include "platform/cp932/cp932.h"
#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "platform/windows/dos_search.h"
#include "platform/windows/list_box.h"
#include "platform/windows/text_bridge.h"
#include "platform/windows/user.h"

namespace win {
namespace {

constexpr char kAllFiles[] = "*.*";
constexpr char kParentEntry[] = "[..]";

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A text without a drive, the empty one included, belongs to the current drive; "c:\logs" gives
// 'C'.
char drive_of(const std::string& dir) {
  if (dir.size() >= 2 && dir[1] == ':') {
    return cp932::to_upper(dir[0]);
  }
  return dos::current_drive();
}

// Makes the directory of the listing current; false, with nothing changed, when it is missing.
bool enter(const std::string& dir) {
  char drive = drive_of(dir);
  if (dos::drive_root(drive).empty()) return false;
  std::string target = dir.empty() ? std::string(1, drive) + ":" : dir;
  // Both checks come before the changes and the drive is switched last, so a missing directory
  // leaves the current drive alone.
  if (!dos::is_directory(target.c_str()) || !dos::change_dir(target.c_str())) return false;
  return dos::set_current_drive(drive);
}

// A folder of a long name is entered by its alias and shown by its name.
void add_matches(HWND list, const std::string& pattern, unsigned attributes, bool directories) {
  dos::FileSearch search(directories);
  dos::FindEntry entry;
  for (bool found = search.first(pattern.c_str(), attributes, entry); found; found = search.next(entry)) {
    bool is_dir = (entry.attrib & dos::FA_DIREC) != 0;
    // The attributes of a search only admit more kinds, so a search for directories yields
    // ordinary files as well; without this test they would be listed in brackets as folders.
    if (is_dir != directories) continue;
    if (!directories)
      ListBox_AddString(list, entry.name);
    else if (entry.long_name.empty())
      ListBox_AddString(list, ("[" + std::string(entry.name) + "]").c_str());
    else
      ListBox_AddStringShownAs(list, ("[" + std::string(entry.name) + "]").c_str(), "[" + entry.long_name + "]");
  }
}

// The patterns carry no directory, so the searches run in the current one: enter() must have
// succeeded before.
void fill(HWND list, const std::string& pattern, unsigned type) {
  ListBox_ResetContent(list);
  if (!(type & DDL_EXCLUSIVE)) add_matches(list, pattern, dos::FA_NORMAL, false);
  if (type & DDL_DIRECTORY) {
    add_matches(list, kAllFiles, dos::FA_DIREC, true);
    if (dos::current_dir(dos::current_drive()) != "\\") ListBox_AddString(list, kParentEntry);
  }
  if (type & DDL_DRIVES) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (dos::drive_root(letter).empty()) continue;
      std::string entry = "[-" + std::string(1, static_cast<char>(letter - 'A' + 'a')) + "-]";
      ListBox_AddString(list, entry.c_str());
    }
  }
}

// The current directory as the host spells its folders, so that a path typed or remembered
// in lower case ("c:\\snipex\\logs", as LogPath keeps it) shows as the folders are named.
void take_host_case(char drive) {
  std::string dir = std::string(1, drive) + ":" + dos::current_dir(drive);
  std::string host = dos::to_host(dir.c_str());
  std::string root = dos::drive_root(drive);
  while (!root.empty() && root.back() == '/') root.pop_back();
  // Stops at the root of the drive, which has no folder to respell, and for a path outside it. The
  // slash must follow the root, or "/x/cd" would pass for a path below "/x/c".
  if (host.size() <= root.size() || host.compare(0, root.size(), root) != 0 || host[root.size()] != '/') return;
  std::string named = std::string(1, drive) + ":";
  // No second byte of a double-byte character is a slash in code page 932, so the bytes can be
  // exchanged one by one.
  for (char c : platform::utf8_to_cp932(host.substr(root.size()))) named += c == '/' ? '\\' : c;
  // A folder entered by its alias keeps it: its own name is no DOS name.
  if (cp932::equal_ignoring_case(named, dir)) dos::change_dir(named.c_str());
}

std::string current_directory() {
  char drive = dos::current_drive();
  return std::string(1, drive) + ":" + dos::current_dir(drive);
}

}  // namespace

int DlgDirList(HWND dialog, char* path_spec, int size, int list_id, int static_id, unsigned type) {
  if (!path_spec || size <= 0) return 0;
  dos::PathSplit split = dos::split_path(path_spec);
  if (split.name.empty()) {
    split.name = kAllFiles;
  } else if (!has_wildcard(split.name) && dos::is_directory((split.dir + split.name).c_str())) {
    // "C:\LOGS" was split into "C:\" and "LOGS"; the last part is joined on again, or it would be
    // taken for a pattern.
    split.dir += split.name;
    split.name = kAllFiles;
  }
  if (!enter(split.dir)) return 0;
  take_host_case(dos::current_drive());
  // Written only once the directory is entered, so a failure leaves the caller's text whole. The
  // list below is filled by the uncut pattern even when the buffer is too small for it.
  copy_out(path_spec, size, split.name);
  if (list_id != 0) fill(GetDlgItem(dialog, list_id), split.name, type);
  if (static_id != 0) SetDlgItemText(dialog, static_id, current_directory().c_str());
  return 1;
}

bool DlgDirSelect(HWND dialog, char* buffer, int size, int list_id) {
  HWND list = GetDlgItem(dialog, list_id);
  copy_out(buffer, size, "");
  int index = ListBox_GetCurSel(list);
  if (index == LB_ERR) return false;
  // One byte more than the text, for its terminator, which the resize below drops again so that
  // back() sees the last character.
  std::string entry(static_cast<size_t>(ListBox_GetTextLen(list, index)) + 1, '\0');
  ListBox_GetText(list, index, entry.data(), static_cast<int>(entry.size()));
  entry.resize(entry.size() - 1);
  bool bracketed = entry.size() >= 3 && entry.front() == '[' && entry.back() == ']';
  if (!bracketed) {
    copy_out(buffer, size, entry);
    return false;
  }
  std::string inner = entry.substr(1, entry.size() - 2);
  // "[-c-]" leaves "-c-" and comes back as "c:"; "[..]" leaves ".." and comes back as "..\", so a
  // pattern can be put directly behind either.
  bool drive = inner.size() == 3 && inner[0] == '-' && inner[2] == '-';
  copy_out(buffer, size, drive ? std::string(1, inner[1]) + ":" : inner + "\\");
  return true;
}

}  // namespace win
