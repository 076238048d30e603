// Path and file-name edits on the program's 80-byte path buffers.
#pragma once

constexpr int kPathSize = 80;  // 79 bytes of path and the zero byte
constexpr int kNameSize = 13;  // an 8.3 name and the zero byte

/// Replaces the extension of the file name that ends `path` with `ext`, or appends a dot and
/// `ext`; returns `path`, which holds `size` bytes. A result that does not fit is fatal.
char* change_ext(char* path, const char* ext, int size = kPathSize);
/// `dir`, a backslash unless `dir` ends with one, then `name`, into `dest` of `size` bytes.
/// A result that does not fit is fatal: a cut path would name another file.
char* join_path(char* dest, const char* dir, const char* name, int size = kPathSize);

/// Ends the program with the message that `path` is too long for the program's buffers.
[[noreturn]] void fatal_path_too_long(const char* path);
