// IndexUpdate: the file is read into a heading buffer and an entry buffer, each listing being
// merged in from the top of the stored entries, and then written back over the old file.
//
// Listings come newest last and hold their entries in descending order, so merging a
// listing from the top of the stored entries replaces each entry it shows and drops the ones
// it passes over, while older entries below its last one stay unless the listing ends with
// the key line.
#include "engine/index_update.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/run_observer.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "platform/cache/folder_index.h"
#include "platform/dos/folder_links.h"
#include "platform/cache/kept_files.h"
#include "platform/dialogs/message_box.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr int kPieceSize = 81;  // the file is read 80 bytes at a time
constexpr int kMaxTokens = 4;
constexpr int64_t kNoNumber = -1;
// Entry numbers of up to 18 digits keep their value; wider ones all read as this cap.
constexpr int64_t kNumberCap = 1000000000000000000ll;
constexpr char kWriteFormat[] = "%s\n";
// The merged file is written under this name, made unique in the index file's folder.
constexpr char kTempTemplate[] = "index$XXXXXX";
constexpr size_t kUniqueLetters = 6;  // the XXXXXX that a unique name fills

// Fields are the text between commas; a run of commas is one separator.
int cut_tokens(char* text, char** tokens) {
  int count = 0;
  char* p = text;
  while (*p && count < kMaxTokens) {
    while (*p == ',') ++p;
    if (!*p) break;
    tokens[count++] = p;
    while (*p && *p != ',') ++p;
    if (*p) *p++ = 0;
  }
  return count;
}

// The backup is the previous version of the index beside it: an extension that holds a folder
// separator, a drive or a step up would name some other file, anywhere, and put the old index
// there after deleting what was there.
bool names_file_beside(const char* ext) {
  for (const char* p = ext; *p; ++p) {
    if (is_lead_byte(*p) && is_trail_byte(p[1])) {
      ++p;
    } else if (*p == '\\' || *p == '/' || *p == ':' || (p[0] == '.' && p[1] == '.')) {
      return false;
    }
  }
  return true;
}

// A decimal number as the runtime reads one: leading blanks and a sign, then digits up to
// the first other byte; none read as 0.
int read_number(const char* text) {
  while (is_c_space(*text)) ++text;
  return static_cast<int>(cp932::read_signed(text, INT_MAX, cp932::Overflow::kStays));
}

// The template's first name, when the index of the host folder `host_dir` shows that no entry
// equals it ignoring case; the template is left as it was otherwise.
bool first_name_free(std::string& temp, const std::string& host_dir) {
  size_t six = temp.size() - kUniqueLetters;
  dos::fill_unique_name(temp.data() + six, 0);
  std::string name = temp.substr(temp.size() - std::strlen(kTempTemplate));
  if (!host_dir.empty() && dos::find_ignoring_case(host_dir, name) == dos::Presence::kAbsent) return true;
  temp.replace(six, kUniqueLetters, kUniqueLetters, 'X');
  return false;
}

// A free name in the folder of `path`, from the template, pinned in the host folder of
// `host_path` (the host path of `path`): it names no file, so it keeps the case given.
// `indexed`: the folder is a host folder (not a dry run's), whose index can show the first
// name free without a look of its own.
std::string temp_path_beside(const std::string& path, const std::string& host_path, dos::PinnedNames& names,
                             bool indexed = false) {
  size_t name_start = cp932::name_start(path, true);
  std::string temp = path.substr(0, name_start) + kTempTemplate;
  size_t slash = host_path.find_last_of('/');
  std::string host_dir = slash == std::string::npos ? std::string() : host_path.substr(0, slash);
  bool free = indexed && first_name_free(temp, host_dir);
  if (!free && !dos::make_unique_name(temp.data())) fatal_error(format_text(kOpenFailed, temp.c_str(), "w").c_str());
  if (slash != std::string::npos && name_start > 0)
    names.pin_as(temp, host_path.substr(0, slash + 1) + temp.substr(name_start));
  return temp;
}

bool is_blank(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

}  // namespace

IndexUpdate::IndexUpdate(const char* path, const char* argument, const LogFiles* log_files, RunObserver* observer)
    : argument_text_(argument), path_(path), log_files_(log_files), observer_(observer) {
  argument_[0] = 0;
  cut_argument(argument);
}

void IndexUpdate::cut_argument(const char* argument) {
  if (std::strlen(argument) >= sizeof argument_) {
    refusal_ = kUpdateArgumentTooLong;
    return;
  }
  std::strcpy(argument_, argument);
  char* tokens[kMaxTokens] = {};
  int count = cut_tokens(argument_, tokens);
  int next = 0;
  if (argument_text_[0] != ',' && count > 0) key_ = tokens[next++];
  if (count - next < 2) {
    refusal_ = kUpdateColumnMissing;
    return;
  }
  int first = read_number(tokens[next]);
  int last = read_number(tokens[next + 1]);
  if (count - next > 2) backup_ext_ = tokens[next + 2];
  if (first < 1 || last < first) {
    refusal_ = kUpdateBadColumns;
    return;
  }
  if (backup_ext_ && !names_file_beside(backup_ext_)) {
    refusal_ = kUpdateBadBackup;
    return;
  }
  first_column_ = first - 1;
  last_column_ = last - 1;
}

