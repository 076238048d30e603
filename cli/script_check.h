// snipex-split --check: a script and the scripts its LOADSCR commands load, read without
// splitting anything, every problem told at once.
#pragma once

#include "script/script_encoding.h"

#include <ostream>
#include <string>

#include "cli/script_messages.h"

/// Checks the script at `dos_path` and, as far as they can be found, every script its LOADSCR
/// commands load (their names taken as a run takes them, beside `dos_path`), each once. Writes
/// every problem to `out` as FILE:LINE: message, in the order of the files and their lines,
/// and for a script without one "FILE: N blocks, no problems" unless `quiet`. True when no
/// problem was found.
bool check_scripts(const std::string& dos_path, ScriptNames& names, ScriptEncoding encoding, bool quiet,
                   std::ostream& out);
