// The DOS name space over the host: drives, current directories and path resolution.
//
// Drive C: is the prefix's drive_c folder, further drives are links dosdevices/<letter>: in
// the prefix, and Z: is the host root unless a link says otherwise. A drive can also be mapped
// for the life of the process, as subst would, without touching the prefix.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

constexpr int kMaxPath = 79;  // the program's path buffers hold 80 bytes

/// $SNIPEX_PREFIX, else ~/.snipex.
std::string default_prefix();
/// Makes `host_dir` the prefix; every drive's current directory becomes its root, C: current.
void use_prefix(const std::string& host_dir);
const std::string& prefix_dir();

/// Maps `letter` to a host folder for this process only; false for a bad letter.
bool map_drive(char letter, const std::string& host_dir);
/// The first letter from D: on that names no drive, or 0 when every letter is taken.
char free_drive_letter();
/// The host folder of a drive, or empty when the drive does not exist.
std::string drive_root(char letter);

char current_drive();
bool set_current_drive(char letter);
/// The current directory of a drive without the drive, always beginning with a backslash.
std::string current_dir(char letter);
/// Changes the current directory of the path's drive (not the current drive); false when
/// the path is not an existing directory.
bool change_dir(const char* dos_path);

/// The host path of a DOS path; components are matched case-insensitively, exact match first
/// (but for the aliases of long names, which come before all: platform/dos/short_names.h).
/// A component that does not exist keeps the case it was given (it names a file to create).
std::string to_host(const char* dos_path);
/// The host path of a DOS path that names a folder: the same, but that a last component of a
/// "~" that names nothing yet may be the alias of a subfolder of a long name
/// (see platform/dos/short_names.h).
std::string to_host_folder(const char* dos_path);
/// The same as to_host, with `known_missing` true when the lookups on the way proved that no file is
/// there (false: there may be one).
std::string to_host(const char* dos_path, bool& known_missing);
/// While one lives, each DOS path pinned through it resolves to the host path it had when
/// pinned, without a look: the few files of one operation (the rewrite of an index, its backup
/// and the merged file) are looked up once, not at each step. The first resolution decides
/// the host name, even once the file it found is gone; a name that found no file keeps the
/// case given. Only this program's own steps may change the pinned names while it lives.
class PinnedNames {
 public:
  PinnedNames() = default;
  PinnedNames(const PinnedNames&) = delete;
  PinnedNames& operator=(const PinnedNames&) = delete;
  ~PinnedNames();
  /// Resolves `dos_path` now and pins it; its host path.
  std::string pin(const std::string& dos_path);
  /// Pins `dos_path` to a host path found otherwise (a name just found free in a known folder).
  void pin_as(const std::string& dos_path, const std::string& host_path);
};

/// The device and inode of the regular file at `host`, when the last lookup made found it so
/// and this program has made no call since; false otherwise.
bool just_found(const std::string& host, uint64_t& device, uint64_t& inode);

/// Whether something exists at to_host(dos_path) (lstat), learnt from the lookups that
/// resolving it makes anyway where they tell.
bool exists_on_host(const char* dos_path);
/// The absolute DOS form of an absolute DOS path ("C:\LOGS\A.LOG"), resolved against the
/// current drive and directory, with "." and ".." taken out.
std::string absolute(const char* dos_path);
/// The DOS path of a host path, through the drive whose folder holds it (the deepest one);
/// empty when no drive holds it.
std::string from_host(const std::string& host_path);

/// C:\WINDOWS, the folder drive_c/windows of the prefix.
std::string windows_directory();

/// True for a name of 1 to 8 bytes, optionally a dot and 0 to 3 bytes, without the bytes
/// that DOS refuses in names.
bool is_8_3_name(const std::string& name);

}  // namespace dos
