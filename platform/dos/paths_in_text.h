// The DOS paths that a message names ("C:\\SNIPEX\\OUT\\A.TXT"): a drive, a colon and a backslash,
// up to a blank, a bracket or a quote, double-byte characters part of the path but for a
// sentence that goes on right after it. Boxes tell their host paths, the command line shows
// them in their place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dos {

struct PathInText {
  size_t at;         // where it begins in the text
  std::string path;  // code page 932
};

std::vector<PathInText> dos_paths_in(const std::string& text);

}  // namespace dos
