// The files of the log being split: the log itself, its rest and its backup, which no output
// file and no index backup may be.
//
// Appended to itself a log grows while it is read, and with the disposition 0 is read for ever;
// lines written into the rest or the backup are lost when the log is disposed of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

constexpr const char kLogOwnFile[] = "ファイル(%s)は分割中のログ(%s)のファイルです.";

class LogFiles {
 public:
  /// The files of the log `log_path`, its rest (none when `rest_path` is empty) and its backup,
  /// all DOS paths, as they are when the log starts; `out_dir` is the output folder.
  void take(const std::string& log_path, const std::string& rest_path, const std::string& backup_path,
            const char* out_dir);
  /// No log is being split.
  void clear();

  /// Before the output `out_name` is opened at `dos_path`: fatal when the output folder is the
  /// log's and the name is one of theirs, ignoring case (the backup need not exist yet).
  void refuse_name(const char* out_name, const char* dos_path) const;
  /// Whether a file an appending open found (dos::DosFile::id) is one of them.
  bool holds(const dos::FileId& id) const;
  /// Ends the run with the message that `dos_path` is one of them.
  [[noreturn]] void refuse_file(const char* dos_path) const;
  /// Fatal when the DOS path names one of them: the same file where it exists, else a name
  /// equal to one of theirs ignoring case in the same folder. Asks the file system.
  void refuse(const char* dos_path) const;
  /// Changes whenever the files are taken or cleared: what was refused under one mark need
  /// not be asked about again under it.
  uint64_t mark() const { return mark_; }

 private:
  struct OwnFile {
    std::string name;  // the last component of its DOS path
    dos::FileId file;
  };

  bool is_own(const char* dos_path) const;

  std::vector<OwnFile> files_;
  dos::FileId folder_;  // the log's folder, which holds all of them
  bool output_folder_is_theirs_ = false;
  std::string log_path_;
  uint64_t mark_ = 1;
};
