// The settings dialog with its checks, and the programs started from the main window: the
// editor and the browser on a selected log, the editor on the script.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/split_engine.h"
#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "platform/windows/application.h"
#include "platform/windows/win_exec.h"
#include "shell/main_dialog.h"
#include "shell/path_text.h"
#include "shell/settings_dialog.h"
#include "support/format.h"
#include "support/text.h"
#include "platform/seam/host_files.h"

namespace {

constexpr char kOutDirCaption[] = "設定（出力先ディレクトリ）";
constexpr char kScriptCaption[] = "設定（スクリプト）";
constexpr char kBadPath[] = "存在しないかフルパスでない";
constexpr char kOutDirTooLong[] = "出力先ディレクトリのパスが長すぎます。\n出力ファイル名(8.3)が入るよう、%dバイト以内にしてください。";
constexpr char kScriptDirTooLong[] =
    "スクリプトのディレクトリのパスが長すぎます。\nLOADSCRのファイル名(8.3)が入るよう、%dバイト以内にしてください。";
// An output's DOS path is the folder, a backslash and an 8.3 name of up to 12 bytes, in the 79
// bytes a path may have; so is the path of a script that LOADSCR names beside the script.
constexpr int kLongestFolder = kPathSize - 1 - 1 - 12;
constexpr char kEditorCaption[] = "エディターの起動";
constexpr char kBrowserCaption[] = "ブラウザーの起動";
constexpr char kScriptEditCaption[] = "スクリプトの編集";
constexpr char kNoMemory[] = "メモリ不足";
constexpr char kFileNotFound[] = "ファイルが見つからない";
constexpr char kCannotStart[] = "起動不可能  戻り値：%d";
constexpr char kCommandLine[] = "%s %s";

constexpr unsigned kFirstSuccess = 32;
constexpr unsigned kOutOfMemory = 0;
constexpr unsigned kNotFound = 2;

// A colon directly followed by a backslash, double-byte characters stepped over as units
// (a backslash can be the second byte of one).
bool has_drive_root(const char* path) {
  for (const char* p = path; *p; ++p) {
    if (p[0] == ':' && p[1] == '\\') return true;
    if (is_lead_byte(*p) && p[1]) ++p;
  }
  return false;
}

bool names_kind(const char* path, PathKind kind) {
  host::FileState st = host::state_of(dos::to_host(path), host::Links::kFollowed);
  return st.exists && (kind == PathKind::kDirectory ? S_ISDIR(st.type) : st.regular);
}

bool is_blank(const char* text) {
  for (const char* p = text; *p; ++p)
    if (*p != ' ' && *p != '\t') return false;
  return true;
}

// An empty program setting would make the file itself the program to start: a log or a
// script that happens to be executable would run. Nothing is started instead.
unsigned start_tool(const char* program, const std::string& command_line) {
  if (is_blank(program)) return kNotFound;
  return win::WinExec(command_line.c_str(), win::SW_SHOWNORMAL);
}

// A directory that already takes all 79 bytes stays as it is: no file name fits after it anyway.
void add_backslash(char* dir, size_t size) {
  if (ends_in_backslash(dir)) return;
  if (std::strlen(dir) + 1 < size) std::strcat(dir, "\\");
}

}  // namespace

void TMainDialog::edit_settings(win::TMessage&) {
  settings_.load_transfer(settings_transfer);
  for (;;) {
    int result = GetApplication()->ExecDialog(new TSettingsDialog(this, &settings_transfer));
    if (result != platform::IDOK) break;
    if (!validate_path(settings_transfer.out_dir_text, PathKind::kDirectory, kOutDirCaption)) continue;
    if (!out_dir_leaves_room(settings_transfer.out_dir_text)) continue;
    if (!validate_path(settings_transfer.script_text, PathKind::kRegularFile, kScriptCaption)) continue;
    if (!script_dir_leaves_room(settings_transfer.script_text)) continue;
    add_backslash(settings_transfer.out_dir_text, sizeof settings_transfer.out_dir_text);
    settings_.store_transfer(settings_transfer);
    break;
  }
  engine_.scripts.invalidate();
}

