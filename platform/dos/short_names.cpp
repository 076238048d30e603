// The aliases of long host names, made once per file and per process, and looked up by the
// resolution of DOS paths.
#include "platform/dos/short_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/cp932/cp932.h"
#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_names.h"

namespace dos {
namespace {

constexpr size_t kAliasRoom = 8;  // the base of an 8.3 name
constexpr size_t kAliasStem = 6;  // what is kept of a long base before "~1"
constexpr size_t kExtRoom = 3;
constexpr char kUnfit = '_';  // for a character DOS cannot hold in a name

using cp932::char_size;

// The name in code page 932, each character that has no form there as "_".
std::string cp932_or_unfit(const std::string& host_name) {
  std::string out;
  std::string_view rest = host_name;
  while (!rest.empty()) {
    std::string part;
    size_t failed_at = 0;
    bool whole = platform::utf8_to_cp932_exact(rest, part, failed_at);
    if (whole || failed_at >= rest.size()) return out + part;
    // iconv converts up to the character it could not take.
    out += part;
    out += kUnfit;
    rest.remove_prefix(failed_at + platform::utf8_length_at(rest, failed_at));
  }
  return out;
}

bool refused_in_names(unsigned char c) { return c < 0x20 || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr; }

// Blanks and leading dots go; the rest is split at its last dot, the other dots dropped.
struct Parts {
  std::string base;
  std::string ext;
  bool has_ext = false;
};

Parts alias_parts(const std::string& name) {
  Parts parts;
  std::string kept;
  for (size_t i = 0; i < name.size(); i += char_size(name, i)) {
    size_t size = char_size(name, i);
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (size == 2) {
      kept.append(name, i, 2);
    } else if (c == '.') {
      if (!kept.empty()) kept += '.';
    } else if (c != ' ') {
      kept += refused_in_names(c) ? kUnfit : cp932::to_upper(static_cast<char>(c));
    }
  }
  size_t last_dot = std::string::npos;
  for (size_t i = 0; i < kept.size(); i += char_size(kept, i))
    if (kept[i] == '.') last_dot = i;
  parts.has_ext = last_dot != std::string::npos;
  std::string base = parts.has_ext ? kept.substr(0, last_dot) : kept;
  for (size_t i = 0; i < base.size(); i += char_size(base, i))
    if (char_size(base, i) == 2 || base[i] != '.') parts.base.append(base, i, char_size(base, i));
  if (parts.has_ext) parts.ext = kept.substr(last_dot + 1);
  return parts;
}

// At most `limit` bytes of whole characters.
std::string clipped(const std::string& text, size_t limit) {
  size_t end = 0;
  while (end < text.size() && end + char_size(text, end) <= limit) end += char_size(text, end);
  return text.substr(0, end);
}

std::string dos_stem(const std::string& name) {
  size_t dot = name.find_last_of('.');
  // An alias holds no dot but the one before its extension, and no double-byte character of
  // an alias ends in a dot byte (0x2E is no trail byte), so the last dot is that one.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// What two names compare by when their stems are compared ignoring case.
std::string stem_key(const std::string& cp932_name) {
  std::string key = dos_stem(cp932_name);
  for (size_t i = 0; i < key.size(); i += char_size(key, i))
    if (char_size(key, i) == 1) key[i] = cp932::to_upper(key[i]);
  return key;
}

std::string_view folder_key(std::string_view host_dir) {
  while (host_dir.size() > 1 && host_dir.back() == '/') host_dir.remove_suffix(1);
  return host_dir;
}

// The aliases made in one host folder. An alias takes its own name and the names made beside
// it from its stem (NAME.bak, NAME.rst), as every other file of the folder does: two of them
// meet exactly when their stems are the same ignoring case, so no two aliases share a stem.
struct FolderAliases {
  std::unordered_map<std::string, std::string> alias_of;   // by host name
  std::unordered_map<std::string, std::string> host_of;    // by stem_key of the alias
  // The number to try first for the aliases of one first alias (by its stem_key): a folder of
  // thousands of captures named alike would otherwise try every number given before, each
  // time. A number once given is not given again while the process lives.
  std::unordered_map<std::string, int> next_number;
};

// Every path the program resolves asks here: a folder is found without a copy of its path.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};
using AliasTable = std::unordered_map<std::string, FolderAliases, PathHash, std::equal_to<>>;

AliasTable& aliases() {
  static AliasTable made;
  return made;
}

FolderAliases& aliases_in(const std::string& host_dir) {
  std::string_view key = folder_key(host_dir);
  auto found = aliases().find(key);
  if (found != aliases().end()) return found->second;
  return aliases().emplace(std::string(key), FolderAliases()).first->second;
}

// Whether another entry's name has the alias's stem.
bool taken(const std::string& key, const std::string& host_name, const FolderEntries& entries) {
  int others = entries.with_stem(key);
  if (others > 0 && stem_key(platform::utf8_to_cp932(host_name)) == key) --others;
  return others > 0;
}

}  // namespace

std::string alias_with_number(const std::string& host_name, int n) {
  Parts parts = alias_parts(cp932_or_unfit(host_name));
  std::string tail = "~" + std::to_string(n);
  std::string base = clipped(parts.base, std::min(kAliasStem, kAliasRoom - tail.size()));
  if (base.empty()) base = kUnfit;
  std::string alias = base + tail;
  std::string ext = clipped(parts.ext, kExtRoom);
  return ext.empty() ? alias : alias + "." + ext;
}

bool is_own_dos_name(const std::string& host_name) {
  std::string name = platform::utf8_to_cp932(host_name);
  return platform::cp932_to_utf8(name) == host_name && is_8_3_name(name);
}

namespace {

bool is_folder(const std::string& host_dir, const dirent* e) {
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return stat((host_dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FolderEntries FolderEntries::read(const std::string& host_dir) {
  FolderEntries entries;
  DIR* d = opendir(host_dir.c_str());
  if (!d) return entries;
  entries.readable_ = true;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    entries.names_.emplace_back(e->d_name);
    if (is_folder(host_dir, e)) entries.folders_.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(entries.names_.begin(), entries.names_.end());
  std::sort(entries.folders_.begin(), entries.folders_.end());
  for (const std::string& name : entries.names_) ++entries.stems_[stem_key(platform::utf8_to_cp932(name))];
  return entries;
}

int FolderEntries::with_stem(const std::string& key) const {
  auto found = stems_.find(key);
  return found == stems_.end() ? 0 : found->second;
}

std::string dos_name_of_entry(const std::string& host_dir, const std::string& host_name,
                              const FolderEntries& entries) {
  if (is_own_dos_name(host_name)) return platform::utf8_to_cp932(host_name);
  return alias_of_entry(host_dir, host_name, entries);
}

std::string alias_of_entry(const std::string& host_dir, const std::string& host_name) {
  return alias_of_entry(host_dir, host_name, FolderEntries::read(host_dir));
}

namespace {

bool is_hidden(const std::string& host_name) { return host_name[0] == '.'; }

std::string make_alias(FolderAliases& made, const std::string& host_name, const FolderEntries& entries) {
  if (auto known = made.alias_of.find(host_name); known != made.alias_of.end()) {
    // A file made since under one of its names (a copy named 2024-0~1.LOG) takes the name back.
    std::string key = stem_key(known->second);
    if (!taken(key, host_name, entries)) return known->second;
    made.host_of.erase(key);
    made.alias_of.erase(known);
  }
  int& next = made.next_number[stem_key(alias_with_number(host_name, 1))];
  for (int n = std::max(next, 1); n <= kMostAliasNumber; ++n) {
    std::string alias = alias_with_number(host_name, n);
    std::string key = stem_key(alias);
    if (made.host_of.count(key) || taken(key, host_name, entries)) continue;
    made.host_of.emplace(key, host_name);
    made.alias_of.emplace(host_name, alias);
    next = n + 1;
    return alias;
  }
  return {};
}

void name_folders(FolderAliases& made, const FolderEntries& entries) {
  for (const std::string& folder : entries.folders())
    if (!is_hidden(folder) && !is_own_dos_name(folder)) make_alias(made, folder, entries);
}

}  // namespace

std::string alias_of_entry(const std::string& host_dir, const std::string& host_name, const FolderEntries& entries) {
  FolderAliases& made = aliases_in(host_dir);
  if (!made.alias_of.count(host_name)) name_folders(made, entries);
  return make_alias(made, host_name, entries);
}

void name_long_folders(const std::string& host_dir) {
  FolderEntries entries = FolderEntries::read(host_dir);
  if (!entries.folders().empty()) name_folders(aliases_in(host_dir), entries);
}

std::string long_host_name(const std::string& host_path) {
  std::string name = host_path.substr(host_path.find_last_of('/') + 1);
  return is_own_dos_name(name) ? std::string() : name;
}

bool aliased_host_name(const std::string& host_dir, const std::string& dos_name, std::string& host_name) {
  const AliasTable& made = aliases();
  if (made.empty()) return false;
  auto folder = made.find(folder_key(host_dir));
  if (folder == made.end()) return false;
  auto host = folder->second.host_of.find(stem_key(dos_name));
  if (host == folder->second.host_of.end()) return false;
  const std::string& alias = folder->second.alias_of.at(host->second);
  if (cp932::equal_ignoring_case(alias, dos_name)) return host_name = host->second, true;
  for (const char* ext : kBesideLogExts)
    if (cp932::equal_ignoring_case(dos_stem(alias) + "." + ext, dos_name))
      return host_name = with_host_extension(host->second, ext), true;
  return false;
}

std::string with_host_extension(const std::string& host_name, const std::string& ext) {
  size_t dot = host_name.find_last_of('.');
  if (dot == std::string::npos || host_name.find_first_not_of('.') > dot) return host_name + "." + ext;
  return host_name.substr(0, dot + 1) + ext;
}

}  // namespace dos
