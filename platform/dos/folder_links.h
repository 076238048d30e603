// Symbolic links in a folder the program writes into (the output folder): a link is followed
// only to a file inside the folder that holds it, so that no script can write, through a link,
// to a file anywhere else.
#pragma once

#include <string>

namespace dos {

enum class LinkKind {
  kNone,       // not a symbolic link, or nothing there
  kInside,     // a link to an existing file inside the link's folder (or below it)
  kElsewhere,  // a link that leads out of its folder, or to nothing
};

/// What the host path is; for kInside `target` gets the real host path of the file.
LinkKind link_kind(const std::string& host, std::string& target);

/// The DOS path of the file a DOS path names, with a link at its end followed by that rule: the
/// path itself when it is no link, the target's DOS path (through the same folder) when the link
/// stays inside; empty with errno ELOOP for a link that leads elsewhere or to nothing, or whose
/// target has no DOS name there.
std::string follow_link_inside(const char* dos_path);

}  // namespace dos
