// The log file selector of the main window: listing a directory by pattern, the fallback for a
// missing one, the count text and the collection of the selected names.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "platform/dos/dos_names.h"
#include "platform/windows/dir_list.h"
#include "platform/windows/list_box.h"
#include "platform/windows/user.h"
#include "shell/file_list.h"
#include "shell/main_dialog.h"
#include "shell/path_text.h"
#include "shell/resources.h"
#include "support/format.h"
#include "support/text.h"

namespace {

constexpr char kCountFormat[] = "ファイル選択 %d ／ %d";
constexpr char kAllFiles[] = "*.*";
constexpr char kParentDir[] = "..\\";
constexpr unsigned kDirListing = win::DDL_EXCLUSIVE | win::DDL_DRIVES | win::DDL_DIRECTORY;
// A run and the tools name a log as its directory, a backslash and its 8.3 name within the
// program's 79-byte paths, and so do the rest file and the backup beside it.
constexpr int kMaxListDir = (kPathSize - 1) - 1 - (kNameSize - 1);
constexpr char kPatternCaption[] = "パターン／パス指定";
constexpr char kListDirTooLong[] =
    "ディレクトリのパスが長すぎます。\nログと一時ファイル・.BAK(8.3)の名前が入るよう、%dバイト以内にしてください。\n"
    "一つ上のディレクトリを表示します。";

// Where `mark` stands in `text`, its first or its last place, stepping over double-byte
// characters as units; none when it is not there.
const char* find_mark(const char* text, char mark, bool last) {
  const char* found = nullptr;
  for (const char* p = text; *p; ++p) {
    if (*p == mark) {
      found = p;
      if (!last) return found;
    } else if (is_lead_byte(*p) && p[1]) {
      ++p;
    }
  }
  return found;
}

void drop_through(char* text, char mark, bool last) {
  const char* found = find_mark(text, mark, last);
  if (found) std::memmove(text, found + 1, std::strlen(found + 1) + 1);
}

}  // namespace

void TMainDialog::SetupWindow() {
  TDialog::SetupWindow();
  win::CheckRadioButton(HWindow, kSortByDateRadio, kSortByNameRadio,
                        settings_.Sort == 0 ? kSortByDateRadio : kSortByNameRadio);
  win::SetFocus(item(kPatternEdit));
  refresh(settings_.LogPath);
  check_settings_read();
}

void TMainDialog::refresh(const char* path_spec) {
  copy_text(pattern, sizeof pattern, path_spec);
  if (!win::DlgDirList(HWindow, pattern, kDirectoryList, kDirText, kDirListing)) list_fallback();
  bool went_up = leave_long_directory();
  win::GetDlgItemText(HWindow, kDirText, list_dir);
  win::HWND files = item(kFileList);
  win::ListBox_ResetContent(files);
  for (const ListedFile& file : list_files(list_dir, pattern, settings_.Sort)) {
    if (file.long_name.empty())
      win::ListBox_AddString(files, file.name.c_str());
    else
      win::ListBox_AddStringShownAs(files, file.name.c_str(), file.long_name);
  }
  win::SetDlgItemText(HWindow, kPatternEdit, pattern);
  update_count();
  char dir[kPathSize];
  copy_list_dir(dir);
  settings_.set_log_path(dir, pattern);
  if (went_up)
    platform::MessageBox(platform::main_window, format_text(kListDirTooLong, kMaxListDir).c_str(), kPatternCaption,
                         platform::MB_OK);
}

// The engine and the settings join a name to a directory with a backslash unless the
// directory's last byte is one, and that byte can be the second of a double-byte character:
// such a directory is handed on with a backslash of its own, so that names do not run on
// from it.
void TMainDialog::copy_list_dir(char* dest) const {
  copy_text(dest, kPathSize, list_dir);
  size_t length = std::strlen(dest);
  bool byte_looks_closed = length > 0 && dest[length - 1] == '\\';
  if (byte_looks_closed && !ends_in_backslash(dest) && length + 1 < kPathSize) std::strcat(dest, "\\");
}