namespace {

// A folder whose path leaves no room for the names that OPEN makes in it, or that LOADSCR
// names in it, would end every run that makes or names one with a fatal error: it is refused
// with the limit. `length` is the folder's, without its last backslash.
int folder_leaves_room(size_t length, const char* too_long, const char* caption) {
  if (length <= static_cast<size_t>(kLongestFolder)) return 1;
  platform::MessageBox(platform::main_window, format_text(too_long, kLongestFolder).c_str(), caption, platform::MB_OK);
  return 0;
}

}  // namespace

int TMainDialog::out_dir_leaves_room(const char* out_dir) {
  return folder_leaves_room(std::strlen(out_dir) - (ends_in_backslash(out_dir) ? 1 : 0), kOutDirTooLong, kOutDirCaption);
}

int TMainDialog::script_dir_leaves_room(const char* script) {
  size_t folder = cp932::name_start(script, false);
  return folder_leaves_room(folder > 0 ? folder - 1 : 0, kScriptDirTooLong, kScriptCaption);
}

// The settings file may name what the dialog would have refused: each is told at the start,
// and an output folder that is not there, or a folder that leaves no room, stops 実行
// (runs_with_settings) instead of ending the run with a fatal error at its first OPEN. A
// missing script is told by the script's loader at 実行, as after a change of the file.
void TMainDialog::check_settings_read() {
  if (validate_path(settings_.OutDir, PathKind::kDirectory, kOutDirCaption)) out_dir_leaves_room(settings_.OutDir);
  if (validate_path(settings_.Script, PathKind::kRegularFile, kScriptCaption)) script_dir_leaves_room(settings_.Script);
}

int TMainDialog::runs_with_settings() {
  return validate_path(settings_.OutDir, PathKind::kDirectory, kOutDirCaption) && out_dir_leaves_room(settings_.OutDir) &&
         script_dir_leaves_room(settings_.Script);
}

int TMainDialog::validate_path(const char* path, PathKind kind, const char* caption) {
  if (has_drive_root(path) && names_kind(path, kind)) return 1;
  platform::MessageBox(platform::main_window, kBadPath, caption, platform::MB_OK);
  return 0;
}

void TMainDialog::launch(const char* program, const char* caption) {
  std::string command_line = program;
  if (selected_count > 0) {
    char dir[kPathSize];
    copy_list_dir(dir);
    engine_.log.set_dir(dir);  // the list's directory always fits
    collect_selection();
    if (const char* name = next_selected())
      command_line = format_text(kCommandLine, program, engine_.log.full_path(name));
  }
  report_launch(start_tool(program, command_line), caption);
}

void TMainDialog::report_launch(unsigned result, const char* caption) {
  unsigned number = result & 0xFFFFu;
  if (number >= kFirstSuccess) return;
  std::string text = number == kOutOfMemory ? kNoMemory
                     : number == kNotFound  ? kFileNotFound
                                            : format_text(kCannotStart, static_cast<int>(number));
  platform::MessageBox(platform::main_window, text.c_str(), caption, platform::MB_OK);
}

void TMainDialog::launch_editor(win::TMessage&) { launch(settings_.Editor, kEditorCaption); }

void TMainDialog::launch_browser(win::TMessage&) { launch(settings_.Browser, kBrowserCaption); }

void TMainDialog::edit_script(win::TMessage&) {
  std::string command_line = format_text(kCommandLine, settings_.Editor, settings_.Script);
  report_launch(start_tool(settings_.Editor, command_line), kScriptEditCaption);
  // The editor is not waited for: the next log start reads the script again, saved or not.
  engine_.scripts.invalidate();
}
