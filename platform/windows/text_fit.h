// How much room the text of a control needs, so that a dialog's units can be made large
// enough for every text of its template to show whole.
#pragma once

#include <QSize>

class QWidget;

namespace win {

/// The size `control` must have for its text (label, button or group title) to show whole
/// in its own font, fallback fonts and a mnemonic's underline included; an empty size for a
/// control without text.
QSize size_for_text(QWidget* control);

}  // namespace win