// A drive or directory that does not exist: the current directory of the Windows directory's
// drive, with the pattern's file part, or every file.
void TMainDialog::list_fallback() {
  char windows[kPathSize] = {};
  win::GetWindowsDirectory(windows);
  dos::set_current_drive(to_upper(windows[0]));
  drop_through(pattern, '\\', true);
  drop_through(pattern, ':', false);
  if (!has_wildcard(pattern)) copy_text(pattern, sizeof pattern, kAllFiles);
  win::DlgDirList(HWindow, pattern, kDirectoryList, kDirText, kDirListing);
}

// A directory too deep for the program's paths is not stayed in: its parent is listed, and
// true tells that it was.
bool TMainDialog::leave_long_directory() {
  bool went_up = false;
  while (win::GetWindowTextLength(item(kDirText)) > kMaxListDir) {
    std::string up = std::string(kParentDir) + pattern;
    std::vector<char> spec(up.begin(), up.end());
    spec.push_back('\0');
    if (!win::DlgDirList(HWindow, spec.data(), static_cast<int>(spec.size()), kDirectoryList, kDirText, kDirListing))
      return went_up;
    went_up = true;
  }
  return went_up;
}

void TMainDialog::update_count() {
  win::HWND files = item(kFileList);
  file_count = static_cast<int16_t>(win::ListBox_GetCount(files));
  selected_count = static_cast<int16_t>(win::ListBox_GetSelCount(files));
  win::SetDlgItemText(HWindow, kCountText, format_text(kCountFormat, selected_count, file_count).c_str());
}

void TMainDialog::collect_selection() {
  win::HWND files = item(kFileList);
  queue_length = 0;
  for (int i = 0; i < file_count && queue_length < kQueueSize; ++i)
    if (win::ListBox_GetSel(files, i) > 0) win::ListBox_GetText(files, i, queue[queue_length++]);
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int i = 0; i + 1 < queue_length; ++i) {
      if (win::lstrcmp(queue[i], queue[i + 1]) <= 0) continue;
      std::swap(queue[i], queue[i + 1]);
      exchanged = true;
    }
  }
  queue_next = 0;
}

const char* TMainDialog::next_selected() { return queue_next < queue_length ? queue[queue_next++] : nullptr; }

int TMainDialog::pattern_changed() {
  char text[kPathSize] = {};
  win::GetDlgItemText(HWindow, kPatternEdit, text);
  lower_case(text);
  lower_case(pattern);
  return std::strcmp(text, pattern) != 0 ? 1 : 0;
}

void TMainDialog::refresh_from_edit() {
  char text[kPathSize] = {};
  win::GetDlgItemText(HWindow, kPatternEdit, text);
  refresh(text);
}

void TMainDialog::select_all(win::TMessage&) {
  win::ListBox_SetSel(item(kFileList), true, -1);
  update_count();
}

void TMainDialog::deselect_all(win::TMessage&) {
  win::ListBox_SetSel(item(kFileList), false, -1);
  update_count();
}

void TMainDialog::file_list_notify(win::TMessage&) { update_count(); }

// A directory gives "NAME\", the parent "..\", a drive "c:"; the pattern goes after it. A
// path that would not fit the program's 79 bytes is not listed rather than cut.
void TMainDialog::directory_notify(win::TMessage&) {
  char chosen[kPathSize] = {};
  win::DlgDirSelect(HWindow, chosen, kDirectoryList);
  std::string spec = std::string(chosen) + pattern;
  if (spec.size() >= kPathSize) return;
  refresh(spec.c_str());
}

void TMainDialog::pattern_notify(win::TMessage&) {
  if (pattern_changed()) refresh_from_edit();
}

void TMainDialog::sort_by_date(win::TMessage&) {
  settings_.set_sort(0);
  refresh(settings_.LogPath);
}

void TMainDialog::sort_by_name(win::TMessage&) {
  settings_.set_sort(1);
  refresh(settings_.LogPath);
}
