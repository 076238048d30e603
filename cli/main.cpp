// The entry point of snipex-split.
#include "cli/snipex_split.h"

int main(int argc, char** argv) { return snipex_split_main(argc, argv); }
