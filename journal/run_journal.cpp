// Writing the journal of a run: records appended as the run goes, hard links for the files
// it replaces, the states it left at the end, and the removal of older journals.
#include "journal/run_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>

#include "platform/seam/host_files.h"
#include "journal/journal_file.h"
#include "journal/journal_trust.h"
#include "journal/journal_lock.h"
#include "platform/dos/dos_names.h"
#include "platform/host/mapped_records.h"
#include "platform/seam/system_calls.h"
#include "support/fatal_error.h"
#include "support/format.h"

namespace journal {
namespace {

// Through the platform's seam, so that a test can make the journal's writes fail.
namespace sys = platform::sys;

constexpr int kNumberWidth = 6;
constexpr int kMostTries = 1000;  // journals made at the same moment by runs that race
constexpr long long kMostNumber = 999999999;  // kMostNumberDigits digits
constexpr size_t kAfterBlockSize = 64 * 1024;
// The host paths found for DOS paths are remembered for the outputs opened again and again; a
// run that makes many thousand outputs starts the memory over now and then.
constexpr size_t kMostKnownPaths = 4096;

std::string journal_name(long long number) {
  std::string digits = std::to_string(number);
  return kJournalPrefix + std::string(digits.size() < kNumberWidth ? kNumberWidth - digits.size() : 0, '0') + digits;
}

// The head, before the records: a journal without it is one that never began.
bool write_whole(int fd, const std::string& text) { return host::write_all(fd, text.data(), text.size()); }

}  // namespace

RunJournal::RunJournal(const char* out_dir) : folder_(dos::to_host(out_dir)), shown_(out_dir) {
  token_ = std::to_string(static_cast<long long>(time(nullptr))) + "-" + std::to_string(getpid());
}

std::unique_ptr<RunJournal> RunJournal::begin(const char* out_dir) {
  std::unique_ptr<RunJournal> journal(new RunJournal(out_dir));
  if (!journal->create()) return nullptr;
  return journal;
}

bool RunJournal::create() {
  host::FileState folder = host::state_of(folder_, host::Links::kFollowed);
  if (!folder.exists) return false;
  std::vector<std::string> earlier = journals_in(folder_);
  long long number = earlier.empty() ? 1 : journal_number(earlier.back()) + 1;
  for (int tries = 0; fd_ < 0 && tries < kMostTries && number <= kMostNumber; ++tries, ++number) {
    path_ = folder_ + "/" + journal_name(number);
    fd_ = sys::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    if (number > kMostNumber) errno = EOVERFLOW;  // the folder's journals have used every number
    return false;
  }
  hold_journal(fd_);
  shown_ += (shown_.empty() || shown_.back() != '\\' ? "\\" : "") + path_.substr(path_.find_last_of('/') + 1);
  std::string head = journal_head(token_, time(nullptr), {true, static_cast<dev_t>(folder.device), static_cast<ino_t>(folder.inode), folder_});
  head_size_ = static_cast<long long>(head.size());
  if (write_whole(fd_, head) && sys::fdatasync(fd_) == 0 && host::sync_folder(folder_)) {
    lines_ = std::make_unique<host::MappedRecords>(fd_, head_size_);
    dos::set_size_watch(this);
    watching_ = true;
    return true;
  }
  int error = errno;
  sys::close(fd_);
  fd_ = -1;
  sys::unlink(path_.c_str());
  errno = error;
  return false;
}

RunJournal::~RunJournal() {
  stop_watching();
  lines_.reset();  // the room not used is cut away, for the undo that may follow
  if (fd_ >= 0) sys::close(fd_);
}

void RunJournal::stop_watching() {
  if (watching_) dos::set_size_watch(nullptr);
  watching_ = false;
}

// Before the write: a run killed on either side of it left the file at one of the two sizes.
void RunJournal::resizing(const std::string& host_path, const std::string& destination, long long from,
                          long long to) {
  std::string fields = escape(host_path) + " " + std::to_string(from) + " " + std::to_string(to);
  if (!destination.empty()) fields += " " + escape(destination);
  // While a fatal error unwinds, the files being closed are written for the last time: a
  // record that fails then leaves the undo to refuse the file, as it cannot stop the write.
  if (std::uncaught_exceptions() > 0) {
    held_.append("grow ").append(fields).append("\n");
    if (lines_->append(held_)) ++records_;
    held_.clear();
    return;
  }
  hold_record("grow", fields);
}

// The records held are written only here, just before the first write or file they tell of
// (see before_name_change in dos_file.h): a run killed before has changed none of those files,
// and the records of several files changed together (an index and the file merged beside it, a
// new output and the cached one it pushes out) go out in one write.
void RunJournal::writing() {
  if (held_.empty()) return;
  bool written = lines_->append(held_);
  held_.clear();
  if (!written && std::uncaught_exceptions() == 0) fail();  // unwinding, as in resizing
}

void RunJournal::fail() {
  std::string shown = shown_;
  fatal_error(format_text(kJournalWriteFailed, shown.c_str()).c_str());
}

void RunJournal::hold_record(const std::string& word, const std::string& fields) {
  held_.append(word).append(fields.empty() ? "" : " ").append(fields).append("\n");
  ++records_;
}

// The records held go first, in the order they were told.
void RunJournal::write_record(const std::string& word, const std::string& fields) {
  held_.append(word).append(fields.empty() ? "" : " ").append(fields).append("\n");
  if (!lines_->append(held_)) fail();
  held_.clear();
  ++records_;
}

void RunJournal::sync() {
  writing();
  if (sys::fdatasync(fd_) != 0) fail();
}

// Most names come again and again (an output opened per message, an index merged per
// listing): found once on the disk, each is known from then on, and found again by its text
// as given.
RunJournal::KnownPath& RunJournal::known(const char* dos_path, bool* missing_now) {
  auto found = hosts_.find(std::string_view(dos_path));
  if (found != hosts_.end()) return found->second;
  if (hosts_.size() >= kMostKnownPaths) hosts_.clear();  // what they noted stays noted
  bool missing = false;
  std::string host = dos::to_host(dos_path, missing);
  if (missing_now) *missing_now = missing;
  return hosts_.try_emplace(dos_path, KnownPath{std::move(host)}).first->second;
}

// What was at the path before the run first changed it; later changes add nothing.
// A file counts as noted once its record is written, or held to be written before the file is
// made (a name just found free, see output_opening): a record that cannot be written ends the
// run, and its journal then tells nothing of the file.
void RunJournal::note(const std::string& host, bool known_missing) {
  PathFingerprint fingerprint = fingerprint_of(host);
  if (noted_.has(fingerprint, NotedPaths::kNoted)) return;
  FileState state = known_missing ? FileState{} : state_of(host);
  if (known_missing)
    hold_record("new", escape(host));
  else if (!state.exists)
    write_record("new", escape(host));
  else if (!state.regular)
    write_record("other", escape(host));
  else
    write_record("old", escape(host) + " " + state_fields(state) + " " + (host::ends_with_end_mark(host, state.size) ? "1" : "0"));
  noted_.add(fingerprint, NotedPaths::kNoted);
  if (state.exists && state.regular) noted_.add(fingerprint, NotedPaths::kOld);
  if (state.exists && !state.regular) others_.emplace_back(fingerprint, state);
}

// The record comes first: a run killed before the link is made has not changed the file yet.
void RunJournal::link_old(const std::string& host) {
  PathFingerprint fingerprint = fingerprint_of(host);
  if (!noted_.has(fingerprint, NotedPaths::kOld) || noted_.has(fingerprint, NotedPaths::kLinked)) return;
  noted_.add(fingerprint, NotedPaths::kLinked);
  std::string link = folder_of(host) + "/" + kLinkPrefix + token_ + "." + std::to_string(links_.size() + 1);
  write_record("kept", escape(host) + " " + escape(link));
  links_.push_back(link);
  if (sys::link(host.c_str(), link.c_str()) != 0) write_record("unkept", escape(host));
}

void RunJournal::log_began(const char* log_path) {
  std::string log = host_of(log_path);
  FileState state = state_of(log);
  write_record("log", escape(log) + " " + state_fields(state) + " " + std::to_string(log_fingerprint(log, state.size)));
}

void RunJournal::log_starting(const char* log_path) { starting_log_ = host_of(log_path); }

// The rest's name is one that no file holds: it is new. The log it is made beside is named
// first, with no state yet, so that an undo of a run killed before the log's own record finds
// the rest in a folder of the run's.
void RunJournal::rest_creating(const char* path) {
  if (!starting_log_.empty()) write_record("log", escape(starting_log_) + " -");
  starting_log_.clear();
  note(host_of(path));
}

// Another program's file, made under the name since it was looked at: marked as needing
// nothing from an undo, and forgotten.
void RunJournal::rest_taken(const char* path) {
  std::string host = host_of(path);
  PathFingerprint fingerprint = fingerprint_of(host);
  if (!noted_.has(fingerprint, NotedPaths::kNoted)) return;
  write_record("undone", escape(host));
  undone_.emplace_back(fingerprint, records_ - 1);
  noted_.forget(fingerprint);
  for (auto& [path, known] : hosts_) known.output_noted = false;  // one of them may lead to it
}

// The output is made by the open that follows, which has what is held written first.
void RunJournal::output_opening(const char* path) {
  bool missing_now = false;  // the lookup that found the host path just now saw no file there
  KnownPath& output = known(path, &missing_now);
  if (output.output_noted) return;
  note(output.host, missing_now);
  output.output_noted = true;
}

// An index merged again in the run was linked at its first merge: nothing new needs the disk.
void RunJournal::index_rewriting(const IndexRewrite& rewrite) {
  long long records = records_;
  std::string index = host_of(rewrite.path);
  note(index);
  link_old(index);
  if (*rewrite.backup_path) {
    std::string backup = host_of(rewrite.backup_path);
    note(backup);
    link_old(backup);
  }
  note(host_of(rewrite.merged_path));
  if (records_ != records) sync();
}

// With disposition 1 the log lives on as its backup, which needs no link; the backup is noted
// first, so that an undo, going backwards, gives the log its name before it takes the
// backup's name back.
void RunJournal::log_disposing(const LogDisposal& disposal) {
  std::string log = host_of(disposal.log_path);
  PathFingerprint noted_log = fingerprint_of(log);
  bool log_noted = noted_.has(noted_log, NotedPaths::kNoted);
  if (*disposal.backup_path) {
    std::string backup = host_of(disposal.backup_path);
    note(backup);
    link_old(backup);
    note(log);
    if (!log_noted && noted_.has(noted_log, NotedPaths::kOld)) write_record("moved", escape(log) + " " + escape(backup));
    else link_old(log);
  } else {
    note(log);
    link_old(log);
  }
  note(host_of(disposal.rest_path));
  sync();
}

bool RunJournal::undone_after(const PathFingerprint& path, long long record) const {
  for (const auto& [undone, at] : undone_)
    if (undone == path && at > record) return true;
  return false;
}

FileState RunJournal::before_other(const PathFingerprint& path) const {
  for (auto at = others_.rbegin(); at != others_.rend(); ++at)  // the newest, if noted again
    if (at->first == path) return at->second;
  return FileState{};
}

// The files the run changed are those of its own new, old and other records, read back from
// the journal: a run of many thousand outputs keeps none of their paths in memory. Their
// after records go out a block at a time, behind what is read.
bool RunJournal::write_afters(bool& changed) {
  long long end = lines_->size();
  if (end < head_size_) return false;
  std::string block(kAfterBlockSize, '\0'), line, afters, path;
  long long record = 0;
  for (long long at = head_size_; at < end;) {
    ssize_t got = sys::pread(fd_, block.data(), static_cast<size_t>(std::min<long long>(end - at, kAfterBlockSize)), at);
    if (got <= 0) return false;
    at += got;
    for (size_t from = 0; from < static_cast<size_t>(got);) {
      size_t newline = block.find('\n', from);
      if (newline >= static_cast<size_t>(got)) {
        line.append(block, from, static_cast<size_t>(got) - from);
        break;
      }
      line.append(block, from, newline - from);
      from = newline + 1;
      JournalEntry::Kind kind;
      FileState before;
      std::string_view field;
      if (read_before_record(line, path, kind, before, &field) && !undone_after(fingerprint_of(path), record)) {
        if (kind == JournalEntry::kOther) before = before_other(fingerprint_of(path));
        FileState after = state_of(path);
        changed = changed || !after.same_as(before);
        afters.append("after ").append(field).append(" ").append(state_fields(after)).append("\n");
      }
      line.clear();
      ++record;
    }
    if (afters.size() < kAfterBlockSize) continue;
    if (!lines_->append(afters)) return false;
    afters.clear();
  }
  return lines_->append(afters);
}

// A journal that shows no change is deleted, whatever after records it already holds.
void RunJournal::end(bool ended_well, int keep) {
  stop_watching();
  writing();
  bool changed = false;
  if (!write_afters(changed)) fail();
  if (!changed) {
    lines_.reset();
    for (const std::string& link : links_) sys::unlink(link.c_str());
    sys::close(fd_);
    fd_ = -1;
    sys::unlink(path_.c_str());
    return;
  }
  write_record("end", "");
  lines_->finish();  // room left, if the cut fails, is read as a killed run's would be
  sync();
  if (ended_well) prune(keep);
}

// An older journal is removed only once it has proved to be this user's journal of this
// folder; a copy of another folder's is removed alone, without the links it names, which are
// that folder's; anything else is left as it is.
void RunJournal::prune(int keep) {
  std::vector<std::string> journals = journals_in(folder_);
  for (size_t i = 0; i + static_cast<size_t>(keep < 1 ? 1 : keep) < journals.size(); ++i) {
    if (journals[i] == path_) continue;
    JournalFile earlier;
    Verdict verdict = trusted_journal(journals[i], folder_, earlier);
    if (verdict.trusted())
      remove_journal(earlier);
    else if (verdict.trust == Trust::kOtherFolder || verdict.trust == Trust::kNeverBegun)
      sys::unlink(journals[i].c_str());
    else
      tell_distrust(journals[i], verdict);
  }
}

}  // namespace journal
