// TProgressDialog: the modeless window of a batch run that shows the input and output file
// (written by the engine through platform::progress_dialog) and carries the abort button.
#pragma once

#include "platform/dialogs/progress.h"
#include "platform/windows/dialog.h"

class TProgressDialog : public win::TDialog, public platform::ProgressTexts {
 public:
  explicit TProgressDialog(win::TWindowsObject* parent);
  /// However it closes (end of the batch, Escape, its close box), it stops being the progress display.
  ~TProgressDialog() override;

  void set_text(int id, const char* text) override;

 private:
  void request_abort(win::TMessage& message);
};
