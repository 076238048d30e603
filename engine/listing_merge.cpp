// ListingMerge: the lines are read into a heading buffer and an entry buffer, each listing
// being merged in from the top of the stored entries.
//
// Listings come newest last and hold their entries in descending order, so merging a
// listing from the top of the stored entries replaces each entry it shows and drops the ones
// it passes over, while older entries below its last one stay unless the listing ends with
// the key line.
#include "engine/listing_merge.h"

#include <algorithm>

#include "support/text.h"

namespace {

bool is_blank(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool TextLines::next(std::string& line) {
  size_t end = text_.find('\n', at_);
  size_t stop = end == std::string::npos ? text_.size() : end;
  line.assign(text_, at_, stop - at_);
  at_ = end == std::string::npos ? text_.size() : end + 1;
  return end != std::string::npos || !line.empty();
}

bool ListingMerge::merge(IndexLines& lines) {
  lines_ = &lines;
  if (!read_next()) {
    lines_ = nullptr;
    return false;
  }
  while (collect_heading() && merge_entries()) {
  }
  lines_ = nullptr;
  return true;
}

bool ListingMerge::read_next() {
  have_line_ = lines_->next(line_);
  return have_line_;
}

bool ListingMerge::current_is_key() const {
  return argument_.key() && match_prefix(argument_.key(), line_.c_str());
}

bool ListingMerge::collect_heading() {
  while (is_blank(line_))
    if (!read_next()) return false;
  if (current_number() >= 0 || current_is_key()) return true;
  // A key line inside a group of heading lines is one of them: it ends nothing.
  heading_.clear();
  while (have_line_ && current_number() == UpdateArgument::kNoNumber) {
    heading_.append(line_.data(), line_.size());
    read_next();
  }
  return have_line_;
}

bool ListingMerge::merge_entries() {
  entries_.seek(0);
  int64_t number;
  while (have_line_ && (number = current_number()) >= 0) {
    entries_.append(line_.data(), line_.size());
    if (number >= 1) take_entry(number);
    read_next();
  }
  if (have_line_ && current_is_key()) {  // a complete listing: nothing older stays below it
    drop_superseded(0);
    key_seen_ = 1;
    read_next();
  }
  return have_line_;
}

// The entry just appended stands in front of the stored ones it supersedes.
void ListingMerge::take_entry(int64_t number) {
  int replaced_before = replaced_;
  drop_superseded(number);
  if (replaced_ == replaced_before) ++added_;
}

void ListingMerge::drop_superseded(int64_t limit) {
  bool replaced = false;
  while (const char* next = entries_.peek()) {
    int64_t number = argument_.number_of(next, entries_.peek_length());
    if (number < limit && number != 0) break;
    if (number >= 1 && number == limit && !replaced) {
      replaced = true;
      ++replaced_;
    } else if (number >= 1) {
      ++dropped_;
    }
    entries_.remove_next();
  }
}
