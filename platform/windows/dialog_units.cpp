// Base units measured with Qt's font metrics.
#include "platform/windows/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

namespace win {
namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// a * b / c rounded half away from zero, without overflow for dialog sizes.
int mul_div(int a, int b, int c) {
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

BaseUnits base_units(const QFont& font) {
  QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance(QString::fromLatin1(kLetters));
  return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

int units_to_x(int x, const BaseUnits& units) { return mul_div(x, units.width, 4); }

int units_to_y(int y, const BaseUnits& units) { return mul_div(y, units.height, 8); }

QRect units_to_rect(int x, int y, int cx, int cy, const BaseUnits& units) {
  return QRect(units_to_x(x, units), units_to_y(y, units), units_to_x(cx, units), units_to_y(cy, units));
}

}  // namespace win
