// The directory search over the host's directories, through the DOS name space.
#include "platform/windows/dos_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/cp932/cp932.h"
#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/short_names.h"

namespace dos {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtLength = 3;

using cp932::char_size;
using cp932::to_upper;

// At most `limit` bytes of whole characters, as DOS keeps of a longer part.
std::string_view clip(std::string_view part, size_t limit) {
  // `end` moves by whole characters: with a limit of 3, two double-byte characters are cut to the
  // first one, 2 bytes long.
  size_t end = 0;
  while (end < part.size() && end + char_size(part, end) <= limit) end += char_size(part, end);
  return part.substr(0, end);
}

bool match_part(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  while (p < pattern.size()) {
    // Whatever follows a '*' in the same part is ignored, so "A*B" matches "AX".
    if (pattern[p] == '*') return true;
    if (pattern[p] == '?') {
      if (n < name.size()) n += char_size(name, n);
      ++p;
      continue;
    }
    if (n >= name.size()) return false;
    size_t pl = char_size(pattern, p), nl = char_size(name, n);
    if (pl != nl) return false;
    // Double-byte characters are compared exactly; only single bytes are compared without regard
    // to case.
    if (pl == 2 ? pattern.substr(p, 2) != name.substr(n, 2) : to_upper(pattern[p]) != to_upper(name[n])) return false;
    p += pl;
    n += nl;
  }
  return n == name.size();
}

std::pair<std::string_view, std::string_view> halves(std::string_view s) {
  size_t dot = s.find('.');
  // A name without a dot has an empty extension. "*.*" therefore matches "README", while "*" alone
  // matches only names without an extension.
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

unsigned attributes_of(const struct stat& st) {
  // Anything that is neither a directory nor a regular file counts as a system entry and is found
  // only on request.
  unsigned attrib = S_ISDIR(st.st_mode) ? FA_DIREC : S_ISREG(st.st_mode) ? FA_ARCH : FA_SYSTEM;
  if (!(st.st_mode & S_IWUSR)) attrib |= FA_RDONLY;
  return attrib;
}

// The host name must come back from its code page 932 form, or the entry could not be opened
// by the name we report.
bool dos_name_of(const char* host_name, std::string& name) {
  name = platform::utf8_to_cp932(host_name);
  return platform::cp932_to_utf8(name) == host_name && is_8_3_name(name);
}

}  // namespace

PathSplit split_path(const char* path) {
  size_t cut = 0;
  size_t length = std::strlen(path);
  if (length >= 2 && path[1] == ':') cut = 2;
  for (size_t i = 0; i < length;) {
    // The second byte of a double-byte character can equal '\\', so such characters are skipped
    // whole and not taken for a separator.
    if (cp932::char_size(path + i) == 2) {
      i += 2;
      continue;
    }
    // For "C:\LOGS\*.TXT" the cut ends at 8, giving "C:\LOGS\" and "*.TXT"; for "C:*.TXT" it stays
    // at 2, behind the colon.
    if (path[i] == '\\' || path[i] == '/') cut = i + 1;
    ++i;
  }
  return PathSplit{std::string(path, cut), std::string(path + cut)};
}

namespace {

bool same_char(std::string_view a, size_t i, std::string_view b, size_t j) {
  size_t size = char_size(a, i);
  if (size != char_size(b, j)) return false;
  return size == 2 ? a.substr(i, 2) == b.substr(j, 2) : to_upper(a[i]) == to_upper(b[j]);
}

// A star goes back only to the last star met, as far as the name has been read, so a pattern
// of many stars costs the product of the lengths at most, never more.
bool match_whole(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same_char(pattern, p, name, n))) {
      p += pattern[p] == '?' ? 1 : char_size(pattern, p);
      n += char_size(name, n);
    } else if (star != std::string_view::npos) {
      p = star + 1;
      resume += char_size(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matches_long_pattern(const std::string& name, const std::string& pattern) {
  if (pattern.empty()) return false;
  std::string_view p = pattern;
  if (match_whole(p, name)) return true;
  return p.size() >= 2 && p.substr(p.size() - 2) == ".*" && match_whole(p.substr(0, p.size() - 2), name);
}

bool matches_pattern(const std::string& name, const std::string& pattern) {
  // A path that ends in a separator has an empty pattern and so finds nothing.
  if (pattern.empty()) return false;
  auto [pattern_base, pattern_ext] = halves(pattern);
  auto [name_base, name_ext] = halves(name);
  return match_part(clip(pattern_base, kBaseLength), name_base) &&
         match_part(clip(pattern_ext, kExtLength), name_ext);
}

namespace {

// The names of a folder in byte order, so that aliases are numbered alike on every host.
std::vector<std::string> sorted_entries(DIR* dir) {
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The name an entry is found by, and for a long one the name itself; false when it is not
// found at all.
bool FileSearch::name_of(const std::string& host_dir, const std::string& host_name, const FolderEntries* folder,
                         std::string& name, std::string& long_name) const {
  long_name.clear();
  if (dos_name_of(host_name.c_str(), name)) return true;
  // No DOS path leads to a hidden file (a name that begins with a dot).
  if (!folder || host_name[0] == '.') return false;
  name = alias_of_entry(host_dir, host_name, *folder);
  long_name = host_name;
  return !name.empty();
}

bool FileSearch::first(const char* path, unsigned attributes, FindEntry& entry) {
  found_.clear();
  next_ = 0;
  PathSplit split = split_path(path ? path : "");
  std::string host_dir = to_host(split.dir.empty() ? "." : split.dir.c_str());
  std::optional<FolderEntries> folder;
  std::vector<std::string> entries;
  if (long_names_) {
    folder.emplace(FolderEntries::read(host_dir));
    if (!folder->readable()) return false;
    entries = folder->names();
  } else {
    DIR* dir = opendir(host_dir.c_str());
    if (!dir) return false;
    entries = sorted_entries(dir);
    closedir(dir);
  }
  std::string name, long_name;
  for (const std::string& host_name : entries) {
    if (!name_of(host_dir, host_name, folder ? &*folder : nullptr, name, long_name)) continue;
    bool matches = matches_pattern(name, split.name) ||
                   (!long_name.empty() && matches_long_pattern(platform::utf8_to_cp932(long_name), split.name));
    if (!matches) continue;
    struct stat st;
    if (stat((host_dir + "/" + host_name).c_str(), &st) != 0) continue;
    FindEntry found;
    found.attrib = attributes_of(st);
    if (found.attrib & (FA_DIREC | FA_SYSTEM | FA_HIDDEN) & ~attributes) continue;
    std::memcpy(found.name, name.c_str(), name.size() + 1);
    found.long_name = long_name;
    found.stamp = stamp_of(st.st_mtime);
    found.size = static_cast<uint32_t>(std::min<long long>(st.st_size, UINT32_MAX));
    found_.push_back(found);
  }
  std::sort(found_.begin(), found_.end(),
            [](const FindEntry& a, const FindEntry& b) { return std::strcmp(a.name, b.name) < 0; });
  return next(entry);
}

bool FileSearch::next(FindEntry& entry) {
  // At the end of the list `entry` keeps its previous content.
  if (next_ >= found_.size()) return false;
  entry = found_[next_++];
  return true;
}

}  // namespace dos
