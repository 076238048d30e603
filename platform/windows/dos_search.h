// The DOS directory search: the files of a directory that match a pattern, by their 8.3 names,
// with their attributes, packed date and time and size.
//
// Entries whose names are not valid 8.3 names (after conversion to code page 932) are not
// reported, nor "." and "..". Matches come in ascending byte order of their names, so the order
// is the same on every host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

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
  char name[13] = {};  // 8.3 name, terminated
  unsigned attrib = 0;
  Stamp stamp;  // packed date and time words of the last change
  uint32_t size = 0;
};

class FileSearch {
 public:
  /// Starts a search of `path` (a directory, a backslash and a pattern: "C:\LOGS\*.TXT",
  /// "*.*") and gives the first match; false when nothing matches or the directory does not
  /// exist.
  bool first(const char* path, unsigned attributes, FindEntry& entry);
  /// The next match; false when there is none left.
  bool next(FindEntry& entry);

 private:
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

}  // namespace dos
