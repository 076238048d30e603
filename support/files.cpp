// File helpers over the DOS file services; every failure ends in fatal_error.
#include "support/files.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/dos_file_system.h"
#include "platform/cache/open_outputs.h"
#include "platform/host/scratch_file.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// Outputs cached open after their close are written out later, when they are let go (see
// platform/cache/open_outputs.h); a failure then belongs to that file, whatever call let it go.
// `opened` is a file the call has just opened, which the fatal error would otherwise leak.
void report_cached_output_write_failure(File* opened = nullptr) {
  std::string failed = dos::cached_output_write_failure();
  if (failed.empty()) return;
  File::close_for_good(opened);
  fatal_error(format_text(kWriteFailed, failed.c_str()).c_str());
}

}  // namespace

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    File::close_for_good(file_);
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

// Nothing may be thrown from here, and a file that goes this way is not cached for later: the
// run that held it is over.
OpenFile::~OpenFile() { File::close_for_good(file_); }

bool OpenFile::close() {
  File* file = file_;
  file_ = nullptr;
  bool ok = File::close(file);
  report_cached_output_write_failure();
  return ok;
}

// Closed first, so that nothing is written to the file once it is gone. Nothing is told:
// the run that made it has failed already.
TempFile::~TempFile() {
  file_ = OpenFile();
  if (pending_) dos::remove_file(path_.c_str());
  persist();
}

void TempFile::create(const std::string& path) { take(open_file(path.c_str(), "w"), path); }

void TempFile::take(OpenFile file, const std::string& path) {
  persist();
  scratch_ = dos::add_scratch_file(file->host_path());
  file_ = std::move(file);
  path_ = path;
  pending_ = true;
}

void TempFile::persist() {
  pending_ = false;
  dos::drop_scratch_file(scratch_);
  scratch_ = -1;
}

bool TempFile::close() { return file_.close(); }

OpenFile TempFile::release() {
  persist();
  return std::move(file_);
}

void TempFile::discard() {
  file_ = OpenFile();
  persist();
  delete_file(path_.c_str());
}

OpenFile open_file(const char* path, const char* mode, bool* existed) {
  File* file = File::open(path, mode, existed);
  bool link_refused = !file && errno == ELOOP && mode[0] == 'a';
  report_cached_output_write_failure(file);
  if (link_refused) fatal_error(format_text(kLinkRefused, path).c_str());
  if (!file) fatal_error(format_text(kOpenFailed, path, mode).c_str());
  return OpenFile(file);
}

OpenFile open_regular_file(const char* path) {
  File* file = File::open_regular(path);
  report_cached_output_write_failure(file);
  if (!file) fatal_error(format_text(kOpenFailed, path, "r").c_str());
  return OpenFile(file);
}

void close_cached_outputs() {
  if (!dos::close_cached_outputs()) report_cached_output_write_failure();
}

int read_file(char* buffer, int size, File* file) {
  int length = 0;
  LineRead result = read_line(buffer, size, file, length);
  if (result == LineRead::kEnd) return 0;
  if (result != LineRead::kLine) fatal_error(kReadFailed);
  buffer[length - 1] = 0;
  return 1;
}

LineRead read_line(char* buffer, int size, File* file, int& length) {
  length = file->read_piece(buffer, size);
  // A script or settings file cut short by a read error would be taken for the whole file.
  if (length == 0 && file->read_failed()) return LineRead::kReadError;
  if (length == 0) return LineRead::kEnd;
  if (buffer[length - 1] == '\n') return LineRead::kLine;
  return length == size - 1 ? LineRead::kTooLong : LineRead::kNoNewline;
}

void rename_file(const char* old_path, const char* new_path) {
  bool renamed = dos::rename_file(old_path, new_path);
  report_cached_output_write_failure();
  if (!renamed) fatal_error(kRenameFailed);
}

void delete_file(const char* path) {
  bool deleted = dos::remove_file(path);
  report_cached_output_write_failure();
  if (!deleted) fatal_error(kDeleteFailed);
}

// The unlink tells whether the file was there; no look of its own first.
bool delete_file_if_there(const char* path) {
  bool deleted = dos::remove_file(path);
  int error = errno;
  report_cached_output_write_failure();
  if (!deleted && error != ENOENT) fatal_error(kDeleteFailed);
  return deleted;
}

void rename_ext(const char* path, const char* ext) {
  char copy[kPathSize];
  if (!copy_text(copy, sizeof copy, path)) fatal_error(kRenameFailed);
  change_ext(copy, ext);
  rename_file(path, copy);
}

int file_exists(const char* path) { return dos::exists(path) ? 1 : 0; }
