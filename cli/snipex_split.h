// snipex-split as a function, so that tests can run the whole command in a process of theirs.
#pragma once

/// The command with its arguments (argv[0] the program's name): its exit status.
int snipex_split_main(int argc, char** argv);
