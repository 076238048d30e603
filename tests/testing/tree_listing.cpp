/*
 * Walks a folder into a sorted map of one text per entry, then compares two such maps without
 * touching the disk again. Modification times are left out of the text, so rewriting a file with
 * identical bytes shows no change.
 */
#include "tests/testing/tree_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "tests/testing/temp_prefix.h"

namespace testing_support {
namespace {

// FNV-1a: enough to tell that a file's bytes changed, with nothing to link.
uint64_t checksum(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string describe(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a dangling link is still described.
  if (lstat(path.c_str(), &st) != 0) return "gone";
  std::ostringstream out;
  out << std::oct << (st.st_mode & 07777) << std::dec << " " << st.st_uid << ":" << st.st_gid;
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating null, so its count sets the length; -1 gives an empty target.
    out << " link " << std::string(target, n > 0 ? n : 0);
  } else if (S_ISDIR(st.st_mode)) {
    out << " dir";
  } else if (S_ISREG(st.st_mode)) {
    out << " file " << st.st_size << " " << std::hex << checksum(read_host_file(path));
  } else {
    out << " other";
  }
  return out.str();
}

bool excepted(const std::string& path, const std::initializer_list<std::string>& except) {
  // The added slash keeps to whole names: "logs" covers "logs/a" but not "logs2".
  for (const std::string& e : except)
    if (path == e || path.rfind(e + "/", 0) == 0) return true;
  return false;
}

}  // namespace

TreeListing list_tree(const std::string& root) {
  TreeListing listing;
  std::error_code error;
  auto options = std::filesystem::directory_options::skip_permission_denied;
  // With an error code passed, a root that cannot be opened gives an empty listing, not an
  // exception.
  for (auto it = std::filesystem::recursive_directory_iterator(root, options, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::string path = it->path().string();
    // Cuts the root and one slash, so root must not end in a slash: "/t/p/a" under "/t/p" becomes
    // "a".
    listing[path.substr(root.size() + 1)] = describe(path);
  }
  return listing;
}

std::string tree_changes(const TreeListing& before, const TreeListing& after,
                         const std::initializer_list<std::string>& except) {
  std::string changes;
  for (const auto& [path, entry] : before) {
    if (excepted(path, except)) continue;
    auto found = after.find(path);
    if (found == after.end()) changes += "- " + path + "\n";
    else if (found->second != entry) changes += "~ " + path + " (" + entry + " -> " + found->second + ")\n";
  }
  for (const auto& [path, entry] : after)
    if (!excepted(path, except) && !before.count(path)) changes += "+ " + path + "\n";
  return changes;
}

}  // namespace testing_support
