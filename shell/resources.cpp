// The resource script of the program, as tables: kinds, numbers, texts, positions and sizes in
// dialog units, and styles of every dialog and control, the menu and the icon.
#include "shell/resources.h"

#include "platform/windows/program_icon.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;
using win::MenuTemplate;

// Horizontal scrolling lets a path grow longer than the visible box.
constexpr unsigned kEditStyle = win::WS_BORDER | win::WS_TABSTOP | win::ES_AUTOHSCROLL;
// Numbers are set to the right and do without the scrolling style, so under Windows rules typing
// stops when the box is full.
constexpr unsigned kNumberEditStyle = win::WS_BORDER | win::WS_TABSTOP | win::ES_RIGHT;

// The order of the controls matters: it is the tab order, and a label's & letter moves the focus
// to the next control that can take it, so each label stands just before its field. The directory
// list sorts itself, but the file list has no LBS_SORT, which would override the order chosen with
// the date and name buttons. As the default button, IDOK lets Enter start the run. The lowest text
// ends at 144 + 10 = 154 of 157 units, which leaves little room for another line.
const DialogTemplate kMainDialog = {
    .caption = "Snipex",
    .x = 2,
    .y = 25,
    .cx = 208,
    .cy = 157,
    .style = win::WS_POPUP | win::WS_VISIBLE | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX,
    .menu = kMenuName,
    .class_name = "Snipex",
    .controls =
        {
            {ControlKind::kStatic, kNoNumber, "パターン／パス指定(&P):", 5, 3, 100, 10, 0},
            {ControlKind::kEdit, kPatternEdit, "", 5, 13, 135, 12, kEditStyle},
            {ControlKind::kStatic, kNoNumber, "パス:", 5, 29, 20, 10, 0},
            {ControlKind::kStatic, kDirText, "", 26, 28, 110, 10, win::SS_PATHELLIPSIS},
            {ControlKind::kStatic, kNoNumber, "ファイル(&F):", 5, 38, 65, 10, 0},
            {ControlKind::kListBox, kFileList, "", 5, 48, 66, 74,
             win::LBS_MULTIPLESEL | win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP},
            {ControlKind::kStatic, kNoNumber, "ディレクトリ(&D):", 79, 38, 65, 10, 0},
            {ControlKind::kListBox, kDirectoryList, "", 80, 48, 66, 74,
             win::LBS_NOTIFY | win::LBS_SORT | win::WS_VSCROLL | win::WS_BORDER},
            {ControlKind::kAutoRadioButton, kSortByDateRadio, "日付順", 156, 16, 35, 10, win::WS_TABSTOP},
            {ControlKind::kAutoRadioButton, kSortByNameRadio, "名前順", 156, 30, 35, 10, win::WS_TABSTOP},
            {ControlKind::kPushButton, kSelectAllButton, "全て選択(&A)", 152, 52, 50, 12, 0},
            {ControlKind::kPushButton, kDeselectAllButton, "全て解除(&E)", 152, 73, 50, 12, 0},
            {ControlKind::kDefPushButton, win::IDOK, "実行", 152, 108, 50, 12, 0},
            {ControlKind::kWhiteFrame, kNoNumber, "", 144, 15, 42, 30, win::WS_GROUP},
            {ControlKind::kStatic, kCountText, "", 5, 123, 159, 10, 0},
            {ControlKind::kStatic, kStatusText, "", 5, 134, 198, 10, win::SS_PATHELLIPSIS},
            {ControlKind::kStatic, kAccountText, "", 5, 144, 198, 10, 0},
        },
};

// The frame spans 6 to 90 across and holds both radio buttons and the button that ends the batch;
// the button that carries on stands outside it, from 101. That one is IDCANCEL, the number Windows
// also sends for Escape, so Escape means going on with the batch. Unlike the main and progress
// windows, this one has no WS_VISIBLE.
const DialogTemplate kAbortDialogTemplate = {
    .caption = "中断",
    .x = 31,
    .y = 86,
    .cx = 153,
    .cy = 59,
    .style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
    .controls =
        {
            {ControlKind::kAutoRadioButton, kImmediateRadio, "直ちに", 10, 7, 42, 10, win::WS_TABSTOP},
            {ControlKind::kAutoRadioButton, kAfterLogRadio, "現在のログ処理後", 10, 22, 78, 11, win::WS_TABSTOP},
            {ControlKind::kPushButton, win::IDOK, "終了", 31, 35, 30, 14, win::WS_TABSTOP},
            {ControlKind::kPushButton, win::IDCANCEL, "処理継続", 101, 33, 48, 17, win::WS_TABSTOP},
            {ControlKind::kBlackFrame, kNoNumber, "", 6, 5, 84, 48, 0},
        },
};

// The two bordered texts start empty and are filled by number through TProgressDialog::set_text,
// so kInputText and kOutputText must stay on these controls. The abort button has a number of its
// own instead of IDCANCEL, which keeps a request to stop apart from closing the window.
const DialogTemplate kProgressDialogTemplate = {
    .caption = "Snipex実行状況",
    .x = 23,
    .y = 26,
    .cx = 171,
    .cy = 61,
    .style = win::WS_POPUP | win::WS_VISIBLE | win::WS_CAPTION | win::WS_SYSMENU,
    .controls =
        {
            {ControlKind::kStatic, kNoNumber, "入力ファイル", 11, 7, 48, 9, win::WS_GROUP},
            {ControlKind::kStatic, kInputText, "", 9, 16, 80, 9, win::WS_BORDER},
            {ControlKind::kStatic, kNoNumber, "出力ファイル", 104, 7, 48, 9, win::WS_GROUP},
            {ControlKind::kStatic, kOutputText, "", 101, 16, 60, 9, win::WS_BORDER},
            {ControlKind::kPushButton, kAbortButton, "中 断", 63, 39, 36, 14, win::WS_TABSTOP},
        },
};

