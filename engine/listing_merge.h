// ListingMerge: an index's text merged into its newest heading and one newest line per
// numbered entry, from lines handed to it; no file is touched here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/line_buffer.h"
#include "engine/update_argument.h"

/// The lines of an index as the merge reads them: each without its newline, the last one also
/// when no newline ends it.
class IndexLines {
 public:
  virtual ~IndexLines() = default;
  /// The next line into `line`; false once there is none.
  virtual bool next(std::string& line) = 0;
};

/// The lines of an index text held whole.
class TextLines : public IndexLines {
 public:
  explicit TextLines(const std::string& text) : text_(text) {}
  bool next(std::string& line) override;

 private:
  const std::string& text_;
  size_t at_ = 0;
};

/// The merge of the listings an index holds, oldest first (the file's own entries are its
/// first listing), under an accepted UPDATE argument. Listings hold their entries in descending
/// order: each is merged in from the top of the stored entries, replacing each entry it shows
/// and dropping the ones it passes over, while older entries below its last one stay unless
/// the listing ends with the key line.
class ListingMerge {
 public:
  explicit ListingMerge(const UpdateArgument& argument) : argument_(argument) {}
  ListingMerge(const ListingMerge&) = delete;
  ListingMerge& operator=(const ListingMerge&) = delete;

  /// Merges every line of `lines`. False for an index without a line, which is left alone.
  bool merge(IndexLines& lines);

  /// The merged text: the heading, the entries, and the key line when the newest complete
  /// listing ended with it (nullptr otherwise), each line to be written with its newline.
  const LineBuffer& heading() const { return heading_; }
  const LineBuffer& entries() const { return entries_; }
  const char* closing_key() const { return key_seen_ ? argument_.key() : nullptr; }
  /// Calls `visit(text, length)` for every line of the merged text, in its order.
  template <typename Visit>
  void for_each_line(Visit visit) const {
    heading_.for_each_line(visit);
    entries_.for_each_line(visit);
    if (const char* key = closing_key()) visit(key, std::char_traits<char>::length(key));
  }

  /// Numbered entries that a listing brought in without one of their number stored, that
  /// took the place of a stored one of their number, and stored ones that a listing passed
  /// over or ended with its key line. Over every listing, the file's own first one included.
  int added() const { return added_; }
  int replaced() const { return replaced_; }
  int dropped() const { return dropped_; }

 private:
  bool read_next();
  int64_t current_number() const { return argument_.number_of(line_.data(), line_.size()); }
  bool current_is_key() const;
  bool collect_heading();
  bool merge_entries();
  void take_entry(int64_t number);
  void drop_superseded(int64_t limit);

  const UpdateArgument& argument_;
  IndexLines* lines_ = nullptr;
  std::string line_;  // the line last read, without its newline, however long
  bool have_line_ = false;
  LineBuffer heading_;
  LineBuffer entries_;  // destroyed before heading_
  int key_seen_ = 0;
  int added_ = 0;
  int replaced_ = 0;
  int dropped_ = 0;
};
