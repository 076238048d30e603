// change_ext and join_path. Both refuse a result longer than the buffer through fatal_error
// instead of cutting it, because a cut path names some other file.
#include "support/paths.h"

#include <cstring>

#include "support/fatal_error.h"
#include "support/format.h"
#include "support/text.h"

namespace {

constexpr const char kPathTooLong[] = "パス(%s)が長すぎます.";

[[noreturn]] void path_too_long(const char* start, const char* end) {
  fatal_path_too_long((std::string(start) + end).c_str());
}

}  // namespace

void fatal_path_too_long(const char* path) { fatal_error(format_text(kPathTooLong, path).c_str()); }

char* change_ext(char* path, const char* ext, int size) {
  // The dot is looked for in the file name alone: in "C:\OLD.DIR\CAPTURE" the one in the folder
  // must not count.
  char* name = path + cp932::name_start(path, true);
  char* dot = std::strrchr(name, '.');
  // The bytes up to and including the dot, whether it is there or still to be added: 4 for
  // "A.B.C", 5 for "NAME". With "bak" and the zero byte "NAME" needs 5 + 3 + 1 = 9. The check
  // comes before any write, so a refused path is unchanged.
  size_t keep = dot ? static_cast<size_t>(dot - path) + 1 : std::strlen(path) + 1;
  if (keep + std::strlen(ext) + 1 > static_cast<size_t>(size)) path_too_long(path, ext);
  if (!dot) std::strcat(path, ".");
  std::strcpy(path + keep, ext);
  return path;
}

char* join_path(char* dest, const char* dir, const char* name, int size) {
  size_t dir_length = std::strlen(dir);
  bool needs_backslash = dir_length == 0 || dir[dir_length - 1] != '\\';
  size_t name_length = std::strlen(name);
  size_t total = dir_length + (needs_backslash ? 1 : 0) + name_length;
  if (total + 1 > static_cast<size_t>(size)) path_too_long(dir, name);
  // `dest` may be `dir` itself, since the lengths are already taken and memmove allows overlap.
  // `name` must not lie where the directory goes, as it is copied second.
  std::memmove(dest, dir, dir_length);
  size_t at = dir_length;
  if (needs_backslash) dest[at++] = '\\';
  std::memmove(dest + at, name, name_length + 1);
  return dest;
}
