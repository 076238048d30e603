// Base units measured with Qt's font metrics.
#include "platform/windows/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace win {
namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Kana and kanji as the program's texts have them. The templates were drawn for a Japanese
// system font, whose full-width characters are two average widths across and one height
// down; the desktop's font may take them from a fallback font that is wider and taller
// than its own letters.
constexpr char16_t kWideSample[] = u"日本語の表示テキスト、パターン";

// a * b / c rounded half away from zero, without overflow for dialog sizes.
int mul_div(int a, int b, int c) {
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The height of a line of `text` as Qt lays it out: the tallest font that takes part in it.
int line_height(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  return line.isValid() ? static_cast<int>(std::ceil(line.height())) : 0;
}

}  // namespace

BaseUnits base_units(const QFont& font) {
  QFontMetrics metrics(font);
  QString wide = QString::fromUtf16(kWideSample);
  int narrow = (metrics.horizontalAdvance(QString::fromLatin1(kLetters)) / 26 + 1) / 2;
  int half_wide = static_cast<int>(std::ceil(metrics.horizontalAdvance(wide) / (2.0 * wide.size())));
  int height = std::max(metrics.height(), line_height(font, wide + QString::fromLatin1(kLetters)));
  return BaseUnits{std::max(narrow, half_wide), height};
}

int units_to_x(int x, const BaseUnits& units) { return mul_div(x, units.width, 4); }

int units_to_y(int y, const BaseUnits& units) { return mul_div(y, units.height, 8); }

QRect units_to_rect(int x, int y, int cx, int cy, const BaseUnits& units) {
  return QRect(units_to_x(x, units), units_to_y(y, units), units_to_x(cx, units), units_to_y(cy, units));
}

}  // namespace win
