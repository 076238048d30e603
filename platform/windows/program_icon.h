// The program's icon, drawn in code: a pair of scissors cutting a written page.
#pragma once

#include <QIcon>

namespace win {

/// Images of 16 and 32 pixels; needs the desktop (a QGuiApplication).
QIcon scissors_icon();

}  // namespace win
