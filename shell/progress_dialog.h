// TProgressDialog: the modeless window of a batch run that shows the input and output file
// (written by the engine through platform::progress_dialog) and carries the abort button.
#pragma once

#include <map>
#include <string>

#include "platform/dialogs/progress.h"
#include "platform/windows/dialog.h"

class TProgressDialog : public win::TDialog, public platform::ProgressTexts {
 public:
  explicit TProgressDialog(win::TWindowsObject* parent);
  /// However it closes (end of the batch, Escape, its close box), it stops being the progress display.
  ~TProgressDialog() override;

  /// Kept until show_texts: the engine names every output it opens, thousands in a tick, and
  /// only the last of each shows when the window is drawn after the tick.
  void set_text(int id, const char* text) override;
  /// The texts set since the last call, into their controls.
  void show_texts();

 private:
  struct Text {
    std::string text;
    bool changed = false;
  };
  std::map<int, Text> texts_;
  void request_abort(win::TMessage& message);
};
