// The message boxes of a dry run: a question is not asked but answered Yes, so that the plan
// shows the whole split, and the plan tells that a run would ask it; every other box (an
// error, a script that does not load) is shown as always.
#pragma once

#include "account/run_summary.h"
#include "platform/dialogs/message_box.h"

class DryRunBoxes : public platform::MessageBoxSeam {
 public:
  DryRunBoxes(platform::MessageBoxSeam* shown, account::RunSummary& summary) : shown_(shown), summary_(summary) {}

  int show(const platform::MessageBoxRequest& box) override {
    if ((box.style & platform::MB_BUTTONS) != platform::MB_YESNO) return shown_->show(box);
    summary_.log_asked(box.text);
    return platform::IDYES;
  }

 private:
  platform::MessageBoxSeam* shown_;
  account::RunSummary& summary_;
};
