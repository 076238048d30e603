// The check of every file against the journal, then the files put back one by one, each step
// safe to make again.
#include "journal/undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "journal/file_state.h"
#include "journal/journal_file.h"

namespace journal {
namespace {

constexpr char kEndOfFile = 0x1A;

std::string folder_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == 0 ? "/" : host.substr(0, slash);
}

// The size without the final 0x1A, if there was one: 100 bytes with the mark give 99.
long long kept_size(const JournalEntry& e) { return e.before.size - (e.end_mark ? 1 : 0); }

// The name that holds the old file now, besides its own: a link kept or the name it was given.
const std::string& kept_name(const JournalEntry& e) { return e.kept.empty() ? e.moved : e.kept; }

bool kept_link_holds_it(const JournalEntry& e) {
  return !kept_name(e).empty() && state_of(kept_name(e)).same_inode(e.before);
}

// What stands in the way of putting the file back, or nothing.
bool check_entry(const JournalFile& journal, const JournalEntry& e, UndoProblem& problem) {
  problem = UndoProblem{e.path, UndoProblem::kChanged};
  if (e.kind == JournalEntry::kOther) return problem.reason = UndoProblem::kNotRegular, false;
  FileState now = state_of(e.path);
  if (journal.ended) {
    if (e.has_after && !now.same_as(e.after)) return false;
    // The old file kept its name only if the file after the run has the same inode, as after an
    // append. Otherwise it was replaced or deleted, and the kept name is the one way back.
    bool left_its_name = e.kind == JournalEntry::kOld && !(e.has_after && e.after.same_inode(e.before));
    if (left_its_name && !kept_link_holds_it(e)) return problem.reason = UndoProblem::kNotKept, false;
    return true;
  }
  // A run that was killed left no after lines: its files are taken as it may have left them.
  if (e.kind != JournalEntry::kOld) return true;
  // With the same inode and at least kept_size bytes, whatever was appended can be cut off. An old
  // file of 100 bytes with a 0x1A passes at 99; at 98 it needs a kept name.
  if (now.same_inode(e.before) && now.size >= kept_size(e)) return true;
  if (kept_link_holds_it(e)) return true;
  return problem.reason = UndoProblem::kNotKept, false;
}

bool last_byte_is_mark(const std::string& path, long long size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char last = 0;
  bool marked = size > 0 && pread(fd, &last, 1, size - 1) == 1 && last == kEndOfFile;
  ::close(fd);
  return marked;
}

bool put_mark(const std::string& path, long long at) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = pwrite(fd, &kEndOfFile, 1, at) == 1;
  return ::close(fd) == 0 && ok;
}

