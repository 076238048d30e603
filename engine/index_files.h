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
  void take_in_place(File* output, dos::PinnedNames& names);
  /// Closes the output that wrote the index; fatal when its writes fail.
  void close_written(OpenFile& output) const;
  /// Puts the merged text in the index's place, the old index becoming the backup.
  void write_back(dos::PinnedNames& names, const ListingMerge& merge);
  /// The same, the merged file made for appending, so that once it has the index's name it
  /// stays open as the cached output for the next open of it in place of `output`.
  void write_back_beside(File* output, dos::PinnedNames& names, const ListingMerge& merge);

  /// After a write back: the lines and bytes of the file as it was written (0 when it was
  /// not); counted only for an observer.
  long long written_lines() const { return written_lines_; }
  long long written_bytes() const { return written_bytes_; }

 private:
  void put_old_index_aside() const;
  void count_written(const ListingMerge& merge);
  std::string backup_path(dos::PinnedNames& names) const;  // empty when no backup is made

  std::string path_;
  std::string host_path_;  // of path_, once the link is followed
  const char* backup_ext_;
  std::string backup_;  // where the old file goes, empty for none; made once the link is followed
  const LogFiles* log_files_;
  RunObserver* observer_;
  const IndexUpdate& update_;
  long long written_lines_ = 0;
  long long written_bytes_ = 0;
};
