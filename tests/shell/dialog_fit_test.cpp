// The dialog templates as laid out: every text fits its control whole, in each font the
// desktop may give the dialogs (its default and every installed family for Japanese),
// measured with the metrics of each control's own font; no frame runs through a text; and
// the centre of every control that takes input is that control's, not a static's over it.
// Each run checks the scale it is started at (QT_SCALE_FACTOR); CTest runs it at 1 and 2.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

#include <cmath>
#include <string>
#include <vector>

#include "platform/windows/dialog_widget.h"
#include "platform/windows/resources.h"
#include "platform/windows/text_bridge.h"
#include "shell/resources.h"

namespace {

// A control's text reduced to what the measuring code needs: the glyphs that take up width, and
// whether a line is drawn below them that may take up extra height.
struct Text {
  QString shown;       // as drawn: a mnemonic's "&" taken out
  bool underlined;     // a mnemonic letter is underlined
};

// Removes mnemonic marks as they are removed in drawing. "終了(&X)" becomes "終了(X)" with underlined
// set; "A&&B" becomes "A&B" with underlined left false, since a doubled "&" stands for one literal
// "&". An "&" at the very end has nothing to mark and is kept.
Text shown_text(const QString& text) {
  Text t{QString(), false};
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      t.underlined = t.underlined || text[i + 1] != u'&';
      // Steps over the "&", so that the append below takes the character after it. For "&&" this
      // also stops the second "&" from being read as the start of another mark.
      ++i;
    }
    t.shown += text[i];
  }
  return t;
}

// QLabel, QAbstractButton and QGroupBox share no text accessor, so each is asked in its own way. A
// control of another kind gives an empty string, which the tests take as nothing to measure.
QString text_of(QWidget* w) {
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->text();
  if (auto* button = dynamic_cast<QAbstractButton*>(w)) return button->text();
  if (auto* group = dynamic_cast<QGroupBox*>(w)) return group->title();
  return {};
}

// The rectangle in which the control's style draws its text.
QRect text_room(QWidget* w) {
  // A label has no indicator or bevel to leave out, so its contents rectangle is enough. The
  // buttons below must ask the style, because the space lost to a check mark or a border depends
  // on it.
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->contentsRect();
  QStyleOptionButton option;
  // Copies the control's rectangle, state and font metrics into the option; the sub-element
  // rectangles are worked out from these.
  option.initFrom(w);
  if (dynamic_cast<QRadioButton*>(w)) return w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
  if (dynamic_cast<QCheckBox*>(w)) return w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w);
  if (dynamic_cast<QPushButton*>(w)) return w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
  return w->rect();
}

// The size of one line of `text` in `font`, fallback fonts included, with room for the
// underline of a mnemonic.
QSizeF needed(const QFont& font, const Text& text) {
  // QTextLayout shapes the string as it will be drawn, so glyphs taken from a fallback font count
  // with their own widths and heights. QFontMetricsF of the main font alone could miss a taller
  // fallback line.
  QTextLayout layout(text.shown, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  qreal height = line.height();
  if (text.underlined) {
    QFontMetricsF metrics(font);
    height = std::max(height, line.ascent() + metrics.underlinePos() + metrics.lineWidth());
  }
  return QSizeF(line.naturalTextWidth(), height);
}

// The application font comes first, then a copy of it for each Japanese family, so point size and
// weight stay the same and only the family varies. The list is complete before a caller sets the
// first font, so the copies start from the font in force at the call.
std::vector<QFont> fonts_to_try() {
  std::vector<QFont> fonts{QApplication::font()};
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    QFont font = QApplication::font();
    font.setFamilies({family});
    fonts.push_back(font);
  }
  return fonts;
}

// The failure message names dialog, text, font and scale, because one assertion runs for many
// combinations and its line alone would not tell them apart.
std::string describe(const win::DialogTemplate& templ, const QString& text, const QFont& font) {
  return "dialog " + win::to_qt(templ.caption).toStdString() + ", text \"" + text.toStdString() +
         "\", font " + font.family().toStdString() + " " + std::to_string(font.pointSizeF()) + "pt, scale " +
         std::to_string(qApp->devicePixelRatio());
}

class DialogFit : public testing::Test {
 protected:
  // The resources must be set before a test builds a dialog or looks up a menu. TearDown takes
  // them away again and puts back the application font, which is shared by the whole process and
  // which some tests replace.
  void SetUp() override { win::set_resources(&snipex_resources()); }
  void TearDown() override {
    QApplication::setFont(default_font_);
    win::set_resources(nullptr);
  }
  // Initialised when the fixture is constructed, so it holds the font from before the test body's
  // first setFont.
  QFont default_font_ = QApplication::font();
};

TEST_F(DialogFit, EveryTextOfEveryTemplateFitsItsControl) {
  int checked = 0;
  for (const QFont& font : fonts_to_try()) {
    // Set before the dialog is constructed, so that the dialog is built under the font being
    // tried. A new dialog is made for each pair of font and template.
    QApplication::setFont(font);
    for (const auto& [id, templ] : snipex_resources().dialogs) {
      win::DialogWidget dialog(nullptr, nullptr, *templ);
      dialog.build(*templ, templ->menu.empty() ? nullptr : win::find_menu(templ->menu));
      for (QWidget* control : dialog.template_controls()) {
        Text text = shown_text(text_of(control));
        if (text.shown.isEmpty()) continue;
        QSizeF need = needed(control->font(), text);
        QRect room = text_room(control);
        // Text widths are fractional and rooms are whole pixels, so the need is rounded up: 40.2
        // counts as 41 and fails in a room of 40.
        EXPECT_LE(std::ceil(need.width()), room.width()) << describe(*templ, text.shown, font);
        EXPECT_LE(std::ceil(need.height()), room.height()) << describe(*templ, text.shown, font);
        ++checked;
      }
    }
  }
  // Without this the test would pass if no template, or no control with text, were found.
  EXPECT_GT(checked, 0);
}