std::string IndexUpdate::refusal_text() const {
  return accepted() ? std::string() : format_text(refusal_, argument_text_.c_str());
}

void IndexUpdate::run() {
  if (!accepted()) {
    platform::MessageBox(platform::main_window, refusal_text().c_str(), kUpdateErrorCaption,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  // Each step of the rewrite names the index, its backup or the merged file again.
  dos::PinnedNames names;
  follow_link_and_refuse_log_files(names);
  index_file_ = open_file(path_.c_str(), "r");
  if (!read_next()) {  // an empty file stays as it is, without a backup
    index_file_.close();
    return;
  }
  merge_read_lines();
  // Merged from part of the file, the index would lose the rest of it.
  if (index_file_->read_failed()) fatal_error(format_text(kReadError, path_.c_str()).c_str());
  index_file_.close();
  write_back(names);
}

// The output's own descriptor reads the index, when it still is the file of that name: no open
// of it anew, and the merged file takes its place as the file kept for the next open. A file
// whose name may name another now, or one reached through a link (never followed), is closed
// and read by its name as ever.
void IndexUpdate::run(OpenFile output) {
  if (!accepted() || !dos::still_names_file(output.get())) {
    close_written(output);
    run();
    return;
  }
  dos::PinnedNames names;
  take_in_place(output.get(), names);
  // The old index is the previous version with this listing, the backup as it has always been.
  if (!output->flush()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
  if (!output->read_all(text_)) fatal_error(format_text(kReadError, path_.c_str()).c_str());
  from_text_ = true;
  if (!read_next()) {  // an empty file stays as it is, without a backup
    close_written(output);
    return;
  }
  merge_read_lines();
  write_back_beside(output.get(), names);
}

void IndexUpdate::close_written(OpenFile& output) const {
  if (!output.close()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
}

// Still named by `path_`, the file was opened there without following a link: it is the index
// at its host path.
void IndexUpdate::take_in_place(File* output, dos::PinnedNames& names) {
  host_path_ = output->host_path();
  names.pin_as(path_, host_path_);
  backup_ = backup_path(names);
  if (log_files_ && !backup_.empty()) log_files_->refuse(backup_.c_str());
}

void IndexUpdate::merge_read_lines() {
  while (collect_heading() && merge_entries()) {
  }
}

// An index that is a link inside its folder is updated where the link leads, and the link
// stays; the merged file would otherwise take the link's place. One that leads elsewhere is
// refused, as its output was. The index was looked at as the output it is, where the link (made
// since, say) did not lead; the backup is replaced: neither may be a file of the log.
void IndexUpdate::follow_link_and_refuse_log_files(dos::PinnedNames& names) {
  host_path_ = names.pin(path_);
  std::string target = dos::follow_link_inside(path_.c_str());
  if (target.empty()) fatal_error(format_text(kLinkRefused, path_.c_str()).c_str());
  bool followed = target != path_;
  path_ = target;
  if (followed) host_path_ = names.pin(path_);
  backup_ = backup_path(names);
  if (!log_files_) return;
  if (followed) log_files_->refuse(path_.c_str());
  if (!backup_.empty()) log_files_->refuse(backup_.c_str());
}

// The file is read in pieces of 80 bytes, but the pieces of a longer line are joined: taken
// one by one, the second piece of a long entry line would count as a heading line and
// replace the file's heading.
int IndexUpdate::read_next() {
  if (from_text_) return read_next_of_text();
  index_line_.clear();
  char piece[kPieceSize];
  while (int length = index_file_->read_piece(piece, sizeof piece)) {
    if (piece[length - 1] == '\n') {
      index_line_.append(piece, static_cast<size_t>(length - 1));
      have_line_ = true;
      return 1;
    }
    index_line_.append(piece, static_cast<size_t>(length));
  }
  have_line_ = !index_line_.empty();  // a last line without its newline
  return have_line_ ? 1 : 0;
}

// As read_next reads the file: a line up to its newline, and a last one without it.
int IndexUpdate::read_next_of_text() {
  size_t end = text_.find('\n', text_at_);
  size_t stop = end == std::string::npos ? text_.size() : end;
  index_line_.assign(text_, text_at_, stop - text_at_);
  have_line_ = end != std::string::npos || !index_line_.empty();
  text_at_ = end == std::string::npos ? text_.size() : end + 1;
  return have_line_ ? 1 : 0;
}

int64_t IndexUpdate::column_number(const char* line, size_t length) const {
  if (length <= static_cast<size_t>(last_column_)) return kNoNumber;
  int64_t value = 0;
  for (int i = first_column_; i <= last_column_; ++i) {
    if (line[i] == ' ') continue;
    if (!is_digit(line[i])) return kNoNumber;
    // Once at a tenth of the cap, one more digit reaches it; multiplying on would overflow.
    value = value >= kNumberCap / 10 ? kNumberCap : std::min(value * 10 + (line[i] - '0'), kNumberCap);
  }
  return value;
}

bool IndexUpdate::current_is_key() const { return key_ && match_prefix(key_, index_line_.c_str()); }

int IndexUpdate::collect_heading() {
  while (is_blank(index_line_))
    if (!read_next()) return 0;
  if (current_number() >= 0 || current_is_key()) return 1;
  // A key line inside a group of heading lines is one of them: it ends nothing.
  heading_.clear();
  while (have_line_ && current_number() == kNoNumber) {
    heading_.append(index_line_.data(), index_line_.size());
    read_next();
  }
  return have_line_ ? 1 : 0;
}

int IndexUpdate::merge_entries() {
  entries_.seek(0);
  int64_t number;
  while (have_line_ && (number = current_number()) >= 0) {
    entries_.append(index_line_.data(), index_line_.size());
    if (number >= 1) drop_superseded(number);
    read_next();
  }
  if (have_line_ && current_is_key()) {  // a complete listing: nothing older stays below it
    drop_superseded(0);
    key_seen_ = 1;
    read_next();
  }
  return have_line_ ? 1 : 0;
}

void IndexUpdate::drop_superseded(int64_t limit) {
  while (const char* next = entries_.peek()) {
    int64_t number = column_number(next, entries_.peek_length());
    if (number < limit && number != 0) break;
    entries_.remove_next();
  }
}

// The merged file is written beside the old one and takes its place only once it is all on
// the disk: written over the old file, a full disk would lose the index and the earlier
// output it holds. Until the old file has left its name the merged one is only a copy, which
// a failure throws away; after that it is kept whatever happens.
void IndexUpdate::write_back(dos::PinnedNames& names) {
  dos::OwnChanges own;  // the rewrite's own notices are read after it, in one read
  std::string merged_path = temp_path_beside(path_, host_path_, names);
  IndexRewrite rewrite{path_.c_str(), backup_.c_str(), merged_path.c_str(), *this};
  if (observer_) observer_->index_rewriting(rewrite);
  TempFile merged;
  merged.create(merged_path);
  merged.file()->will_become(host_path_);
  write_merged(merged.file());
  if (observer_) count_written();
  if (!merged.close()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
  put_old_index_aside();
  merged.keep();
  rename_file(merged.path().c_str(), path_.c_str());
  if (observer_) observer_->index_rewritten(rewrite);
}

// As write_back, with the merged file made for appending, so that once it has taken the
// index's name it stays open as the file kept for the next open of that name. The old index
// leaves the name at its rename or deletion, which closes it.
void IndexUpdate::write_back_beside(File* output, dos::PinnedNames& names) {
  dos::OwnChanges own;  // the rewrite's own notices are read after it, in one read
  std::string merged_path = temp_path_beside(path_, host_path_, names, true);
  IndexRewrite rewrite{path_.c_str(), backup_.c_str(), merged_path.c_str(), *this};
  if (observer_) observer_->index_rewriting(rewrite);
  TempFile merged;
  File* made = File::create_new(merged_path.c_str());
  if (!made) fatal_error(format_text(kOpenFailed, merged_path.c_str(), "w").c_str());
  merged.take(OpenFile(made), merged_path);
  made->will_become(host_path_);
  write_merged(made);
  if (observer_) count_written();
  if (!made->flush()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
  std::string key = output->keep_key();
  put_old_index_aside();
  merged.keep();
  rename_file(merged_path.c_str(), path_.c_str());
  OpenFile index = merged.release();
  index->moved_in(key, host_path_);
  index.close();
  if (observer_) observer_->index_rewritten(rewrite);
}

// The old index becomes the backup, the old backup going first; without a backup it goes.
void IndexUpdate::put_old_index_aside() const {
  if (backup_.empty()) {
    delete_file(path_.c_str());
    return;
  }
  delete_file_if_there(backup_.c_str());
  rename_file(path_.c_str(), backup_.c_str());
}

void IndexUpdate::write_merged(File* merged) {
  heading_.write_all(merged, kWriteFormat);
  entries_.write_all(merged, kWriteFormat);
  if (key_seen_) {
    merged->write_text(key_);
    merged->write_text("\n");
  }
}

// Each line is written with its newline as CR LF.
void IndexUpdate::count_written() {
  auto count = [this](const char*, size_t length) {
    ++written_lines_;
    written_bytes_ += static_cast<long long>(length) + 2;
  };
  heading_.for_each_line(count);
  entries_.for_each_line(count);
  if (key_seen_) count(key_, std::strlen(key_));
}

std::string IndexUpdate::backup_path(dos::PinnedNames& names) const {
  if (!backup_ext_) return {};
  std::string backup = path_;
  backup.resize(std::max(backup.size() + 1, static_cast<size_t>(kPathSize)), '\0');
  change_ext(backup.data(), backup_ext_);
  backup.resize(std::strlen(backup.c_str()));
  // A backup extension that is the file's own asks for no backup: the file is just replaced.
  if (names.pin(backup) == host_path_) return {};
  return backup;
}
