// Resolution of DOS paths to host paths, and the drive table behind it.
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp932.h"

namespace dos {
namespace {

using platform::cp932_to_utf8;
using platform::utf8_to_cp932;

struct NameSpace {
  std::string prefix;
  std::array<std::string, 26> mapped;       // drives mapped for this process
  std::array<std::string, 26> current_dirs;  // "\" or "\DIR\SUB", per drive
  char current = 'C';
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

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

int drive_index(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

bool is_directory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// Splits at backslashes and slashes; a double-byte character's second byte never splits.
std::vector<std::string> split_components(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (lead_byte(c) && p[1]) {
      part += *p++;
      part += *p;
    } else if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Takes "." and ".." out; ".." at the root stays at the root, as on DOS.
void push_component(std::vector<std::string>& parts, const std::string& comp) {
  if (comp == ".") return;
  if (comp == "..") {
    if (!parts.empty()) parts.pop_back();
    return;
  }
  parts.push_back(comp);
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
  if (rest[0] != '\\' && rest[0] != '/') {
    for (const std::string& c : split_components(current_dir(out.drive).c_str()))
      push_component(out.parts, c);
  }
  for (const std::string& c : split_components(rest)) push_component(out.parts, c);
  return out;
}

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (lead_byte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// "45." names the file "45", as on DOS.
std::string without_empty_extension(const std::string& comp) {
  if (comp.size() > 1 && comp.back() == '.' && comp != "..") return comp.substr(0, comp.size() - 1);
  return comp;
}

// The host name of one component in `dir`: the exact name if it exists, else the first entry
// that equals it ignoring case, else the name as given (in the host's UTF-8).
std::string match_component(const std::string& dir, const std::string& comp) {
  std::string wanted = without_empty_extension(comp);
  std::string host_name = cp932_to_utf8(wanted);
  if (exists(dir + "/" + host_name)) return host_name;
  DIR* d = opendir(dir.c_str());
  if (!d) return host_name;
  std::string found = host_name;
  while (dirent* e = readdir(d)) {
    if (same_name_ignoring_case(utf8_to_cp932(e->d_name), wanted)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string join_host(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string default_prefix() {
  if (const char* p = std::getenv("SNIPEX_PREFIX"); p && *p) return p;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.snipex";
}

void use_prefix(const std::string& host_dir) {
  NameSpace& s = space();
  s.prefix = host_dir;
  for (std::string& m : s.mapped) m.clear();
  s.current_dirs.fill("\\");
  s.current = 'C';
}

const std::string& prefix_dir() { return space().prefix; }

bool map_drive(char letter, const std::string& host_dir) {
  int i = drive_index(letter);
  if (i < 0) return false;
  space().mapped[i] = host_dir;
  space().current_dirs[i] = "\\";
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
  std::string link = s.prefix + "/dosdevices/" + static_cast<char>('a' + i) + ":";
  if (is_directory(link)) return link;
  if (i == 'Z' - 'A') return "/";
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
  if (!is_directory(to_host(dos_path))) return false;
  std::string dir;
  for (const std::string& c : p.parts) dir += "\\" + c;
  space().current_dirs[p.drive - 'A'] = dir.empty() ? "\\" : dir;
  return true;
}

std::string to_host(const char* dos_path) {
  Parsed p = parse(dos_path);
  std::string host = drive_root(p.drive);
  if (host.empty()) host = space().prefix + "/dosdevices/" + static_cast<char>(p.drive - 'A' + 'a') + ":";
  for (const std::string& c : p.parts) host = join_host(host, match_component(host, c));
  return host;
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
  for (unsigned char c : name) {
    if (c < 0x20 || (c != '.' && std::strchr(kRefused, c))) return false;
  }
  return true;
}

}  // namespace dos
