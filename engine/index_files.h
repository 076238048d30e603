// IndexFiles: the files of one index rewrite: the index (a link inside its folder followed),
// its backup, and the merged file written beside it that takes the index's name.
#pragma once

#include <string>

#include "engine/listing_merge.h"
#include "engine/log_files.h"
#include "platform/dos/dos_names.h"
#include "support/files.h"

class IndexUpdate;
class RunObserver;

/// Made for the index `path` (a DOS path) and the backup extension (nullptr for none) of one
/// UPDATE. `log_files`, when given, are the files of the log being split, which the rewrite
/// must not touch; `observer`, when given, is told of the rewrite of `update` before and after
/// it. Each step names the index, its backup or the merged file through `names`.
class IndexFiles {
 public:
  IndexFiles(const char* path, const char* backup_ext, const LogFiles* log_files, RunObserver* observer,
             const IndexUpdate& update);
  IndexFiles(const IndexFiles&) = delete;
  IndexFiles& operator=(const IndexFiles&) = delete;

  /// The index's DOS path: where a link inside its folder leads, once followed.
  const std::string& path() const { return path_; }
  /// Follows a link inside the index's folder (fatal for one that leads elsewhere) and finds
  /// the backup's name; neither may be a file of the log.
  void follow_link_and_refuse_log_files(dos::PinnedNames& names);
  /// The same for the index that an output has open under its name, without following a link.
  /// A backup that this program made and knows unchanged since is taken as known.
  void take_in_place(File* output, dos::PinnedNames& names);
  /// True when the merged text is the index as `output` holds it, byte for byte, and the backup
  /// holds `old_bytes` already (the index with what waits in its buffer): the update would leave
  /// both as they are. The observer is then told so, and what waits is dropped; nothing else
  /// is done.
  bool leave_unchanged(File* output, const std::string& old_bytes, const ListingMerge& merge);
  /// Closes the output that wrote the index; fatal when its writes fail.
  void close_written(OpenFile& output) const;
  /// Puts the merged text in the index's place, the old index becoming the backup.
  void write_back(dos::PinnedNames& names, const ListingMerge& merge);
  /// The same, the merged file made for appending, so that once it has the index's name it
  /// stays open as the cached output for the next open of it in place of `output`.
  /// `old_bytes`, when given, are the index's bytes once what waits in `output` is written:
  /// the merged file then knows them as its backup's.
  void write_back_beside(File* output, dos::PinnedNames& names, const ListingMerge& merge,
                         const std::string* old_bytes);

  /// After a write back: the lines and bytes of the file as it was written (0 when it was
  /// not); counted only for an observer.
  long long written_lines() const { return written_lines_; }
  long long written_bytes() const { return written_bytes_; }

 private:
  void put_old_index_aside();
  void count_written(const ListingMerge& merge);
  std::string backup_path(dos::PinnedNames& names);  // empty when no backup is made
  std::string backup_dos_path() const;                 // empty without a backup extension

  std::string path_;
  std::string host_path_;  // of path_, once the link is followed
  const char* backup_ext_;
  std::string backup_;  // where the old file goes, empty for none; made once the link is followed
  std::string backup_host_;
  bool old_backup_deleted_ = false;  // by the rewrite, before the old index took its name
  const LogFiles* log_files_;
  RunObserver* observer_;
  const IndexUpdate& update_;
  long long written_lines_ = 0;
  long long written_bytes_ = 0;
};
