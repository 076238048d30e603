// Handles, message codes and numbers of the windows layer, with values of our own.
#pragma once

#include <cstdint>

#include "platform/dialogs/message_box.h"

class QWidget;
class QIcon;

namespace win {

/// A window or control: the Qt widget that shows it.
using HWND = QWidget*;
/// A program instance; only compared with none.
struct Instance;
using HINSTANCE = const Instance*;
/// An icon loaded from the program's resources.
using HICON = const QIcon*;

/// This program, and the token that `start_program` hands over when another copy runs.
extern const HINSTANCE kThisInstance;
extern const HINSTANCE kOtherInstance;

/// What a window class gives its windows.
struct WNDCLASS {
  HICON hIcon = nullptr;
};

using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

// How a window is shown.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5 };

// The platform's own exit command, as the program's menu names it.
enum : int { CM_EXIT = 24340 };

// Notification codes of controls.
enum : int {
  BN_CLICKED = 0,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  EN_SETFOCUS = 0x100,
  EN_KILLFOCUS = 0x200,
  EN_CHANGE = 0x300,
};

// Button states.
enum : unsigned { BF_UNCHECKED = 0, BF_CHECKED = 1 };

// List box results.
enum : int { LB_ERR = -1 };

// What a directory listing shows, combined with |.
constexpr unsigned DDL_READWRITE = 0x0000;
constexpr unsigned DDL_DIRECTORY = 0x0010;
constexpr unsigned DDL_DRIVES = 0x4000;
constexpr unsigned DDL_EXCLUSIVE = 0x8000;

// Which way a transfer goes.
enum class TransferDirection { kGetData, kSetData };
constexpr TransferDirection TF_GETDATA = TransferDirection::kGetData;
constexpr TransferDirection TF_SETDATA = TransferDirection::kSetData;

}  // namespace win
