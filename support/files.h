// Opening, reading, renaming and deleting files, each reporting its own failures.
#pragma once

#include "platform/dos_file.h"

using File = dos::DosFile;

/// Opens `path` in text mode with "r", "w" or "a+"; a failure is fatal with the path and mode,
/// or for "a+" through a link that leads out of its folder, with the path and why.
/// `existed`, when given, tells whether the file was there before.
File* open_file(const char* path, const char* mode, bool* existed = nullptr);
/// Closes a file opened with open_file; false when a write or the close failed. A file opened
/// with "a+" may be kept open and written later (see platform/kept_files.h): a failure then is
/// fatal with its path, from whichever of these calls lets it go.
bool close_file(File* file);
/// Writes out and closes the files kept open after their close; a failure is fatal.
void close_kept_files();
/// Reads the next line into `buffer` of `size` bytes without its newline: 1, or 0 at the end.
/// A line that has no newline (too long, or the last line of the file) is fatal, and so is a
/// read error.
int read_file(char* buffer, int size, File* file);
void rename_file(const char* old_path, const char* new_path);
void delete_file(const char* path);
/// Renames `path` to the same path with the extension `ext`; `path` is not changed.
void rename_ext(const char* path, const char* ext);
int file_exists(const char* path);

constexpr const char kOpenFailed[] = "ファイル(%s mode=%s)をオープンできません.";
constexpr const char kReadFailed[] = "read_file";
/// An output file that is a symbolic link to a file outside its folder, or to nothing.
constexpr const char kLinkRefused[] = "ファイル(%s)はフォルダの外か、ないファイルを指すリンクなので、書き込めません.";
/// A write or the close of a file written failed (the disk is full, the file too large...).
constexpr const char kWriteFailed[] = "ファイル(%s)に書き込めません.";
/// A read failed part way through a file (a disk or network error), which then read as ended.
constexpr const char kReadError[] = "ファイル(%s)を読み込めません.";
constexpr const char kRenameFailed[] = "Aborted at rename_file()";
constexpr const char kDeleteFailed[] = "Aborted at delete_file()";
