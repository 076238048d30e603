// Mapping host folders into the DOS name space, with a drive of its own where needed.
#include "cli/dos_paths.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/seam/host_files.h"

namespace {

constexpr size_t kRoomForName = 1 + 12;  // a backslash and an 8.3 name

std::string real_path(const std::string& host) {
  char resolved[PATH_MAX];
  return realpath(host.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string mapped_drive_for(const std::string& real, std::string& error) {
  for (char l = 'D'; l <= 'Y'; ++l) {
    std::string root = dos::drive_root(l);
    if (!root.empty() && real_path(root) == real) return std::string(1, l) + ":\\";
  }
  char letter = dos::free_drive_letter();
  if (!letter) {
    error = "no free drive letter for " + real;
    return {};
  }
  dos::map_drive(letter, real);
  return std::string(1, letter) + ":\\";
}

// Whether two host paths name the same file, or both name nothing.
bool same_file(const std::string& a, const std::string& b) {
  host::FileState sa = host::state_of(a, host::Links::kFollowed), sb = host::state_of(b, host::Links::kFollowed);
  return sa.exists == sb.exists && (!sa.exists || sa.same_inode(sb));
}

// `text` (UTF-8, as the terminal gives it) in code page 932; empty with `error` set about
// `path` when it has no such form.
std::string cp932_of(const std::string& text, const std::string& path, std::string& error) {
  std::string converted;
  size_t failed_at = 0;
  if (platform::utf8_to_cp932_exact(text, converted, failed_at)) return converted;
  error = path + ": " + (platform::is_utf8(text) ? "a character of it has no code page 932 (Shift-JIS) form"
                                                 : "not UTF-8, as the terminal's text should be");
  return {};
}

void split_host(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.find_last_of('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_dos_form(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string dos_form_text(const std::string& path, std::string& error) { return cp932_of(path, path, error); }

// A host folder's own names can read otherwise in a DOS path ("logs\..\outside" is one name
// on the host, three steps in DOS; "logs." loses its dot), so the DOS path through a drive is
// taken only when it leads back to the same folder. A drive of its own always does.
std::string dos_folder(const std::string& host_dir, std::string& error) {
  std::string real = real_path(host_dir);
  if (real.empty()) {
    error = host_dir + ": no such folder";
    return {};
  }
  std::string dos = dos::from_host(real);
  if (!dos.empty() && platform::is_ascii(dos) && dos.size() + kRoomForName <= dos::kMaxPath &&
      same_file(dos::to_host(dos.c_str()), real))
    return dos;
  return mapped_drive_for(real, error);
}

bool names_same_file(const std::string& host_path, const std::string& dos_path) {
  return same_file(host_path, dos::to_host(dos_path.c_str()));
}

std::string dos_file(const std::string& path, std::string& error) {
  if (is_dos_form(path)) return dos_form_text(path, error);
  std::string dir, name;
  split_host(path, dir, name);
  std::string folder = dos_folder(dir, error);
  if (folder.empty()) return {};
  std::string dos_name = cp932_of(name, path, error);
  if (!error.empty()) return {};
  std::string dos = folder + (folder.back() == '\\' ? "" : "\\") + dos_name;
  if (dos.size() > static_cast<size_t>(dos::kMaxPath)) {
    error = path + ": the name is too long";
    return {};
  }
  if (!names_same_file(path, dos)) {
    error = path + ": the name reads as another file in DOS form";
    return {};
  }
  return dos;
}

std::string dos_dir(const std::string& path, std::string& error) {
  return is_dos_form(path) ? dos_form_text(path, error) : dos_folder(path, error);
}
