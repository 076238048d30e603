// TAbortDialog: the modal question of how to stop a batch: at once, or after the current log.
#pragma once

#include <cstdint>

#include "platform/windows/dialog.h"

/// The abort dialog's data: the states of its radio buttons 302 and 301, 1 for selected.
struct AbortTransfer {
  uint16_t immediately = 1;
  uint16_t after_log = 0;
};

class TAbortDialog : public win::TDialog {
 public:
  /// Selects "at once" in `transfer`, so that the dialog opens with it every time.
  TAbortDialog(win::TWindowsObject* parent, AbortTransfer* transfer);
};
