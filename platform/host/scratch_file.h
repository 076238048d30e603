// The files of a run that are of no use once the run is gone (the rest of a log being written
// beside the unchanged log, an index being merged beside the old one), so that a program ended
// at once by a signal can still take them away.
#pragma once

#include <string>

namespace dos {

/// Names a scratch file (a host path); the number to drop it by, or -1 when no more can be
/// named (a few are: a run writes at most two at a time).
int add_scratch_file(const std::string& host_path);
/// The file is no scratch file any more: it was removed, or it became a file that must stay.
void drop_scratch_file(int number);
/// Removes every scratch file named and forgets them. Safe in a signal handler.
void remove_scratch_files();

}  // namespace dos
