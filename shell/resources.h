// The program's resources: the main dialog "Snipex", the abort, progress and settings dialogs
// (100, 101, 103), the menu "COMMANDS" and the icon "snipex", with the numbers of their controls.
#pragma once

#include "platform/windows/resources.h"

constexpr const char kMainDialogName[] = "Snipex";
constexpr const char kMenuName[] = "COMMANDS";
constexpr const char kIconName[] = "snipex";

enum : int {
  kAbortDialog = 100,
  kProgressDialog = 101,
  kSettingsDialog = 103,
};

// Menu commands.
enum : int {
  kAboutCommand = 200,
  kBrowserCommand = 201,
  kEditorCommand = 202,
  kEditScriptCommand = 203,
  kSettingsCommand = 204,
  kUndoCommand = 205,
  kExitCommand = win::CM_EXIT,  // the platform's own exit command, 24340
};

// Controls; -1 for those without a number.
enum : int {
  kNoNumber = -1,
  kDispGroupBox = 113,
  kAbortButton = 300,
  kAfterLogRadio = 301,
  kImmediateRadio = 302,
  kSelectAllButton = 303,
  kBrowserEdit = 304,
  kDeselectAllButton = 305,
  kDirectoryList = 307,
  kFileList = 309,
  kInputText = 311,
  kIntervalEdit = 312,
  kKeepLogRadio = 313,
  kBackupLogRadio = 314,
  kReplaceLogRadio = 315,
  kCountText = 316,
  kOutDirEdit = 317,
  kOutputText = 318,
  kPatternEdit = 319,
  kDirText = 320,
  kSortByDateRadio = 322,
  kSortByNameRadio = 323,
  kScriptEdit = 324,
  kEditorEdit = 325,
  kUnitEdit = 326,
  kStatusText = 327,  // below the count text: what the last batch did
  kAccountText = 328,  // below it: the files it made and appended to, its index updates and rest
};

/// The tables above, for win::set_resources.
const win::ResourceTable& snipex_resources();
