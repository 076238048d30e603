// The program's icon, drawn in code: a pair of scissors cutting a written page.
#pragma once

#include <QIcon>

namespace win {

/// The sizes of its images, for window lists, menus and the desktop's icon theme.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

/// Images of every size of kIconSizes; needs the desktop (a QGuiApplication).
QIcon scissors_icon();

}  // namespace win
