// Short names for host files whose own names DOS cannot hold: "2024-06-11-nifty.log" is
// known inside the program as 2024-0~1.LOG, made the way Windows makes the short names of
// long ones.
//
// An alias lives as long as the process: a run names the same file by the same alias from
// its start to its end, while another run may number it otherwise. The DOS name space resolves
// an alias, and the names the program makes beside a log from its name (its backup NAME.bak,
// a rest put aside as NAME.rst), to the host names they stand for, so that every host
// operation happens on the host's own names. Nothing stored outside the process should keep
// an alias.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace dos {

/// The largest number an alias takes before none is made.
constexpr int kMostAliasNumber = 999999;

/// The extensions of the names a run makes beside a log from the log's own name: its backup,
/// and its rest put aside when the log changed while it was split.
constexpr char kLogBackupExt[] = "bak";
constexpr char kRestAsideExt[] = "rst";
constexpr const char* kBesideLogExts[] = {kLogBackupExt, kRestAsideExt};

/// The alias of the host name `host_name` (UTF-8) with the number `n`, in code page 932: the
/// name's characters in code page 932 (a character that has none becomes "_"), blanks and
/// leading dots dropped, the dots but the last dropped, ASCII letters in capitals, the bytes
/// DOS refuses in names as "_"; then up to six bytes of what stands before the last dot
/// (fewer for a number of more than one digit, never half of a double-byte character), "~",
/// the number, and a dot and up to three bytes of what follows the last dot, if anything does.
std::string alias_with_number(const std::string& host_name, int n);

/// The names of one host folder, read once for naming many of its entries, in byte order.
class FolderEntries {
 public:
  /// Empty when the folder cannot be read.
  static FolderEntries read(const std::string& host_dir);
  bool readable() const { return readable_; }
  const std::vector<std::string>& names() const { return names_; }
  /// The names of the subfolders (links to folders among them).
  const std::vector<std::string>& folders() const { return folders_; }
  /// How many of the names have the stem (the name before its last dot, in code page 932,
  /// ASCII letters in capitals) `key`.
  int with_stem(const std::string& key) const;

 private:
  bool readable_ = false;
  std::vector<std::string> names_;
  std::vector<std::string> folders_;
  std::unordered_map<std::string, int> stems_;
};

/// The name that the entry `host_name` of the host folder `host_dir` is known by in DOS
/// paths: its code page 932 form when that is a valid 8.3 name that converts back to it, else
/// its alias (alias_of_entry).
std::string dos_name_of_entry(const std::string& host_dir, const std::string& host_name,
                              const FolderEntries& entries);

/// The alias of the entry, whatever its own name; empty when every number is taken. Its number
/// is the first, after those this process gave to names alike, whose names (the alias, and
/// NAME.bak and NAME.rst made from it) meet no other entry's names nor another alias's: the
/// stems differ ignoring case. It is made once and kept
/// while no entry comes to take one of its names. Before the first alias of a file is made,
/// the folder's subfolders of long names are named, in byte order: a folder's alias depends on
/// the folder's names alone, so that a path remembered from an earlier run of the program
/// ("C:\LOGS\MYLOGS~1") leads to the same folder while its names stay as they were.
std::string alias_of_entry(const std::string& host_dir, const std::string& host_name);
std::string alias_of_entry(const std::string& host_dir, const std::string& host_name, const FolderEntries& entries);

/// Names the subfolders of long names of the folder (see alias_of_entry).
void name_long_folders(const std::string& host_dir);

/// True when `host_name` is known in DOS paths by its own name (see dos_name_of_entry).
bool is_own_dos_name(const std::string& host_name);

/// The name of the file at `host_path` where DOS cannot hold it (the run knows that file by an
/// alias), else empty: what a person reads of a log whose alias means nothing to them.
std::string long_host_name(const std::string& host_path);

/// The host name that the DOS name `dos_name` (a component of a path) stands for in the host
/// folder `host_dir`, before any file of that very name: an alias made in this process, or a
/// name made beside it from the alias; false for any other name.
bool aliased_host_name(const std::string& host_dir, const std::string& dos_name, std::string& host_name);

/// The host name with its last extension replaced by `ext` (no dot), or `ext` added where the
/// name has none; leading dots start no extension (".profile" gives ".profile.bak").
std::string with_host_extension(const std::string& host_name, const std::string& ext);

}  // namespace dos
