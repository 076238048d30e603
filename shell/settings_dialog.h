// TSettingsDialog: the modal dialog of the settings, over the main window's SettingsTransfer.
#pragma once

#include "platform/windows/dialog.h"
#include "support/settings.h"

class TSettingsDialog : public win::TDialog {
 public:
  /// `transfer` outlives the dialog, so a dialog opened again shows what was typed in it.
  TSettingsDialog(win::TWindowsObject* parent, SettingsTransfer* transfer);
};
