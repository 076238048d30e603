// The one file of a run that is of no use once the run is gone (the rest of a log being
// written beside the unchanged log), so that a program ended at once by a signal can still
// take it away.
#pragma once

#include <string>

namespace dos {

/// Names the scratch file (a host path); it replaces the one named before.
void set_scratch_file(const std::string& host_path);
/// There is no scratch file any more (it was removed, or it became a file that must stay).
void clear_scratch_file();
/// Removes the scratch file, if one is named, and forgets it. Safe in a signal handler.
void remove_scratch_file();

}  // namespace dos
