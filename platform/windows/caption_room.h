// How wide a window must be for the window manager to draw its whole caption: the caption in
// the title font of the running window manager, beside its buttons, within its frame.
#pragma once

class QString;
class QWidget;

namespace win {

/// The width (in the window's own pixels) that `window` needs for the caption `caption`, read
/// from the window manager where it tells (openbox's theme, the frame of `owner`, which is
/// on the screen already), else estimated from the desktop's bold font.
int caption_width(const QString& caption, const QWidget* window, const QWidget* owner);

}  // namespace win
