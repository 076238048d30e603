// snipex: the desktop program.
#include "shell/win_main.h"

int main(int argc, char** argv) { return snipex_main(argc, argv); }
