// Dialog units: template positions in pixels of the dialog's font, as Windows lays dialogs out.
#pragma once

#include <QRect>

class QFont;

namespace win {

struct BaseUnits {
  int width = 0;   // average character width in pixels
  int height = 0;  // character height in pixels
};

/// The average width of the 52 letters, rounded as Windows does, or half a full-width
/// character where that is wider; the height of a line of Japanese text and letters.
BaseUnits base_units(const QFont& font);

/// x * width / 4 and y * height / 8, rounded to the nearest pixel.
int units_to_x(int x, const BaseUnits& units);
int units_to_y(int y, const BaseUnits& units);
QRect units_to_rect(int x, int y, int cx, int cy, const BaseUnits& units);

}  // namespace win
