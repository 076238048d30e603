// The static controls of a dialog: texts, frames and group boxes. As on Windows they let the
// mouse through to whatever lies under them, and a text paints its own background, so that a
// frame drawn before it (earlier in the template) does not run through its letters.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>

class QFontMetrics;

namespace win {

class StaticWidget : public QLabel {
 public:
  /// `path_ellipsis`: a text too wide for the control is shown with its middle components
  /// left out ("C:\...\LOGS"); the text itself stays whole.
  StaticWidget(QWidget* parent, bool path_ellipsis);
  /// Underlines the mnemonic letter of the text without taking its key (another control,
  /// such as the menu bar, answers it).
  void show_mnemonic_without_key() { mnemonic_shown_only_ = true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool path_ellipsis_;
  bool mnemonic_shown_only_ = false;
};

/// A black or white rectangle outline.
QFrame* make_frame(QWidget* parent, const QColor& color);
/// Lets the mouse pass through `widget` to the controls under it.
void pass_mouse_through(QWidget* widget);

/// `path` as it fits `width` pixels: whole, else what comes before its first separator (a
/// backslash or a slash), an ellipsis and as many of its last components as fit, else its end
/// after an ellipsis.
QString elide_path(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace win
