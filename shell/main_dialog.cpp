// The main window's making: its window class with the program's icon, its response table,
// the settings read at its construction, and the about box.
#include "shell/main_dialog.h"

#include "engine/split_engine.h"
#include "platform/dialogs/message_box.h"
#include "platform/windows/application.h"
#include "platform/windows/controls.h"
#include "platform/windows/user.h"
#include "shell/batch_records.h"
#include "shell/resources.h"

namespace {

constexpr char kClassName[] = "snipex";
constexpr char kAboutCaption[] = "Snipexについて";
constexpr char kAboutText[] =
    "Snipex for Windows Ver1.2\n"
    "\n"
    "1993.5.25\n"
    "\n"
    "スクリプトに従ってログを分割します。";

}  // namespace

// settings_ refers to the engine's own settings, so a change made in the window is what the engine
// sees. Both members are references, and the engine must therefore outlive the window.
TMainDialog::TMainDialog(win::TWindowsObject* parent, win::ResourceId resource, SplitEngine& engine)
    : TDialog(parent, resource), engine_(engine), settings_(engine.settings) {
  using win::command;
  using win::menu;
  using win::notify;
  // Built once, at the first construction, and kept until the program ends. The entries are member
  // pointers that carry no object, so the same table serves any TMainDialog.
  static const win::Response<TMainDialog> responses[] = {
      {command(win::IDOK), &TMainDialog::run_selected},
      {command(kSelectAllButton), &TMainDialog::select_all},
      {command(kDeselectAllButton), &TMainDialog::deselect_all},
      {notify(kDirectoryList, win::LBN_DBLCLK), &TMainDialog::directory_notify},
      {notify(kFileList, win::LBN_SELCHANGE), &TMainDialog::file_list_notify},
      {notify(kPatternEdit, win::EN_KILLFOCUS), &TMainDialog::pattern_notify},
      {command(kSortByDateRadio), &TMainDialog::sort_by_date},
      {command(kSortByNameRadio), &TMainDialog::sort_by_name},
      {menu(kAboutCommand), &TMainDialog::show_about},
      {menu(kBrowserCommand), &TMainDialog::launch_browser},
      {menu(kEditorCommand), &TMainDialog::launch_editor},
      {menu(kEditScriptCommand), &TMainDialog::edit_script},
      {menu(kSettingsCommand), &TMainDialog::edit_settings},
      {menu(kUndoCommand), &TMainDialog::undo_last_run},
      {win::timer(), &TMainDialog::timer_tick},
  };
  EnableKBHandler();
  SetResponseTable(responses);
  // Not a data control (the window has no transfer buffer): it keeps the pattern within the
  // 79 bytes that the program's paths hold.
  new win::TEdit(this, kPatternEdit, kPathSize);
  // Must come before SetupWindow, which takes the sort button and the first listing from these
  // settings.
  settings_.read_settings();
}

// Clears the two global pointers so that neither is left pointing at a destroyed window. Each is
// reset only if it still names this one; another window registered since then stays registered.
TMainDialog::~TMainDialog() {
  if (session_watcher == this) session_watcher = nullptr;
  if (platform::main_window == static_cast<win::TWindowsObject*>(this)) platform::main_window = nullptr;
}

const char* TMainDialog::GetClassName() { return kClassName; }

// The base class fills in the record first; only the icon is then replaced. Without an application
// object, the icon is loaded from kThisInstance.
void TMainDialog::GetWindowClass(win::WNDCLASS& record) {
  TDialog::GetWindowClass(record);
  win::TApplication* app = GetApplication();
  record.hIcon = win::LoadIcon(app ? app->hInstance : win::kThisInstance, kIconName);
}

// Looks the control up through HWindow at each call, so it is of use only once the window exists,
// as in SetupWindow after the base class's part.
win::HWND TMainDialog::item(int id) const { return win::GetDlgItem(HWindow, id); }

void TMainDialog::show_about(win::TMessage&) {
  platform::MessageBox(platform::main_window, kAboutText, kAboutCaption, platform::MB_OK);
}
