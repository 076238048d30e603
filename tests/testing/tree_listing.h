// A listing of every entry under a folder with a checksum of its contents, to show that a
// run left the tree around it exactly as it was.
#pragma once

#include <map>
#include <string>

namespace testing_support {

/// One line per entry, keyed by its path below the root: its type, mode, owner, size, and a
/// checksum of its bytes (a file) or its target (a symbolic link). Links are not followed.
using TreeListing = std::map<std::string, std::string>;

TreeListing list_tree(const std::string& root);

/// The entries that differ between two listings, one line each ("- path", "+ path",
/// "~ path"), empty when the trees are the same; `except` names paths (below the root) whose
/// own entries and everything under them are left out.
std::string tree_changes(const TreeListing& before, const TreeListing& after,
                         const std::initializer_list<std::string>& except = {});

}  // namespace testing_support
