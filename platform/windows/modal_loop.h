// The loop of a modal dialog or box, with the modality of Windows: the owner window is
// disabled for the dialog's time, and every other window, such as another dialog of the same
// owner, stays usable.
#pragma once

class QDialog;

namespace win {

/// Shows `dialog`, disables the window of its parent widget (when it was enabled), runs a
/// nested loop until the dialog is done and gives its result. A dialog without a parent is
/// modal to the whole program.
int run_modal(QDialog* dialog);

}  // namespace win
