// The check of every file against the journal, then the files put back one by one, each step
// safe to make again.
#include "journal/undo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "platform/seam/host_files.h"
#include "journal/journal_file.h"
#include "journal/journal_trust.h"
#include "platform/seam/system_calls.h"

namespace journal {
namespace {

namespace sys = platform::sys;

constexpr size_t kCopyBlock = 1 << 16;

long long old_size(const JournalEntry& e) { return e.before.size - (e.end_mark ? 1 : 0); }

// The name that holds the old file now, besides its own: its link or the name it was given.
const std::string& holding_name(const JournalEntry& e) { return e.link.empty() ? e.moved : e.link; }

bool is_log(const JournalFile& journal, const std::string& path) {
  for (const LogIdentity& log : journal.logs)
    if (log.path == path) return true;
  return false;
}

// A size that the run's last write of the file left, on either side of the write, or that the
// last file written to take this name had.
bool written_by_run(const JournalFile& journal, const std::string& path, long long size) {
  auto grown = journal.grown.find(path);
  if (grown != journal.grown.end() && (grown->second.from == size || grown->second.to == size)) return true;
  auto into = journal.grown_into.find(path);
  return into != journal.grown_into.end() && into->second.to == size;
}

// A size that the run announced for the path at any time, also for a file that was to take the
// name: where the run renamed files into a name one after another, the one a killed run left
// there had one of them.
bool ever_announced(const JournalFile& journal, const std::string& path, long long size) {
  auto sizes = journal.announced.find(path);
  return sizes != journal.announced.end() &&
         std::find(sizes->second.begin(), sizes->second.end(), size) != sizes->second.end();
}

// The files that were there before a run, by inode: a killed run's journal is looked up in
// for every name it made, and may name many thousand.
class OldFiles {
 public:
  explicit OldFiles(const JournalFile& journal) : journal_(journal) {
    for (const JournalEntry& e : journal.files)
      if (e.kind == JournalEntry::kOld) by_inode_.emplace(std::pair{e.before.device, e.before.inode}, &e);
  }

  // A name the run gave to a file that was there before it (a log that became its backup, an
  // index its backup, the rest's name once it had been exchanged with the log's), as the run
  // left that file: a log as large as it was or grown by its own lines, another at a size the
  // run gave it under its old name.
  bool named_by(const FileState& now) const {
    if (!now.regular) return false;
    auto [first, last] = by_inode_.equal_range(std::pair{now.device, now.inode});
    for (auto at = first; at != last; ++at) {
      const JournalEntry& e = *at->second;
      if (is_log(journal_, e.path) ? now.size >= e.before.size
                                   : now.size == e.before.size || ever_announced(journal_, e.path, now.size))
        return true;
    }
    return false;
  }

