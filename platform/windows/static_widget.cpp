// Static texts and frames over QLabel and QFrame.
#include "platform/windows/static_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace win {
namespace {

constexpr char16_t kEllipsis = u'\u2026';

// DOS paths part their folders with backslashes, host paths with slashes.
qsizetype separator_before(const QString& path, qsizetype from) {
  // A `from` of -1 skips the loop and gives -1, which lets elide_path step on from a separator at
  // the very start.
  for (qsizetype i = from; i >= 0; --i)
    if (path[i] == u'\\' || path[i] == u'/') return i;
  return -1;
}

qsizetype first_separator(const QString& path) {
  for (qsizetype i = 0; i < path.size(); ++i)
    if (path[i] == u'\\' || path[i] == u'/') return i;
  return -1;
}

}  // namespace

void pass_mouse_through(QWidget* widget) { widget->setAttribute(Qt::WA_TransparentForMouseEvents); }

StaticWidget::StaticWidget(QWidget* parent, bool path_ellipsis) : QLabel(parent), path_ellipsis_(path_ellipsis) {
  pass_mouse_through(this);
  setAutoFillBackground(true);
}

void StaticWidget::paintEvent(QPaintEvent* event) {
  QRect room = contentsRect();
  // Measured at each paint, so a new text, font or size needs no other bookkeeping.
  bool elided = path_ellipsis_ && fontMetrics().horizontalAdvance(text()) > room.width();
  if (!elided && !mnemonic_shown_only_) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // QLabel's own painting is skipped on this path, so the frame has to be drawn here.
  drawFrame(&painter);
  QString shown = elided ? elide_path(text(), fontMetrics(), room.width()) : text();
  int flags = static_cast<int>(alignment()) | (mnemonic_shown_only_ ? Qt::TextShowMnemonic : 0);
  style()->drawItemText(&painter, room, flags, palette(), isEnabled(), shown, foregroundRole());
}

QFrame* make_frame(QWidget* parent, const QColor& color) {
  auto* frame = new QFrame(parent);
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  QPalette palette = frame->palette();
  // A plain QFrame draws its lines in the WindowText colour.
  palette.setColor(QPalette::WindowText, color);
  frame->setPalette(palette);
  pass_mouse_through(frame);
  return frame;
}

QString elide_path(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  qsizetype first = first_separator(path);
  QString head = first < 0 ? QString() : path.left(first + 1) + kEllipsis;
  QString best;
  // Works back from the last separator, so each candidate is one component longer: for "C:\A\B\D"
  // first "C:\…\D", then "C:\…\B\D". The first one too wide ends the search. The separator at
  // `first` is already in the head, so the loop stops before it; a path without separators never
  // enters it.
  for (qsizetype cut = separator_before(path, path.size() - 1); cut > first; cut = separator_before(path, cut - 1)) {
    QString candidate = head + path.mid(cut);
    if (metrics.horizontalAdvance(candidate) > width) break;
    best = candidate;
  }
  return best.isEmpty() ? metrics.elidedText(path, Qt::ElideLeft, width) : best;
}

}  // namespace win
