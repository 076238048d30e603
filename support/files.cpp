// File helpers over the DOS file services; every failure ends in fatal_error.
#include "support/files.h"

#include <cstring>

#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

File* open_file(const char* path, const char* mode) {
  File* file = File::open(path, mode);
  if (!file) fatal_error(format_text(kOpenFailed, path, mode).c_str());
  return file;
}

bool close_file(File* file) { return File::close(file); }

int read_file(char* buffer, int size, File* file) {
  int length = file->read_piece(buffer, size);
  // A script or settings file cut short by a read error would be taken for the whole file.
  if (length == 0 && file->read_failed()) fatal_error(kReadFailed);
  if (length == 0) return 0;
  if (buffer[length - 1] != '\n') fatal_error(kReadFailed);
  buffer[length - 1] = 0;
  return 1;
}

void rename_file(const char* old_path, const char* new_path) {
  if (!dos::rename_file(old_path, new_path)) fatal_error(kRenameFailed);
}

void delete_file(const char* path) {
  if (!dos::remove_file(path)) fatal_error(kDeleteFailed);
}

void rename_ext(const char* path, const char* ext) {
  char copy[kPathSize];
  if (!copy_text(copy, sizeof copy, path)) fatal_error(kRenameFailed);
  change_ext(copy, ext);
  rename_file(path, copy);
}

int file_exists(const char* path) { return dos::exists(path) ? 1 : 0; }