 private:
  const JournalFile& journal_;
  std::multimap<std::pair<uint64_t, uint64_t>, const JournalEntry*> by_inode_;
};

// A run that was killed left no after lines: a file is taken as the run left it only at a size
// that its journal announced; anything else is another program's doing since.
bool as_killed_run_left(const JournalFile& journal, const OldFiles& old_files, const JournalEntry& e,
                        const FileState& now, UndoProblem& problem) {
  if (e.kind == JournalEntry::kNew)
    return !now.exists || old_files.named_by(now) || written_by_run(journal, e.path, now.size) ||
           (now.size == 0 && !journal.grown.count(e.path));
  if (now.same_inode(e.before)) {
    if (is_log(journal, e.path)) return now.size >= e.before.size;  // the log's own lines went on arriving
    return now.same_as(e.before) || written_by_run(journal, e.path, now.size);
  }
  if (!holding_name_holds(e)) return problem.reason = UndoProblem::kOldVersionLost, false;
  return !now.exists || old_files.named_by(now) || ever_announced(journal, e.path, now.size);
}

// After a run that ended, every file must be as it left it.
bool as_ended_run_left(const JournalEntry& e, const FileState& now, UndoProblem& problem) {
  if (e.has_after && !now.same_as(e.after)) return false;
  bool left_its_name = e.kind == JournalEntry::kOld && !(e.has_after && e.after.same_inode(e.before));
  if (left_its_name && !holding_name_holds(e)) return problem.reason = UndoProblem::kOldVersionLost, false;
  return true;
}

// What stands in the way of putting the file back, or nothing.
bool check_entry(const JournalFile& journal, const OldFiles& old_files, const JournalEntry& e, UndoProblem& problem) {
  problem = UndoProblem{e.path, UndoProblem::kChanged};
  if (e.kind == JournalEntry::kOther) return problem.reason = UndoProblem::kNotRegular, false;
  FileState now = state_of(e.path);
  return journal.ended ? as_ended_run_left(e, now, problem) : as_killed_run_left(journal, old_files, e, now, problem);
}

bool put_mark(const std::string& path, long long at) {
  int fd = sys::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = sys::pwrite(fd, &host::kEndOfFile, 1, at) == 1;
  return sys::close(fd) == 0 && ok;
}

// The bytes of the old file: its first bytes, and the 0x1A that an open for appending took.
bool cut_to_old_size(const JournalEntry& e, const FileState& now, bool& cut) {
  long long size = old_size(e);
  if (e.end_mark && now.size == e.before.size && host::ends_with_end_mark(e.path, now.size)) return true;
  if (now.size > size) {
    if (sys::truncate(e.path.c_str(), size) != 0) return false;
    cut = true;
  }
  if (!e.end_mark) return true;
  cut = true;
  return put_mark(e.path, size);
}

// Must come after the cut, since truncating and writing set a new time. UTIME_OMIT leaves the
// access time alone; 1500000000 ns become 1 s and 500000000 ns.
bool set_old_time(const JournalEntry& e) {
  if (state_of(e.path).mtime_ns == e.before.mtime_ns) return true;
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(e.before.mtime_ns / 1000000000LL);
  times[1].tv_nsec = static_cast<long>(e.before.mtime_ns % 1000000000LL);
  return utimensat(AT_FDCWD, e.path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Appends the bytes from..to of the open file `in` to the file at `path`.
bool append_range(int in, long long from, long long to, const std::string& path) {
  int out = sys::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (out < 0) return false;
  std::string block(kCopyBlock, '\0');
  bool ok = true;
  while (ok && from < to) {
    ssize_t n = sys::pread(in, block.data(), static_cast<size_t>(std::min<long long>(to - from, kCopyBlock)), from);
    ok = n > 0 && sys::write(out, block.data(), static_cast<size_t>(n)) == n;
    from += n > 0 ? n : 0;
  }
  return sys::close(out) == 0 && ok;
}

long long size_of(int fd) {
  host::FileState state = host::state_of(fd);
  return state.exists ? state.size : -1;
}

class Undo {
 public:
  Undo(JournalFile& journal, UndoResult& result) : journal_(journal), result_(result) {}
  ~Undo() {
    for (auto& [path, held] : logs_) sys::close(held.fd);
  }
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;

  void run() {
    result_.started = journal_.started;
    result_.finished_earlier_undo = journal_.undoing;
    if (!lock_logs()) return;
    if (!journal_.undoing && !check_all()) return;
    if (!journal_.undoing && !mark("undoing\n", true)) return;
    for (size_t i = journal_.files.size(); i-- > 0;)
      if (!put_back_entry(journal_.files[i])) return;
    finish();
  }

 private:
  // A log under its lock, with the size it had when it was checked (the run's rest, as the
  // run left it): what another program appends after that is kept.
  struct HeldLog {
    int fd = -1;
    long long checked_size = 0;
  };

  // The logs the run replaced are locked as a run locks them, before anything is looked at:
  // no run splits one of them while it is put back.
  bool lock_logs() {
    for (const JournalEntry& e : journal_.files) {
      if (e.kind != JournalEntry::kOld || !is_log(journal_, e.path) || logs_.count(e.path)) continue;
      int fd = sys::open(e.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;  // nothing there to lock, or no regular file, which the check refuses
      logs_[e.path] = {fd, size_of(fd)};
      if (sys::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) continue;
      result_.problems.push_back({e.path, UndoProblem::kBusy});
      result_.outcome = UndoResult::kRefused;
      return false;
    }
    return true;
  }

  bool check_all() {
    OldFiles old_files(journal_);
    for (const JournalEntry& e : journal_.files) {
      UndoProblem problem;
      if (!check_entry(journal_, old_files, e, problem)) result_.problems.push_back(problem);
      auto held = logs_.find(e.path);
      if (held != logs_.end() && journal_.ended && e.has_after) held->second.checked_size = e.after.size;
    }
    if (result_.problems.empty()) return true;
    result_.outcome = UndoResult::kRefused;
    return false;
  }

  bool put_back_entry(const JournalEntry& e) {
    if (e.undone) return true;
    folders_.insert(folder_of(e.path));
    bool done = e.kind != JournalEntry::kOld ? remove_new(e)
                : is_log(journal_, e.path)  ? put_back_log(e)
                                            : put_back_old(e);
    if (!done) return failed(e.path, errno);
    return mark("undone " + escape(e.path) + "\n", false);
  }

  bool remove_new(const JournalEntry& e) {
    if (sys::unlink(e.path.c_str()) == 0) return ++result_.removed, true;
    return errno == ENOENT;
  }

  bool put_back_old(const JournalEntry& e) {
    bool from_link = false;
    if (holding_name_holds(e)) {
      if (sys::rename(holding_name(e).c_str(), e.path.c_str()) != 0) return false;
      from_link = true;
    }
    FileState now = state_of(e.path);
    if (!now.same_inode(e.before)) return errno = ENOENT, false;
    bool cut = false;
    if (!cut_to_old_size(e, now, cut) || !set_old_time(e)) return false;
    if (from_link) ++result_.put_back;
    else if (cut) ++result_.cut_back;
    return true;
  }

  // The old log and the run's rest exchange names, as a run's rest took the log's place: the
  // log's name never names nothing, and lines that reached the rest since it was checked are
  // appended to the log put back.
  bool put_back_log(const JournalEntry& e) {
    if (!holding_name_holds(e)) {  // put back already, by an undo stopped before it marked so
      if (!state_of(e.path).same_inode(e.before)) return errno = ENOENT, false;
      return take_rest_away(e);
    }
    auto held = logs_.find(e.path);
    const std::string& name = holding_name(e);
    if (held == logs_.end()) {  // nothing under the log's name
      if (sys::renameat2(name.c_str(), e.path.c_str(), RENAME_NOREPLACE) != 0) return false;
      return set_old_time(e) && (++result_.put_back, true);
    }
    bool exchanged = exchange(name, e.path, held->second.fd);
    if (!exchanged && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (!exchanged && sys::rename(name.c_str(), e.path.c_str()) != 0) return false;  // no exchange here
    const HeldLog& rest = held->second;
    bool grown = size_of(rest.fd) > rest.checked_size;
    bool carried = exchanged ? take_rest_away(e, rest.checked_size) : carry_lines(rest.fd, rest.checked_size, e.path);
    if (!carried) return false;
    if (!grown && !set_old_time(e)) return false;
    ++result_.put_back;
    return true;
  }

  // The run's rest, under the holding name once the names were exchanged: what reached it after
  // `run_size` (the size the run left it at; found from the journal when not given) goes to the
  // end of the log, the rest is cut back to that size, so that an undo stopped here and made
  // again carries nothing twice, and then it goes. A file there that is not the run's rest is
  // left alone.
  bool take_rest_away(const JournalEntry& e, long long run_size = -1) {
    const std::string& name = holding_name(e);
    FileState rest = state_of(name);
    if (!rest.exists) return true;
    if (run_size < 0 && !size_the_run_left(e, rest, run_size)) return true;
    int fd = sys::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = rest.size <= run_size || (carry_lines(fd, run_size, e.path) && sys::ftruncate(fd, run_size) == 0);
    sys::close(fd);
    return ok && (sys::unlink(name.c_str()) == 0 || errno == ENOENT);
  }

  // Appends what follows `from` in the open file to the log at `path`.
  static bool carry_lines(int fd, long long from, const std::string& path) {
    long long now = size_of(fd);
    return now <= from || append_range(fd, from, now, path);
  }

  bool size_the_run_left(const JournalEntry& e, const FileState& rest, long long& size) const {
    if (!rest.regular) return false;
    if (journal_.ended) return e.has_after && rest.same_inode(e.after) && (size = e.after.size, true);
    auto into = journal_.grown_into.find(e.path);
    return into != journal_.grown_into.end() && rest.size >= into->second.to && (size = into->second.to, true);
  }

  // False with EBUSY when the file that left the log's name is not the one held: another
  // program put a file there meanwhile, which gets its name back.
  static bool exchange(const std::string& holding, const std::string& log, int held_fd) {
    if (sys::renameat2(holding.c_str(), log.c_str(), RENAME_EXCHANGE) != 0) return false;
    if (host::state_of(held_fd).same_inode(host::state_of(holding))) return true;
    (void)sys::renameat2(holding.c_str(), log.c_str(), RENAME_EXCHANGE);
    errno = EBUSY;
    return false;
  }

  // Each mark is one write; the first is on the disk before any file is touched.
  bool mark(const std::string& record, bool sync) {
    int fd = sys::open(journal_.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool ok = fd >= 0 && (records_cut_ || cut_to_records(fd)) &&
              sys::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) &&
              (!sync || sys::fdatasync(fd) == 0);
    int error = errno;
    if (fd >= 0) sys::close(fd);
    return ok || failed(journal_.path, error);
  }

  // A killed run left its journal with a cut line or zero room after its records, which the
  // marks are to follow: those bytes go before the first.
  bool cut_to_records(int fd) {
    long long size = host::state_of(fd).size;
    if (size < journal_.records_end) {  // it lost records since it was read
      errno = ESTALE;
      return false;
    }
    if (size > journal_.records_end && sys::ftruncate(fd, static_cast<off_t>(journal_.records_end)) != 0) return false;
    return records_cut_ = true;
  }

  bool failed(const std::string& path, int error) {
    result_.problems.push_back({path, UndoProblem::kFailed, error});
    result_.outcome = UndoResult::kFailed;
    return false;
  }

  // The folders are synced before the journal goes, so that what it took back stays so.
  void finish() {
    for (const std::string& folder : folders_) host::sync_folder(folder);
    remove_journal(journal_);
    if (state_of(journal_.path).exists) {
      failed(journal_.path, errno);
      return;
    }
    host::sync_folder(folder_of(journal_.path));
    result_.outcome = UndoResult::kUndone;
  }

  JournalFile& journal_;
  UndoResult& result_;
  bool records_cut_ = false;  // the journal ends with its records, the marks after them
  std::set<std::string> folders_;
  std::map<std::string, HeldLog> logs_;
};

// The newest journal of the folder that is this user's own and readable; journals that are
// not are passed over with a word. False when there is none.
bool newest_journal(const std::string& out_dir, JournalFile& journal, bool remove_unbegun) {
  std::vector<std::string> journals = journals_in(out_dir);
  for (size_t i = journals.size(); i-- > 0;) {
    Verdict verdict = load_journal(journals[i], journal);
    if (verdict.trusted()) return true;
    if (verdict.trust == Trust::kNeverBegun) {
      if (remove_unbegun) sys::unlink(journals[i].c_str());  // a regular file of this user's
      continue;
    }
    tell_distrust(journals[i], verdict);
  }
  return false;
}

UndoProblem::Reason reason_of(Trust trust) {
  return trust == Trust::kOtherFolder ? UndoProblem::kOtherFolder
         : trust == Trust::kOutside   ? UndoProblem::kOutside
                                      : UndoProblem::kBadJournal;
}

}  // namespace

UndoResult undo_last_run(const std::string& out_dir) {
  UndoResult result;
  JournalFile journal;
  if (!newest_journal(out_dir, journal, true)) return result;
  Verdict scope = check_scope(journal, out_dir);
  if (!scope.trusted()) {
    result.outcome = UndoResult::kRefused;
    result.started = journal.started;
    result.problems.push_back({journal.path, reason_of(scope.trust), scope.error, scope.detail});
    return result;
  }
  Undo(journal, result).run();
  return result;
}

bool last_run(const std::string& out_dir, long long& started) {
  JournalFile journal;
  if (!newest_journal(out_dir, journal, false)) return false;
  started = journal.started;
  return true;
}

bool undo_pending(const std::string& out_dir) {
  JournalFile journal;
  return newest_journal(out_dir, journal, false) && journal.undoing;
}

}  // namespace journal