// Labels, group boxes and plain frames that take no focus. The focus policy matters because input
// widgets such as lists are QFrames too, and they must not count as statics.
bool is_static(QWidget* w) {
  return dynamic_cast<QLabel*>(w) || dynamic_cast<QGroupBox*>(w) ||
         (dynamic_cast<QFrame*>(w) && w->focusPolicy() == Qt::NoFocus && !dynamic_cast<QAbstractButton*>(w));
}

// Tests the border only, as four strips one pixel thick, so an area wholly inside the frame does
// not cross it. For a frame at (0,0) sized 100x50, an area at (10,10) sized 30x12 gives false,
// while one at (10,-5) covers the row y=0 and gives true. Both rectangles must be in the same
// coordinates.
bool outline_crosses(const QRect& frame, const QRect& area) {
  const QRect lines[] = {QRect(frame.left(), frame.top(), frame.width(), 1),
                         QRect(frame.left(), frame.bottom(), frame.width(), 1),
                         QRect(frame.left(), frame.top(), 1, frame.height()),
                         QRect(frame.right(), frame.top(), 1, frame.height())};
  for (const QRect& line : lines)
    if (line.intersects(area)) return true;
  return false;
}

TEST_F(DialogFit, AFrameDrawnBeforeATextDoesNotShowThroughIt) {
  for (const auto& [id, templ] : snipex_resources().dialogs) {
    win::DialogWidget dialog(nullptr, nullptr, *templ);
    dialog.build(*templ, templ->menu.empty() ? nullptr : win::find_menu(templ->menu));
    const std::vector<QWidget*>& controls = dialog.template_controls();
    for (size_t i = 0; i < controls.size(); ++i) {
      auto* label = dynamic_cast<QLabel*>(controls[i]);
      if (!label || label->text().isEmpty()) continue;
      // Only controls earlier in the list are looked at: later siblings are painted over earlier
      // ones, so these frames lie beneath the label. NoFrameDrawnAfterATextRunsThroughIt covers
      // the opposite order.
      for (size_t j = 0; j < i; ++j) {
        bool frame = dynamic_cast<QGroupBox*>(controls[j]) || (is_static(controls[j]) && !dynamic_cast<QLabel*>(controls[j]));
        if (frame && outline_crosses(controls[j]->geometry(), label->geometry())) {
          // A crossing is allowed here if the label fills its own background, since that paints
          // over the part of the line beneath it.
          EXPECT_TRUE(label->autoFillBackground()) << describe(*templ, label->text(), QApplication::font());
        }
      }
    }
  }
}

// Where the text of a control is drawn, in the dialog's pixels (left-aligned texts only; the
// templates centre none that a frame could cross).
QRect text_box(QWidget* control) {
  Text text = shown_text(text_of(control));
  // text_room answers in the control's own coordinates. Adding its position brings the result into
  // those of the dialog, where the frames' geometry is given.
  QRect room = text_room(control).translated(control->pos());
  QSizeF need = needed(control->font(), text);
  return QRect(room.left(), room.top(), static_cast<int>(std::ceil(need.width())), static_cast<int>(std::ceil(need.height())));
}

TEST_F(DialogFit, NoFrameDrawnAfterATextRunsThroughIt) {
  for (const QFont& font : fonts_to_try()) {
    QApplication::setFont(font);
    for (const auto& [id, templ] : snipex_resources().dialogs) {
      win::DialogWidget dialog(nullptr, nullptr, *templ);
      dialog.build(*templ, templ->menu.empty() ? nullptr : win::find_menu(templ->menu));
      const std::vector<QWidget*>& controls = dialog.template_controls();
      for (size_t i = 0; i < controls.size(); ++i) {
        // Push buttons are left out because their text is centred, while text_box places a text at
        // the left edge of its room.
        if (text_of(controls[i]).isEmpty() || dynamic_cast<QPushButton*>(controls[i])) continue;
        for (size_t j = i + 1; j < controls.size(); ++j) {
          bool frame = is_static(controls[j]) && !dynamic_cast<QLabel*>(controls[j]);
          if (!frame) continue;
          // A frame painted later cannot be hidden by the text's background, so no crossing is
          // accepted. The measured text is compared rather than the whole control, so a frame may
          // cross the unused part of a wide label.
          EXPECT_FALSE(outline_crosses(controls[j]->geometry(), text_box(controls[i])))
              << describe(*templ, text_of(controls[i]), font);
        }
      }
    }
  }
}

TEST_F(DialogFit, TheCentreOfEveryControlThatTakesInputIsItsOwn) {
  int checked = 0;
  for (const auto& [id, templ] : snipex_resources().dialogs) {
    win::DialogWidget dialog(nullptr, nullptr, *templ);
    dialog.build(*templ, templ->menu.empty() ? nullptr : win::find_menu(templ->menu));
    for (QWidget* control : dialog.template_controls()) {
      if (is_static(control)) {
        EXPECT_TRUE(control->testAttribute(Qt::WA_TransparentForMouseEvents));
        continue;
      }
      // Among the controls about it: a dialog larger than the screen holds them in a scrolling area.
      QWidget* hit = control->parentWidget()->childAt(control->geometry().center());
      EXPECT_TRUE(hit == control || control->isAncestorOf(hit)) << describe(*templ, text_of(control), QApplication::font());
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
