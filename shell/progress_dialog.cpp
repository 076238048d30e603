// The progress dialog: its texts, and the abort button that only raises a flag.
#include "shell/progress_dialog.h"

#include "platform/windows/user.h"
#include "shell/batch_flags.h"
#include "shell/resources.h"

TProgressDialog::TProgressDialog(win::TWindowsObject* parent) : TDialog(parent, kProgressDialog) {
  static const win::Response<TProgressDialog> responses[] = {
      {win::command(kAbortButton), &TProgressDialog::request_abort},
  };
  SetResponseTable(responses);
}

TProgressDialog::~TProgressDialog() {
  if (platform::progress_dialog == this) platform::progress_dialog = nullptr;
}

void TProgressDialog::set_text(int id, const char* text) {
  Text& kept = texts_[id];
  if (kept.text == text) return;
  kept.text = text;
  kept.changed = true;
}

void TProgressDialog::show_texts() {
  for (auto& [id, kept] : texts_) {
    if (!kept.changed || !HWindow) continue;
    win::SetDlgItemText(HWindow, id, kept.text.c_str());
    kept.changed = false;
  }
}

// The tick that comes next reads the flag and asks how to stop; nothing else happens here.
void TProgressDialog::request_abort(win::TMessage&) { abort_requested = 1; }
