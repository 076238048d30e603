// The help and version texts of snipex.
#include "shell/terminal_answers.h"

#include <cstdio>
#include <cstring>

namespace {

// Matches a lone argument against two exact option strings and prints the answer, so that
// snipex_main can return before it makes a prefix or starts the desktop.
constexpr char kHelp[] =
    "Usage: snipex [SETTINGS-FILE]\n"
    "The desktop program of Snipex: pick logs in its window and split them by a script.\n"
    "\n"
    "  SETTINGS-FILE  the settings file to read and write (default: snipex.ini in the\n"
    "                 Windows directory, C:\\WINDOWS)\n"
    "      --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "The DOS drives are in the prefix $SNIPEX_PREFIX (default ~/.snipex), made with sample\n"
    "settings, scripts and logs at the first start. For batches and cron jobs use snipex-split.\n";

}  // namespace

bool answer_on_terminal(int argc, char** argv) {
  // argc counts the program's own name, so 2 means one argument: `snipex --help x` has 3, prints
  // nothing and goes on to start the program.
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("snipex %s\n", SNIPEX_VERSION);
    return true;
  }
  return false;
}