// The bytes of the old file: its first bytes, and the 0x1A that an open for appending took.
bool cut_to_old_size(const JournalEntry& e, const FileState& now, bool& cut) {
  long long size = kept_size(e);
  // A file that is whole already is left alone. Otherwise, with an old size of 100 and a mark, 150
  // bytes are cut to 99 and a 0x1A is written at offset 99. Stopped between the two, the file has
  // 99 bytes, and the next undo writes only the mark.
  if (e.end_mark && now.size == e.before.size && last_byte_is_mark(e.path, now.size)) return true;
  if (now.size > size) {
    if (truncate(e.path.c_str(), size) != 0) return false;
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

bool put_back_old(const JournalEntry& e, UndoResult& result) {
  bool from_link = false;
  if (kept_link_holds_it(e)) {
    // The old file takes the place of the run's in one step. If both names are one file already,
    // rename does nothing and leaves the link, which finish() deletes when it is `kept`.
    if (rename(kept_name(e).c_str(), e.path.c_str()) != 0) return false;
    from_link = true;
  }
  FileState now = state_of(e.path);
  // Without a rename just now, the old file may be here because it never left or an earlier undo
  // brought it back.
  if (!now.same_inode(e.before)) return errno = ENOENT, false;
  bool cut = false;
  if (!cut_to_old_size(e, now, cut) || !set_old_time(e)) return false;
  if (from_link) ++result.put_back;
  else if (cut) ++result.cut_back;
  return true;
}

// Whatever is not kOld gets deleted here, so check_entry has to turn kOther away first. A file
// already gone counts as done, but not as removed.
bool put_back(const JournalEntry& e, UndoResult& result) {
  if (e.kind == JournalEntry::kOld) return put_back_old(e, result);
  if (unlink(e.path.c_str()) == 0) return ++result.removed, true;
  return errno == ENOENT;
}

class Undo {
 public:
  Undo(JournalFile& journal, UndoResult& result) : journal_(journal), result_(result) {}

  void run() {
    result_.started = journal_.started;
    result_.finished_earlier_undo = journal_.undoing;
    // An undo that is resumed skips the check: files it has already put back no longer match the
    // state the run left and would be refused.
    if (!journal_.undoing && !check_all()) return;
    if (!journal_.undoing && !mark("undoing\n", true)) return;
    // Last noted first, so that a name noted twice ends in its earliest state. A failure returns
    // before finish(), which keeps the journal and the remaining links for another try.
    for (size_t i = journal_.files.size(); i-- > 0;)
      if (!put_back_entry(journal_.files[i])) return;
    finish();
  }

 private:
  bool check_all() {
    for (const JournalEntry& e : journal_.files) {
      UndoProblem problem;
      if (!check_entry(journal_, e, problem)) result_.problems.push_back(problem);
    }
    if (result_.problems.empty()) return true;
    result_.outcome = UndoResult::kRefused;
    return false;
  }

  bool put_back_entry(const JournalEntry& e) {
    if (e.undone) return true;
    folders_.insert(folder_of(e.path));
    if (!put_back(e, result_)) return failed(e.path, errno);
    // Not synced: if this record is lost, the step is made again with the same result. Once it is
    // read back as `undone`, a file that later took the name is not deleted by the resumed undo.
    return mark("undone " + escape(e.path) + "\n", false);
  }

  // Each mark is one write; the first is on the disk before any file is touched.
  bool mark(const std::string& record, bool sync) {
    int fd = ::open(journal_.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool ok = fd >= 0 && ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) &&
              (!sync || fdatasync(fd) == 0);
    // Saved before close, which may change errno.
    int error = errno;
    if (fd >= 0) ::close(fd);
    return ok || failed(journal_.path, error);
  }

  bool failed(const std::string& path, int error) {
    result_.problems.push_back({path, UndoProblem::kFailed, error});
    result_.outcome = UndoResult::kFailed;
    return false;
  }

  // The folders are synced before the journal goes, so that what it took back stays so.
  void finish() {
    // The links go only when every file is back, and one that was renamed into place is simply not
    // found. The journal goes last: stopped before that, the next undo still finds it and
    // finishes.
    for (const JournalEntry& e : journal_.files)
      if (!e.kept.empty()) unlink(e.kept.c_str());
    for (const std::string& folder : folders_) sync_folder(folder);
    if (unlink(journal_.path.c_str()) != 0 && errno != ENOENT) {
      failed(journal_.path, errno);
      return;
    }
    sync_folder(folder_of(journal_.path));
    result_.outcome = UndoResult::kUndone;
  }

  static void sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
  }

  JournalFile& journal_;
  UndoResult& result_;
  std::set<std::string> folders_;
};

}  // namespace

UndoResult undo_last_run(const std::string& out_dir) {
  UndoResult result;
  std::vector<std::string> journals = journals_in(out_dir);
  // Starts at the newest and drops journals that never began, so that the run before them is taken
  // back. With none left, the outcome stays kNothingToUndo.
  while (!journals.empty() && never_begun(journals.back())) {
    unlink(journals.back().c_str());
    journals.pop_back();
  }
  if (journals.empty()) return result;
  JournalFile journal;
  if (!read_journal(journals.back(), journal)) {
    result.outcome = UndoResult::kFailed;
    result.problems.push_back({journals.back(), UndoProblem::kBadJournal});
    return result;
  }
  Undo(journal, result).run();
  return result;
}

bool last_run(const std::string& out_dir, long long& started) {
  std::vector<std::string> journals = journals_in(out_dir);
  JournalFile journal;
  if (journals.empty() || !read_journal(journals.back(), journal)) return false;
  started = journal.started;
  return true;
}

// A newest journal that cannot be read gives false, as a folder without journals does.
bool undo_pending(const std::string& out_dir) {
  std::vector<std::string> journals = journals_in(out_dir);
  JournalFile journal;
  return !journals.empty() && read_journal(journals.back(), journal) && journal.undoing;
}

}  // namespace journal
