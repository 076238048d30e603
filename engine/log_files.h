// The files of the log being split: the log itself, its rest and its backup, which no output
// file and no index backup may be.
//
// Appended to itself a log grows while it is read, and with the disposition 0 is read for ever;
// lines written into the rest or the backup are lost when the log is disposed of.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/dos_file.h"

constexpr const char kLogOwnFile[] =
    "ファイル(%s)は分割中のログ(%s)かその残りまたはバックアップなので、書き込めません.";

class LogFiles {
 public:
  /// The files of the log `log_path`, its rest (none when `rest_path` is empty) and its backup,
  /// all DOS paths, as they are when the log starts.
  void take(const std::string& log_path, const std::string& rest_path, const std::string& backup_path);
  /// No log is being split.
  void clear();
  /// Fatal when the DOS path names one of the log's files: the same file where it exists,
  /// else a name equal to one of theirs ignoring case in the same folder.
  void refuse(const char* dos_path) const;
  /// `refuse` for the output `out_name` at `dos_path`, looked at once per log: the files of
  /// the log keep what they are while it is split, so an output opened again and again costs
  /// no more than the first time.
  void refuse_output(const char* out_name, const char* dos_path);

 private:
  struct OwnFile {
    std::string name;  // the last component of its DOS path
    dos::FileId file;
    dos::FileId folder;
  };

  bool is_own(const char* dos_path) const;

  std::vector<OwnFile> files_;
  std::string log_path_;
  std::unordered_set<std::string> checked_outputs_;
};
