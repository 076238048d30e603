// IndexUpdate: one UPDATE of an index file, rewritten as its newest heading and one newest
// line per numbered entry: the argument read (update_argument.h), the index merged
// (listing_merge.h), and the merged text put in the file's place (index_files.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/index_files.h"
#include "engine/listing_merge.h"
#include "engine/log_files.h"
#include "engine/update_argument.h"
#include "support/files.h"

class RunObserver;

constexpr const char kUpdateErrorCaption[] = "スクリプトエラー";

/// The update of the index file `path` (a DOS path) for the argument of an UPDATE command:
/// "[key],first column,last column[,backup extension]", as in END,1,3,OLD or ,1,3.
/// Constructed, run once and destroyed by the close of the output file.
class IndexUpdate {
 public:
  static constexpr int kArgumentSize = UpdateArgument::kSize;

  /// `log_files`, when given, are the files of the log being split, which the update must not
  /// touch; `observer`, when given, is told of the rewrite before and after it.
  IndexUpdate(const char* path, const char* argument, const LogFiles* log_files = nullptr,
              RunObserver* observer = nullptr);
  IndexUpdate(const IndexUpdate&) = delete;
  IndexUpdate& operator=(const IndexUpdate&) = delete;

  /// False for an argument that UpdateArgument refuses; `run` then only tells the user.
  bool accepted() const { return argument_.accepted(); }
  /// The message that refuses the argument (code page 932), empty when it is accepted.
  std::string refusal_text() const { return argument_.refusal_text(); }
  /// Rewrites the file merged; an empty file is left alone. A refused argument is shown in a
  /// box and the file is not touched.
  void run();
  /// The same for the index that `output` has open for appending, the output just written to
  /// it waiting in its buffer: it is closed, fatal when its writes fail, and then rewritten.
  void run(OpenFile output);

  /// The entry number of an index line under this argument's columns: -1 for a line without
  /// one (heading, blank or key line), 0 for a continuation line.
  int64_t number_of(const std::string& line) const { return argument_.number_of(line.data(), line.size()); }
  /// After `run`: calls `visit(text, length)` for every entry and continuation line merged.
  template <typename Visit>
  void for_each_entry(Visit visit) const {
    merge_.entries().for_each_line(visit);
  }
  /// After `run`: what the merge did (ListingMerge's counts).
  const ListingMerge& merge() const { return merge_; }
  /// After `run`: the lines and bytes of the file as it was written back (0 when it was not);
  /// counted only for an observer.
  long long written_lines() const { return files_.written_lines(); }
  long long written_bytes() const { return files_.written_bytes(); }

 private:
  UpdateArgument argument_;
  ListingMerge merge_;
  IndexFiles files_;
};
