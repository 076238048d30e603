/*
 * Checks the conversion of dialog units to pixels and the measuring of a font.
 */
#include "platform/windows/dialog_units.h"

#include <gtest/gtest.h>

#include <QFont>

namespace {

using win::BaseUnits;

TEST(DialogUnits, AreAQuarterOfTheWidthAndAnEighthOfTheHeight) {
  BaseUnits units{7, 14};
  struct Case {
    int x, y, px, py;
  };
  // Results round to the nearest pixel, halves away from zero: 2 * 7 / 4 = 3.5 gives 4, and -1.75
  // gives -2.
  for (const Case& c : {Case{4, 8, 7, 14}, Case{208, 136, 364, 238}, Case{2, 25, 4, 44}, Case{1, 1, 2, 2},
                        Case{-1, 0, -2, 0}, Case{0, 0, 0, 0}}) {
    EXPECT_EQ(win::units_to_x(c.x, units), c.px) << c.x;
    EXPECT_EQ(win::units_to_y(c.y, units), c.py) << c.y;
  }
  EXPECT_EQ(win::units_to_rect(5, 13, 135, 12, units), QRect(9, 23, 236, 21));
}

TEST(DialogUnits, ComeFromTheFontsLetters) {
  BaseUnits units = win::base_units(QFont());
  EXPECT_GT(units.width, 0);
  EXPECT_GT(units.height, units.width);
}

}  // namespace
