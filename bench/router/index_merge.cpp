// The merge as the engine makes it: the lines are read one after the other; a group of lines
// without a number replaces the heading, and each listing is merged in from the top of the
// entries kept, replacing the entries it shows and dropping those it passes over.
#include "index_merge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace router {
namespace {

constexpr int64_t kNoNumber = -1;
constexpr int64_t kNumberCap = 1000000000000000000ll;

class Merge {
 public:
  Merge(std::string_view text, const IndexRule& rule) : text_(text), rule_(rule) {}

  std::optional<std::string> run() {
    // The engine drops every CR it reads; the files the router writes have them only before LF.
    if (has_lone_cr()) {
      cleaned_.reserve(text_.size());
      for (char c : text_)
        if (c != '\r') cleaned_.push_back(c);
      text_ = cleaned_;
    }
    if (!read_next()) return std::nullopt;
    while (collect_heading() && merge_entries()) {
    }
    return written();
  }

 private:
  bool has_lone_cr() const {
    for (size_t at = text_.find('\r'); at != std::string_view::npos; at = text_.find('\r', at + 1))
      if (at + 1 == text_.size() || text_[at + 1] != '\n') return true;
    return false;
  }

  bool read_next() {
    have_ = at_ < text_.size();
    if (!have_) {
      line_ = {};
      return false;
    }
    size_t nl = text_.find('\n', at_);
    size_t end = nl == std::string_view::npos ? text_.size() : nl;
    line_ = text_.substr(at_, end - at_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    at_ = nl == std::string_view::npos ? text_.size() : nl + 1;
    return true;
  }

  int64_t number(std::string_view line) const {
    if (line.size() <= static_cast<size_t>(rule_.last_column)) return kNoNumber;
    int64_t value = 0;
    for (int i = rule_.first_column; i <= rule_.last_column; ++i) {
      char c = line[static_cast<size_t>(i)];
      if (c == ' ') continue;
      if (c < '0' || c > '9') return kNoNumber;
      value = value >= kNumberCap / 10 ? kNumberCap : std::min<int64_t>(value * 10 + (c - '0'), kNumberCap);
    }
    return value;
  }

  // Capitals of the key also match the small letters; double-byte characters match exactly.
  bool is_key(std::string_view line) const {
    if (rule_.key.empty() || line.size() < rule_.key.size()) return false;
    for (size_t i = 0; i < rule_.key.size(); ++i) {
      unsigned char k = static_cast<unsigned char>(rule_.key[i]);
      bool lead = (k >= 0x81 && k <= 0x9F) || (k >= 0xE0 && k <= 0xFC);
      if (lead && i + 1 < rule_.key.size()) {
        if (line[i] != rule_.key[i] || line[i + 1] != rule_.key[i + 1]) return false;
        ++i;
      } else if (line[i] != rule_.key[i] && !(k >= 'A' && k <= 'Z' && line[i] == static_cast<char>(k + 32))) {
        return false;
      }
    }
    return true;
  }

  bool collect_heading() {
    while (std::all_of(line_.begin(), line_.end(), [](char c) { return c == ' '; }))
      if (!read_next()) return false;
    if (number(line_) >= 0 || is_key(line_)) return true;
    heading_.clear();
    while (have_ && number(line_) == kNoNumber) {
      heading_.push_back(line_);
      read_next();
    }
    return have_;
  }

  bool merge_entries() {
    size_t cursor = 0;  // entries are put in before this one
    int64_t n;
    while (have_ && (n = number(line_)) >= 0) {
      entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(cursor++), line_);
      if (n >= 1) drop_superseded(cursor, n);
      read_next();
    }
    if (have_ && is_key(line_)) {
      drop_superseded(cursor, 0);
      key_seen_ = true;
      read_next();
    }
    return have_;
  }

  void drop_superseded(size_t cursor, int64_t limit) {
    size_t end = cursor;
    while (end < entries_.size()) {
      int64_t n = number(entries_[end]);
      if (n < limit && n != 0) break;
      ++end;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(cursor),
                   entries_.begin() + static_cast<std::ptrdiff_t>(end));
  }

  std::string written() const {
    std::string out;
    out.reserve(text_.size() + rule_.key.size() + 2);
    for (std::string_view line : heading_) out.append(line).append("\r\n");
    for (std::string_view line : entries_) out.append(line).append("\r\n");
    if (key_seen_) out.append(rule_.key).append("\r\n");
    return out;
  }

  std::string_view text_;
  std::string cleaned_;
  const IndexRule& rule_;
  size_t at_ = 0;
  std::string_view line_;  // the lines are views into the text
  bool have_ = false;
  std::vector<std::string_view> heading_;
  std::vector<std::string_view> entries_;
  bool key_seen_ = false;
};

}  // namespace

std::optional<std::string> merge_index(std::string_view text, const IndexRule& rule) { return Merge(text, rule).run(); }

}  // namespace router
