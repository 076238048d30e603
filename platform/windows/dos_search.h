// The DOS directory search: the files of a directory that match a pattern, by their 8.3 names,
// with their attributes, packed date and time and size.
//
// Entries whose names are not valid 8.3 names (after conversion to code page 932) are not
// reported unless the search asks for them; "." and ".." never are. Matches come in ascending
// byte order of their names, so the order is the same on every host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/short_names.h"

namespace dos {

// Attributes of an entry, and of a search: a search always finds ordinary files (read-only
// and archived ones included) and finds the other kinds only when it asks for them.
constexpr unsigned FA_NORMAL = 0x00;
constexpr unsigned FA_RDONLY = 0x01;
constexpr unsigned FA_HIDDEN = 0x02;
constexpr unsigned FA_SYSTEM = 0x04;
constexpr unsigned FA_LABEL = 0x08;
constexpr unsigned FA_DIREC = 0x10;
constexpr unsigned FA_ARCH = 0x20;

struct FindEntry {
  char name[13] = {};  // 8.3 name, terminated: its own or, for a long name, its alias
  std::string long_name;  // the host name (UTF-8) of an entry known by an alias, else empty
  unsigned attrib = 0;
  Stamp stamp;  // packed date and time words of the last change
  uint32_t size = 0;
};

class FileSearch {
 public:
  /// Names kept to 8.3: only entries whose own names are 8.3 names are found.
  FileSearch() = default;
  /// With `long_names`, the others are found too, by the aliases of their names (see
  /// platform/dos/short_names.h; a search names them in the byte order of the host names), the
  /// pattern matched against the alias and the long name; names that begin with a dot (hidden
  /// files) never.
  explicit FileSearch(bool long_names) : long_names_(long_names) {}

  /// Starts a search of `path` (a directory, a backslash and a pattern: "C:\LOGS\*.TXT",
  /// "*.*") and gives the first match; false when nothing matches or the directory does not
  /// exist.
  bool first(const char* path, unsigned attributes, FindEntry& entry);
  /// The next match; false when there is none left.
  bool next(FindEntry& entry);

 private:
  bool name_of(const std::string& host_dir, const std::string& host_name, const FolderEntries* folder,
               std::string& name, std::string& long_name) const;

  bool long_names_ = false;
  std::vector<FindEntry> found_;
  size_t next_ = 0;
};

/// The directory part of a path with its last backslash (or its drive, "C:"), and the name
/// after it. The search goes character by character, a double-byte character being one unit.
struct PathSplit {
  std::string dir;
  std::string name;
};
PathSplit split_path(const char* path);

/// DOS matching of an 8.3 name against a pattern: the parts before and after the dot are
/// matched separately, "?" takes one character or none at the end of a part, "*" the rest of
/// the part; letters match without regard to case. "*.*" matches every name, "*" the names
/// without an extension.
bool matches_pattern(const std::string& name, const std::string& pattern);
/// Matching of a long name (code page 932) against a pattern as a whole: "*" takes any run of
/// characters, dots too, "?" one character, letters match without regard to case; a pattern
/// that ends in ".*" also matches the names without a dot, as "*.*" matches every name.
bool matches_long_pattern(const std::string& name, const std::string& pattern);

}  // namespace dos
