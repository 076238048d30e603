// IndexUpdate: one merge of an index file, rewritten as its newest heading and one newest
// line per numbered entry.
#pragma once

#include <cstdint>
#include <string>

#include "engine/line_buffer.h"
#include "engine/log_files.h"
#include "platform/dos/dos_names.h"
#include "support/files.h"

class RunObserver;

constexpr const char kUpdateErrorCaption[] = "スクリプトエラー";
constexpr const char kUpdateArgumentTooLong[] = "UPDATE の引数(%s)が長すぎます.";
constexpr const char kUpdateColumnMissing[] = "UPDATE の引数(%s)に桁の指定が足りません.";
constexpr const char kUpdateBadColumns[] = "UPDATE の引数(%s)の桁の指定が正しくありません.";
constexpr const char kUpdateBadBackup[] = "UPDATE の引数(%s)のバックアップの拡張子が正しくありません.";

/// The update of the index file `path` (a DOS path) for the argument of an UPDATE command:
/// "[key],first column,last column[,backup extension]", as in END,1,3,OLD or ,1,3.
/// Constructed, run once and destroyed by the close of the output file.
class IndexUpdate {
 public:
  static constexpr int kArgumentSize = 81;  // 80 bytes of argument and the zero byte

  /// `log_files`, when given, are the files of the log being split, which the update must not
  /// touch; `observer`, when given, is told of the rewrite before and after it.
  IndexUpdate(const char* path, const char* argument, const LogFiles* log_files = nullptr,
              RunObserver* observer = nullptr);
  IndexUpdate(const IndexUpdate&) = delete;
  IndexUpdate& operator=(const IndexUpdate&) = delete;

  /// False for an argument that is too long, lacks a column, gives a first column below 1 or
  /// a last column before the first, or a backup extension that would name a file elsewhere
  /// than beside the index; `run` then only tells the user.
  bool accepted() const { return refusal_ == nullptr; }
  /// The message that refuses the argument (code page 932), empty when it is accepted.
  std::string refusal_text() const;
  /// Rewrites the file merged; an empty file is left alone. A refused argument is shown in a
  /// box and the file is not touched.
  void run();
  /// The same for the index that `output` has open for appending, the output just written to
  /// it waiting in its buffer: it is closed, fatal when its writes fail, and then rewritten.
  void run(OpenFile output);

  /// The entry number of an index line under this argument's columns: -1 for a line without
  /// one (heading, blank or key line), 0 for a continuation line.
  int64_t number_of(const std::string& line) const { return column_number(line.data(), line.size()); }
  /// After `run`: calls `visit(text, length)` for every entry and continuation line merged.
  template <typename Visit>
  void for_each_entry(Visit visit) const {
    entries_.for_each_line(visit);
  }
  /// After `run`: the lines and bytes of the file as it was written back (0 when it was not);
  /// counted only for an observer.
  long long written_lines() const { return written_lines_; }
  long long written_bytes() const { return written_bytes_; }

 private:
  void cut_argument(const char* argument);
  void follow_link_and_refuse_log_files(dos::PinnedNames& names);
  void close_written(OpenFile& output) const;
  void take_in_place(File* output, dos::PinnedNames& names);
  void merge_read_lines();
  void write_back_beside(File* output, dos::PinnedNames& names);
  void put_old_index_aside() const;
  void write_merged(File* merged);
  int read_next();
  int read_next_of_text();
  int collect_heading();
  int merge_entries();
  void drop_superseded(int64_t limit);
  void write_back(dos::PinnedNames& names);
  void count_written();
  std::string backup_path(dos::PinnedNames& names) const;  // empty when no backup is made
  int64_t column_number(const char* line, size_t length) const;
  int64_t current_number() const { return column_number(index_line_.data(), index_line_.size()); }
  bool current_is_key() const;

  OpenFile index_file_;  // the index, while it is read
  bool from_text_ = false;  // the index was read whole into text_ instead
  std::string text_;
  size_t text_at_ = 0;
  LineBuffer heading_;
  LineBuffer entries_;  // destroyed before heading_
  int key_seen_ = 0;
  std::string index_line_;  // the line last read, without its newline, however long
  bool have_line_ = false;
  std::string argument_text_;  // the argument as given, for the message that refuses it
  char argument_[kArgumentSize];
  const char* key_ = nullptr;
  int first_column_ = 0;  // counting from 0
  int last_column_ = 0;
  const char* backup_ext_ = nullptr;
  std::string path_;
  std::string host_path_;  // of path_, once the link is followed
  const char* refusal_ = nullptr;
  const LogFiles* log_files_;
  std::string backup_;  // where the old file goes, empty for none; made once the link is followed
  RunObserver* observer_;
  long long written_lines_ = 0;
  long long written_bytes_ = 0;
};
