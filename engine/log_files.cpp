// The log's own files, told apart from others by device and inode, or by folder and name for
// a file that does not exist yet (the backup before the log is replaced). An output is looked at
// without a system call of its own: by name before its open, by what its open found after.
#include "engine/log_files.h"

#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_file_system.h"
#include "support/fatal_error.h"
#include "support/format.h"

namespace {

size_t name_start(const std::string& path) { return cp932::name_start(path, true); }

bool same_name(const std::string& a, const std::string& b) { return cp932::equal_ignoring_case(a, b); }

dos::FileId folder_of(const std::string& path) { return dos::file_id(path.substr(0, name_start(path)).c_str()); }

}  // namespace

void LogFiles::take(const std::string& log_path, const std::string& rest_path, const std::string& backup_path,
                    const char* out_dir) {
  clear();
  log_path_ = log_path;
  for (const std::string* path : {&log_path, &rest_path, &backup_path})
    if (!path->empty()) files_.push_back({path->substr(name_start(*path)), dos::file_id(path->c_str())});
  folder_ = folder_of(log_path);
  dos::FileId out = dos::file_id(out_dir);
  output_folder_is_theirs_ = out.exists && out == folder_;
}

void LogFiles::clear() {
  ++mark_;
  files_.clear();
  folder_ = {};
  output_folder_is_theirs_ = false;
  log_path_.clear();
}

void LogFiles::refuse_name(const char* out_name, const char* dos_path) const {
  if (!output_folder_is_theirs_) return;
  for (const OwnFile& own : files_)
    if (same_name(own.name, out_name)) refuse_file(dos_path);
}

bool LogFiles::holds(const dos::FileId& id) const {
  if (!id.exists) return false;
  for (const OwnFile& own : files_)
    if (own.file == id) return true;
  return false;
}

void LogFiles::refuse_file(const char* dos_path) const {
  fatal_error(format_text(kLogOwnFile, dos_path, log_path_.c_str()).c_str());
}

bool LogFiles::is_own(const char* dos_path) const {
  dos::FileId file = dos::file_id(dos_path);
  if (file.exists) return holds(file);
  std::string path = dos_path;
  std::string name = path.substr(name_start(path));
  for (const OwnFile& own : files_)
    if (!own.file.exists && same_name(own.name, name) && folder_of(path) == folder_) return true;
  return false;
}

void LogFiles::refuse(const char* dos_path) const {
  if (!files_.empty() && is_own(dos_path)) refuse_file(dos_path);
}
