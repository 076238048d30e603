// The two questions the desktop program answers on the terminal instead of starting:
// `snipex --help` and `snipex --version`. Any other command line is the settings file's name.
#pragma once

/// Writes the help or the version to standard output and gives true when the command line
/// is exactly one of those two options; else false, and nothing is written.
bool answer_on_terminal(int argc, char** argv);
