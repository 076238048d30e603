// Links told apart by where they lead, through the real paths of the link and of its folder.
#include "platform/dos/folder_links.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/cp932/cp932.h"
#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_names.h"

namespace dos {
namespace {

std::string real_path(const std::string& host) {
  char resolved[PATH_MAX];
  return realpath(host.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string folder_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// The DOS folder part of a DOS path, up to and including its last backslash or colon.
std::string dos_folder_of(const char* dos_path) {
  return std::string(dos_path, cp932::name_start(dos_path, true));
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

LinkKind link_kind(const std::string& host, std::string& target) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return LinkKind::kNone;
  std::string folder = real_path(folder_of(host));
  target = real_path(host);
  if (folder.empty() || target.empty()) return LinkKind::kElsewhere;
  std::string inside = folder == "/" ? folder : folder + "/";
  return target.compare(0, inside.size(), inside) == 0 ? LinkKind::kInside : LinkKind::kElsewhere;
}

std::string follow_link_inside(const char* dos_path) {
  std::string host = to_host(dos_path);
  std::string target;
  LinkKind kind = link_kind(host, target);
  if (kind == LinkKind::kNone) return dos_path;
  if (kind == LinkKind::kInside) {
    std::string folder = real_path(folder_of(host));
    std::string below = target.substr(folder == "/" ? 1 : folder.size() + 1);
    std::string dos = dos_folder_of(dos_path);
    for (char c : platform::utf8_to_cp932(below)) dos += c == '/' ? '\\' : c;
    // A name that reads otherwise in DOS form would lead the program to another file.
    if (same_file(to_host(dos.c_str()), target)) return dos;
  }
  errno = ELOOP;
  return {};
}

}  // namespace dos
