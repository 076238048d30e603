// snipex-icon: writes the program's icon as PNG files for the desktop's icon theme, at build
// time. Usage: snipex-icon DIR (writes DIR/snipex-16.png ... DIR/snipex-256.png).
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: snipex-icon DIR\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // a build has no display
  QGuiApplication app(argc, argv);
  QIcon icon = win::scissors_icon();
  for (int size : win::kIconSizes) {
    std::string path = std::string(argv[1]) + "/snipex-" + std::to_string(size) + ".png";
    if (!icon.pixmap(size, size).save(QString::fromStdString(path), "PNG")) {
      std::fprintf(stderr, "snipex-icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
