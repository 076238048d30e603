// The abort dialog: two data radio buttons over the main window's abort_transfer.
#include "shell/abort_dialog.h"

#include "platform/windows/controls.h"
#include "shell/resources.h"

static_assert(sizeof(AbortTransfer) == 4, "two 16-bit words, as the radio buttons transfer them");

TAbortDialog::TAbortDialog(win::TWindowsObject* parent, AbortTransfer* transfer) : TDialog(parent, kAbortDialog) {
  *transfer = AbortTransfer{1, 0};
  new win::TRadioButton(this, kImmediateRadio);
  new win::TRadioButton(this, kAfterLogRadio);
  SetTransferBuffer(transfer);
  // 中 断 and the progress dialog's Escape mean nothing while the question is open; the answer
  // keeps the focus.
  HoldOwnersWindows();
}
