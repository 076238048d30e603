// Resolution of DOS paths to host paths, and the drive table behind it.
#include "platform/dos/dos_names.h"
#include "platform/dos/short_names.h"
#include "platform/seam/system_calls.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cp932/cp932.h"
#include "platform/cp932/cp932_text.h"
#include "platform/cache/folder_index.h"
#include "platform/cache/open_outputs.h"

namespace dos {
namespace {

using platform::cp932_to_utf8;
using platform::utf8_to_cp932;

constexpr size_t kKnownFolders = 64;  // a run resolves paths in a handful of folders
constexpr size_t kUsualDepth = 8;     // components of a path, to reserve room for

struct NameSpace {
  std::string prefix;
  std::array<std::string, 26> mapped;       // drives mapped for this process
  std::array<std::string, 26> current_dirs;  // "\" or "\DIR\SUB", per drive
  char current = 'C';
  /// Host folders found by exact names, by drive root and DOS components (see resolve_folder).
  std::unordered_map<std::string, std::string> folders;
  /// Whether the prefix has a link for Z:, once asked: every path on Z: would otherwise cost a
  /// stat of the link, which is nearly always missing. Asked again after a change of prefix or
  /// of the drive table.
  enum class ZLink { kUnknown, kFolder, kNone } z_link = ZLink::kUnknown;
  /// Host paths by DOS path as given, while a PinnedNames lives.
  std::unordered_map<std::string, std::string> pinned;
};

NameSpace& space() {
  static NameSpace s = [] {
    NameSpace n;
    n.prefix = default_prefix();
    n.current_dirs.fill("\\");
    return n;
  }();
  return s;
}

int drive_index(char letter) {
  letter = cp932::to_upper(letter);
  return cp932::is_capital(letter) ? letter - 'A' : -1;
}

bool is_directory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The regular file that the last lookup found by its lstat: asked for its identity before
// this program has made another call (an index's backup checked against the log's files), it
// needs no second one.
struct LastFound {
  std::string host;
  uint64_t device = 0;
  uint64_t inode = 0;
  unsigned long long calls = ~0ULL;
};

LastFound& last_found() {
  static LastFound found;
  return found;
}

bool exists(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) {
    LastFound& found = last_found();
    found.host.assign(host);
    found.device = st.st_dev;
    found.inode = st.st_ino;
    found.calls = platform::sys::calls_made();
  }
  return true;
}

// Takes "." and ".." out; ".." at the root stays at the root, as on DOS.
void add_component(std::vector<std::string>& parts, std::string_view comp) {
  if (comp.empty() || comp == ".") return;
  if (comp == "..") {
    if (!parts.empty()) parts.pop_back();
    return;
  }
  parts.emplace_back(comp);
}

// Splits at backslashes and slashes; a double-byte character's second byte never splits.
void add_components(std::vector<std::string>& parts, const char* text) {
  const char* start = text;
  for (const char* p = text;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0 || c == '\\' || c == '/') {
      add_component(parts, std::string_view(start, static_cast<size_t>(p - start)));
      if (c == 0) return;
      start = p + 1;
    } else if (cp932::char_size(p) == 2) {
      ++p;
    }
  }
}

struct Parsed {
  char drive;
  std::vector<std::string> parts;  // from the drive's root
};

Parsed parse(const char* dos_path) {
  NameSpace& s = space();
  Parsed out{s.current, {}};
  const char* rest = dos_path;
  if (drive_index(dos_path[0]) >= 0 && dos_path[1] == ':') {
    out.drive = static_cast<char>(drive_index(dos_path[0]) + 'A');
    rest = dos_path + 2;
  }
  out.parts.reserve(kUsualDepth);
  if (rest[0] != '\\' && rest[0] != '/') add_components(out.parts, current_dir(out.drive).c_str());
  add_components(out.parts, rest);
  return out;
}

// "45." names the file "45", as on DOS.
std::string without_empty_extension(const std::string& comp) {
  // A name of dots alone keeps them all: "..." cut to ".." would climb out of its folder.
  if (comp.size() > 1 && comp.back() == '.' && comp.find_first_not_of('.') != std::string::npos)
    return comp.substr(0, comp.size() - 1);
  return comp;
}

