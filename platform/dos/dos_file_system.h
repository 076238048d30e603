// The DOS file services on whole files: delete, rename, existence, folders, unique names, and
// putting what was written on the disk. Each takes DOS paths, resolved through dos_names.h.
#pragma once

#include <string>

#include "platform/seam/host_files.h"

namespace dos {

using FileId = host::FileId;

/// Which file a path names now, links followed; none when nothing is there.
FileId file_id(const char* dos_path);

/// Deletes a file; false with errno set on failure.
bool remove_file(const char* dos_path);
/// Renames a file (a relative new path is taken in the current directory).
bool rename_file(const char* old_path, const char* new_path);
/// True when something exists at the path.
bool exists(const char* dos_path);
/// The size of the regular file at the path; false when there is none.
bool file_size(const char* dos_path, long long& bytes);
/// The size of the regular file at a host path (in a run that changes no file, as it sees it).
bool host_file_size(const std::string& host_path, long long& bytes);
/// The host path of the file that the DOS path names, as an open would find it (to_host, or
/// in a run that changes no file the name it made in memory).
std::string file_host_path(const char* dos_path);
bool is_directory(const char* dos_path);
/// Puts everything written so far on the file systems that hold the given folders (each file
/// system once) on disk, file data and directory entries alike. A folder that cannot be opened
/// is passed over; false when a file system reports a write that did not reach the disk.
bool sync_file_systems(const char* dos_dir, const char* other_dos_dir);

/// How many unique names a template gives, and the n-th of them (from 0) written over the six
/// bytes at `six`: two capitals, a dot and three capitals, counting from A, the last position
/// fastest.
constexpr long kUniqueNames = 26L * 26 * 26 * 26 * 26;
void fill_unique_name(char* six, long n);
/// Replaces the six X at the end of `tmpl` with two capitals, a dot and three capitals,
/// the first combination (counting from A, last position fastest) for which no file exists
/// in the current directory. False when the template does not end in XXXXXX or no name is free.
bool make_unique_name(char* tmpl);

}  // namespace dos
