// The text's line as Qt lays it out, plus what the control's style draws around it: the
// indicator of a radio button, the frame and margins of a push button or a bordered text.
#include "platform/windows/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextLayout>

#include <cmath>

namespace win {
namespace {

// A control of another kind gives an empty text, for which size_for_text returns an invalid size.
QString raw_text(QWidget* w) {
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->text();
  if (auto* button = dynamic_cast<QAbstractButton*>(w)) return button->text();
  if (auto* group = dynamic_cast<QGroupBox*>(w)) return group->title();
  return {};
}

// The text as drawn: a mnemonic's "&" is not shown, its letter is underlined.
QString drawn_text(const QString& text, bool& underlined) {
  QString shown;
  underlined = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "&Yes" becomes "Yes" with an underline, and "A && B" becomes "A & B" without one. An "&" at
    // the very end has no letter to mark and is kept.
    if (text[i] == u'&' && i + 1 < text.size()) {
      underlined = underlined || text[i + 1] != u'&';
      ++i;
    }
    shown += text[i];
  }
  return shown;
}

// The part of the control that its style leaves for text. It is asked of the style for each kind
// of button, because indicators, frames and margins differ between styles.
QRect room_of(QWidget* w) {
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->contentsRect();
  QStyleOptionButton option;
  option.initFrom(w);
  QStyle* style = w->style();
  if (dynamic_cast<QRadioButton*>(w)) return style->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
  if (dynamic_cast<QCheckBox*>(w)) return style->subElementRect(QStyle::SE_CheckBoxContents, &option, w);
  if (dynamic_cast<QPushButton*>(w)) return style->subElementRect(QStyle::SE_PushButtonContents, &option, w);
  if (dynamic_cast<QGroupBox*>(w)) {
    QStyleOptionGroupBox group;
    group.initFrom(w);
    // The label's rectangle depends on the title, which initFrom does not fill in.
    group.text = raw_text(w);
    group.subControls = QStyle::SC_GroupBoxLabel;
    return style->subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel, w);
  }
  return w->rect();
}

QSizeF line_size(const QFont& font, const QString& text, bool underlined) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return {};
  qreal height = line.height();
  if (underlined) {
    QFontMetricsF metrics(font);
    height = std::max(height, line.ascent() + metrics.underlinePos() + metrics.lineWidth());
  }
  return QSizeF(line.naturalTextWidth(), height);
}

}  // namespace

QSize size_for_text(QWidget* control) {
  bool underlined = false;
  QString text = drawn_text(raw_text(control), underlined);
  if (text.isEmpty()) return {};
  QSizeF line = line_size(control->font(), text, underlined);
  // What the style takes around the text is the control's present size less its text room. A
  // control of 80 by 20 with room for 70 by 12 has 10 by 8 around it, so a line of 50.3 by 13.2
  // needs 61 by 22. Rounding the line up keeps a fraction of a pixel from cutting off the text.
  QSize around = control->size() - room_of(control).size();
  return QSize(static_cast<int>(std::ceil(line.width())) + around.width(),
               static_cast<int>(std::ceil(line.height())) + around.height());
}

}  // namespace win
