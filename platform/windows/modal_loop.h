// The loop of a modal dialog or box, with the modality of Windows: the owner window is
// disabled for the dialog's time, and every other window, such as another dialog of the same
// owner, stays usable.
#pragma once

class QDialog;

namespace win {

/// Shows `dialog`, disables the window of its parent widget (when it was enabled), runs a
/// nested loop until the dialog is done and gives its result. A dialog without a parent is
/// modal to the whole program. The owner's other windows stay usable, and the window
/// manager keeps the dialog above them.
/// With `holds_companions`, the owner's other windows wait as well, without being disabled
/// (which would change how the window manager stacks them): they take no click and no key,
/// cannot be closed, and hand the focus back to the dialog when the window manager gives it
/// to them.
int run_modal(QDialog* dialog, bool holds_companions = false);

/// Ends every modal loop that runs, innermost first, as Escape would end each.
void end_modal_loops();

/// Moves `dialog` (a box about to show, centred over its owner) below, above or beside the
/// usable window of its owner that it would cover, so that window's buttons can still be
/// pressed (the abort button of a batch while the batch asks something).
void keep_clear_of_companions(QDialog* dialog);

}  // namespace win
