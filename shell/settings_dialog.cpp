// The settings dialog: its data controls in the order of the fields of SettingsTransfer.
#include "shell/settings_dialog.h"

#include "platform/windows/controls.h"
#include "shell/resources.h"

// Wraps the dialog's controls in objects whose creation order and sizes must match the record,
// since the transfer walks both side by side.
static_assert(sizeof(SettingsTransfer) == 3 * 2 + 4 * kPathSize + 2 * kNumberTextSize,
              "the transfer record has no padding between the fields of its controls");

TSettingsDialog::TSettingsDialog(win::TWindowsObject* parent, SettingsTransfer* transfer)
    : TDialog(parent, kSettingsDialog) {
  // The dialog owns these objects as its children, so nothing deletes them here; swapping two
  // loops would pair controls with the wrong fields.
  for (int id : {kKeepLogRadio, kBackupLogRadio, kReplaceLogRadio}) new win::TRadioButton(this, id);
  for (int id : {kOutDirEdit, kScriptEdit, kEditorEdit, kBrowserEdit}) new win::TEdit(this, id, kPathSize);
  for (int id : {kIntervalEdit, kUnitEdit}) new win::TEdit(this, id, kNumberTextSize);
  SetTransferBuffer(transfer);
}