// WS_GROUP on the first radio button opens the group of three, and the same style on the next
// label ends it, so a control put between them would join the group. The group box has no caption;
// a label at its top edge serves as one. The box reaches from 6 to 57 and the last radio button
// ends at 55, so a fourth choice needs a taller box. The timer frame is titled in the same way,
// with a label at 70 across its top edge at 73.
const DialogTemplate kSettingsDialogTemplate = {
    .caption = "設定",
    .x = -1,
    .y = 0,
    .cx = 267,
    .cy = 122,
    .style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
    .controls =
        {
            {ControlKind::kGroupBox, kDispGroupBox, "", 6, 6, 102, 51, 0},
            {ControlKind::kStatic, kNoNumber, " 終了後のログの処置(&L)", 9, 7, 90, 8, win::WS_GROUP},
            {ControlKind::kAutoRadioButton, kKeepLogRadio, "不変", 12, 18, 84, 10, win::WS_GROUP | win::WS_TABSTOP},
            {ControlKind::kAutoRadioButton, kBackupLogRadio, "収縮  .BAKで元を保存", 12, 31, 90, 10, win::WS_TABSTOP},
            {ControlKind::kAutoRadioButton, kReplaceLogRadio, "収縮", 12, 45, 89, 10, win::WS_TABSTOP},
            {ControlKind::kStatic, kNoNumber, "出力先ディレクトリ(&D):", 8, 67, 92, 8, win::WS_GROUP},
            {ControlKind::kEdit, kOutDirEdit, "", 7, 76, 102, 12, kEditStyle},
            {ControlKind::kStatic, kNoNumber, "スクリプトファイル名(&S):", 7, 98, 96, 8, win::WS_GROUP},
            {ControlKind::kEdit, kScriptEdit, "", 7, 107, 102, 12, kEditStyle},
            {ControlKind::kStatic, kNoNumber, "エディター(&E):", 124, 7, 80, 8, win::WS_GROUP},
            {ControlKind::kEdit, kEditorEdit, "", 123, 16, 102, 12, kEditStyle},
            {ControlKind::kStatic, kNoNumber, "ブラウザー(&B):", 125, 33, 56, 8, win::WS_GROUP},
            {ControlKind::kEdit, kBrowserEdit, "", 123, 42, 102, 12, kEditStyle},
            {ControlKind::kBlackFrame, kNoNumber, "", 119, 73, 108, 46, 0},
            {ControlKind::kStatic, kNoNumber, "タイマーの設定(&T)", 123, 70, 72, 12, 0},
            {ControlKind::kStatic, kNoNumber, "間隔(msec):", 127, 85, 48, 12, 0},
            {ControlKind::kEdit, kIntervalEdit, "", 173, 84, 42, 12, kNumberEditStyle},
            {ControlKind::kStatic, kNoNumber, "行/回:", 128, 105, 42, 12, 0},
            {ControlKind::kEdit, kUnitEdit, "", 173, 102, 42, 12, kNumberEditStyle},
            {ControlKind::kPushButton, win::IDOK, "了解", 236, 38, 28, 14, win::WS_TABSTOP},
            {ControlKind::kPushButton, win::IDCANCEL, "取消", 236, 81, 28, 14, win::WS_TABSTOP},
        },
};

// A top entry has the number 0 because it opens a list instead of sending a command. The empty
// entries carry neither text nor number and set groups of commands apart. A new command needs its
// number here and a menu() entry in the response table of TMainDialog; kExitCommand is not in that
// table, so TMainDialog adds no handler of its own for it.
const MenuTemplate kCommands = {
    {"ﾌｧｲﾙ(&F)",
     0,
     {
         {"エディター(&E)", kEditorCommand, {}},
         {"ブラウザー(&B)", kBrowserCommand, {}},
         {},
         {"終了(&X)", kExitCommand, {}},
     }},
    {"その他(&O)",
     0,
     {
         {"設定(&S)...", kSettingsCommand, {}},
         {"スクリプトの編集(&E)", kEditScriptCommand, {}},
         {"直前の実行の取り消し(&U)...", kUndoCommand, {}},
         {},
         {"Snipexについて(&A)...", kAboutCommand, {}},
     }},
};

// Ties the names and numbers that the dialogs are created with to their templates. The table holds
// addresses, so the templates must live as long as it does, which their static storage ensures.
// The icon is entered as a function and not as a finished icon: Qt needs its application object
// before it can make pixmaps, and that does not exist yet when this table is set up.
const win::ResourceTable kResources = {
    .dialogs =
        {
            {kMainDialogName, &kMainDialog},
            {kAbortDialog, &kAbortDialogTemplate},
            {kProgressDialog, &kProgressDialogTemplate},
            {kSettingsDialog, &kSettingsDialogTemplate},
        },
    .menus = {{kMenuName, &kCommands}},
    .icons = {{kIconName, win::scissors_icon}},
};

}  // namespace

// Hands out the one shared table by reference, so callers neither copy nor free it. Call it from
// main onwards, since the static initializers of other source files may run before this table is
// built.
const win::ResourceTable& snipex_resources() { return kResources; }