std::string join_host(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The first entry of `dir` that equals `wanted` ignoring case, else `host_name`.
std::string scan_folder(const std::string& dir, const std::string& wanted, const std::string& host_name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return host_name;
  std::string found = host_name;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    bool same = platform::is_ascii(name) ? cp932::equal_ignoring_case(name, wanted)
                                         : cp932::equal_ignoring_case(utf8_to_cp932(name), wanted);
    if (same) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

struct Match {
  std::string name;
  bool exact;
};

// A folder named by an alias that this process has not made yet (a path remembered from the
// last time the program ran, "C:\LOGS\MYLOGS~1"): the folder's subfolders of long names are
// named, and the alias looked up again. Files are never named this way: an OPEN of a name with
// a "~" must not find a long file that nothing had named.
bool alias_named_now(const std::string& dir, const std::string& wanted, std::string& aliased) {
  if (wanted.find('~') == std::string::npos) return false;
  name_long_folders(dir);
  return aliased_host_name(dir, wanted, aliased) && is_directory(join_host(dir, aliased));
}

// The host name of one component in `dir`: the long name that it is the alias of, else the
// exact name if it exists, else the first entry that equals it ignoring case, else the name as
// given (in the host's UTF-8). An alias is the name of its file for as long as it lives, as a
// short name is on Windows: a file made later under the same name does not take it over (the
// next listing gives the long file another alias).
Match match_component(const std::string& dir, const std::string& comp, bool folder) {
  std::string wanted = without_empty_extension(comp);
  std::string host_name = cp932_to_utf8(wanted);
  if (std::string aliased; aliased_host_name(dir, wanted, aliased)) return {aliased, false};
  if (exists(join_host(dir, host_name))) return {host_name, true};
  // A folder that collects thousands of output files would otherwise be read through for
  // every file created in it.
  if (find_ignoring_case(dir, wanted) == Presence::kAbsent) {
    if (std::string aliased; folder && alias_named_now(dir, wanted, aliased)) return {aliased, false};
    return {host_name, false};
  }
  return {scan_folder(dir, wanted, host_name), false};
}

// The folder under which the paths of a drive resolve: its root where it has one, else the place
// of its link (a path on a missing drive names nothing that exists). Only Z: needs a look at
// the prefix, being the host root unless a link says otherwise.
std::string link_of(const NameSpace& s, int drive_index) {
  return s.prefix + "/dosdevices/" + static_cast<char>('a' + drive_index) + ":";
}

bool z_has_link(NameSpace& s) {
  if (s.z_link == NameSpace::ZLink::kUnknown)
    s.z_link = is_directory(link_of(s, 'Z' - 'A')) ? NameSpace::ZLink::kFolder : NameSpace::ZLink::kNone;
  return s.z_link == NameSpace::ZLink::kFolder;
}

std::string root_for_paths(char drive) {
  int i = drive - 'A';
  NameSpace& s = space();
  if (!s.mapped[i].empty()) return s.mapped[i];
  if (i == 'C' - 'A') return s.prefix + "/drive_c";
  if (i == 'Z' - 'A' && !z_has_link(s)) return "/";
  return link_of(s, i);
}

std::string folder_key(const std::string& root, const std::vector<std::string>& parts, size_t count) {
  std::string key = root;
  key += '\0';
  for (size_t i = 0; i < count; ++i) {
    key += parts[i];
    key += '\\';
  }
  return key;
}

// The remembered host folder of a folder key (see resolve_folder), not yet checked.
const std::string* known_folder(const std::string& key) {
  const std::unordered_map<std::string, std::string>& known = space().folders;
  auto it = known.find(key);
  return it == known.end() ? nullptr : &it->second;
}

// The host folder of the first `count` components under `root`. A folder whose every
// component was found by its exact name is remembered: while it exists, each of its components
// still exists under that name, and an exact name is always taken first, so resolving it
// again would give it again. It is then checked with one lstat instead of an lstat per
// component (and a folder read per component found ignoring case).
std::string resolve_folder(const std::string& root, const std::vector<std::string>& parts, size_t count,
                           const std::string& key) {
  std::unordered_map<std::string, std::string>& known = space().folders;
  if (auto it = known.find(key); it != known.end()) {
    if (exists(it->second)) return it->second;
    known.erase(it);
  }
  std::string host = root;
  bool all_exact = true;
  for (size_t i = 0; i < count; ++i) {
    Match m = match_component(host, parts[i], true);
    all_exact = all_exact && m.exact;
    host = join_host(host, m.name);
  }
  if (all_exact && count > 0) {
    if (known.size() >= kKnownFolders) known.clear();
    known.emplace(key, host);
  }
  return host;
}

enum class Existence { kUnknown, kExists, kMissing };

struct Resolved {
  std::string host;
  Existence existence;  // what the lookups on the way found out about `host`
};

// `folder_at_end`: the path names a folder, which may go by an alias not made yet.
Resolved resolve_unpinned(const char* dos_path, bool folder_at_end) {
  Parsed p = parse(dos_path);
  std::string root = root_for_paths(p.drive);
  if (p.parts.empty()) return {root, Existence::kUnknown};
  size_t count = p.parts.size() - 1;
  std::string key = folder_key(root, p.parts, count);
  if (const std::string* folder = known_folder(key)) {
    // A file that exists by its exact name in a known folder also proves that the folder is
    // still there; so does an answer of the folder's index. The index is asked first: for a
    // name that is not there yet, as every new output's, it answers without a system call.
    std::string wanted = without_empty_extension(p.parts.back());
    std::string host_name = cp932_to_utf8(wanted);
    std::string exact = join_host(*folder, host_name);
    if (std::string aliased; aliased_host_name(*folder, wanted, aliased))
      return {join_host(*folder, aliased), Existence::kUnknown};
    Presence presence = find_ignoring_case(*folder, wanted);
    if (presence == Presence::kAbsent) {
      if (std::string aliased; folder_at_end && alias_named_now(*folder, wanted, aliased))
        return {join_host(*folder, aliased), Existence::kUnknown};
      return {exact, Existence::kMissing};
    }
    if (exists(exact)) return {exact, Existence::kExists};
    if (presence == Presence::kPossible)
      return {join_host(*folder, scan_folder(*folder, wanted, host_name)), Existence::kUnknown};
  }
  std::string folder = resolve_folder(root, p.parts, count, key);
  Match last = match_component(folder, p.parts.back(), folder_at_end);
  return {join_host(folder, last.name), last.exact ? Existence::kExists : Existence::kUnknown};
}

Resolved resolve(const char* dos_path, bool folder = false) {
  const std::unordered_map<std::string, std::string>& pinned = space().pinned;
  if (!pinned.empty())
    if (auto it = pinned.find(dos_path); it != pinned.end()) return {it->second, Existence::kUnknown};
  return resolve_unpinned(dos_path, folder);
}

}  // namespace

PinnedNames::~PinnedNames() { space().pinned.clear(); }

std::string PinnedNames::pin(const std::string& dos_path) {
  std::string host = to_host(dos_path.c_str());
  space().pinned[dos_path] = host;
  return host;
}

void PinnedNames::pin_as(const std::string& dos_path, const std::string& host_path) {
  space().pinned[dos_path] = host_path;
}

std::string default_prefix() {
  if (const char* p = std::getenv("SNIPEX_PREFIX"); p && *p) return p;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.snipex";
}

void use_prefix(const std::string& host_dir) {
  NameSpace& s = space();
  // They are cached by DOS paths, which now name other files; no run is going on to fail.
  close_cached_outputs();
  cached_output_write_failure();
  s.prefix = host_dir;
  s.folders.clear();
  s.pinned.clear();
  s.z_link = NameSpace::ZLink::kUnknown;
  for (std::string& m : s.mapped) m.clear();
  s.current_dirs.fill("\\");
  s.current = 'C';
}

const std::string& prefix_dir() { return space().prefix; }

bool map_drive(char letter, const std::string& host_dir) {
  int i = drive_index(letter);
  if (i < 0) return false;
  NameSpace& s = space();
  close_cached_outputs();
  cached_output_write_failure();
  s.mapped[i] = host_dir;
  s.current_dirs[i].assign(1, '\\');  // not = "\\": g++ 12 at -O3 warns of a restrict overlap
  s.folders.clear();
  s.pinned.clear();
  s.z_link = NameSpace::ZLink::kUnknown;
  return true;
}

char free_drive_letter() {
  for (char l = 'D'; l <= 'Y'; ++l)
    if (drive_root(l).empty()) return l;
  return 0;
}

std::string drive_root(char letter) {
  int i = drive_index(letter);
  if (i < 0) return {};
  NameSpace& s = space();
  if (!s.mapped[i].empty()) return s.mapped[i];
  if (i == 'C' - 'A') return s.prefix + "/drive_c";
  if (i == 'Z' - 'A') return z_has_link(s) ? link_of(s, i) : "/";
  std::string link = link_of(s, i);
  if (is_directory(link)) return link;
  return {};
}

char current_drive() { return space().current; }

bool set_current_drive(char letter) {
  int i = drive_index(letter);
  if (i < 0 || drive_root(letter).empty()) return false;
  space().current = static_cast<char>('A' + i);
  return true;
}

std::string current_dir(char letter) {
  int i = drive_index(letter);
  return i < 0 ? "\\" : space().current_dirs[i];
}

bool change_dir(const char* dos_path) {
  Parsed p = parse(dos_path);
  if (!is_directory(to_host_folder(dos_path))) return false;
  std::string dir;
  for (const std::string& c : p.parts) dir += "\\" + c;
  space().current_dirs[p.drive - 'A'] = dir.empty() ? "\\" : dir;
  return true;
}

std::string to_host(const char* dos_path) { return resolve(dos_path).host; }

std::string to_host_folder(const char* dos_path) { return resolve(dos_path, true).host; }

std::string to_host(const char* dos_path, bool& known_missing) {
  Resolved r = resolve(dos_path);
  known_missing = r.existence == Existence::kMissing;
  return std::move(r.host);
}

bool just_found(const std::string& host, uint64_t& device, uint64_t& inode) {
  const LastFound& found = last_found();
  if (found.calls != platform::sys::calls_made() || found.host != host) return false;
  device = found.device;
  inode = found.inode;
  return true;
}

bool exists_on_host(const char* dos_path) {
  Resolved r = resolve(dos_path);
  if (r.existence != Existence::kUnknown) return r.existence == Existence::kExists;
  return exists(r.host);
}

std::string absolute(const char* dos_path) {
  Parsed p = parse(dos_path);
  std::string out(1, p.drive);
  out += ":";
  for (const std::string& c : p.parts) out += "\\" + c;
  if (p.parts.empty()) out += "\\";
  return out;
}

std::string from_host(const std::string& host_path) {
  char best = 0;
  size_t best_len = 0;
  std::string best_root;
  for (char l = 'A'; l <= 'Z'; ++l) {
    std::string root = drive_root(l);
    if (root.empty()) continue;
    char resolved[PATH_MAX];
    if (realpath(root.c_str(), resolved)) root = resolved;
    std::string with_slash = root.back() == '/' ? root : root + "/";
    bool holds = host_path == root || host_path.compare(0, with_slash.size(), with_slash) == 0;
    if (holds && (best == 0 || root.size() > best_len)) {
      best = l;
      best_len = root.size();
      best_root = with_slash;
    }
  }
  if (!best) return {};
  std::string rest = host_path.size() > best_root.size() ? host_path.substr(best_root.size()) : "";
  std::string out(1, best);
  out += ":\\";
  for (char c : utf8_to_cp932(rest)) out += c == '/' ? '\\' : c;
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

std::string windows_directory() { return "C:\\WINDOWS"; }

bool is_8_3_name(const std::string& name) {
  static const char kRefused[] = "\"*+,/:;<=>?[\\]| ";
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string::npos) return false;
  // The second byte of a double-byte character may be 0x5C, which is no backslash there.
  for (size_t i = 0; i < name.size(); i += cp932::char_size(name, i)) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (cp932::char_size(name, i) == 1 && (c < 0x20 || (c != '.' && std::strchr(kRefused, c)))) return false;
  }
  return true;
}

}  // namespace dos
