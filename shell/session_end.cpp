// The end of the session under a batch: the batch stops as an abort at once stops it, so that
// the log stays as it was, the rest goes, the outputs are whole and the journal is ended for
// the undo item and --undo; then the program ends.
#include "engine/split_engine.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/progress.h"
#include "platform/host/scratch_file.h"
#include "platform/host/signal_death.h"
#include "platform/windows/modal_loop.h"
#include "platform/windows/session_end.h"
#include "shell/batch_flags.h"
#include "shell/batch_records.h"
#include "shell/main_dialog.h"
#include "support/fatal_error.h"

namespace {

void tell_window(int signal_number) {
  if (TMainDialog::session_watcher) return TMainDialog::session_watcher->session_ending(signal_number);
  if (signal_number > 0) dos::die_by_signal(signal_number);
}

}  // namespace

TMainDialog* TMainDialog::session_watcher = nullptr;

void TMainDialog::watch_session() {
  session_watcher = this;
  win::watch_session_end(tell_window);
}

void TMainDialog::session_ending(int signal_number) {
  session_end_ = signal_number;
  if (!engine_busy_) return end_for_session();
  if (signal_number == 0) {
    // The desktop went while the engine waited for an answer: it cannot be stepped on from
    // here, and only the rest being written beside the log can still be taken away.
    dos::remove_scratch_files();
    return;
  }
  // The boxes the engine waits on take their declining answers (a backup question No), and
  // the batch's code ends the program once the engine has returned.
  win::answer_boxes_unasked();
  win::end_modal_loops();
}

void TMainDialog::end_for_session() {
  win::answer_boxes_unasked();
  platform::progress_dialog = nullptr;
  if (session_end_ == 0) platform::main_window = nullptr;  // no window may be touched
  bool whole = true;
  try {
    if (log_open_) {
      abort_mode = AbortMode::kStopAtOnce;
      while (!stops_stepping(step(), abort_mode)) {
      }
      finish(false);
    }
  } catch (const support::FatalError&) {
    // As after a fatal error: the log stays, its rest goes; the journal stays a killed run's.
    dos::remove_scratch_files();
    whole = false;
  }
  if (batch_records && whole) batch_records->end();
  batch_records.reset();
  try {
    settings_.write_settings();
  } catch (const support::FatalError&) {
  }
  if (session_end_ > 0) dos::die_by_signal(session_end_);
}
