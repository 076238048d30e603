// The journal that a run keeps in its output folder, so that --undo (or the desktop
// program's undo item) can take the run back: what each file it changes was before, written
// before the change is made.
//
// A file appended to needs only its old size. A file that is replaced or deleted (an index
// that UPDATE rewrites, its backup, a log and its .bak) is held by a hard link beside it, and
// the journal is synced before it goes: its old bytes then survive whatever happens next.
// Every record is written before the change it tells of (a size told, or a new output, is held
// in memory until just before the write or the file it announces, and then copied into a
// mapping of the journal's end, see mapped_records.h), so a run killed at any
// moment can be taken back; the records of outputs created or appended are synced only with
// the next of those points or at the end, since a sync per output would cost a run of
// thousands of outputs thousands of syncs (a power failure may lose the last few of them).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/run_observer.h"
#include "journal/journal_file.h"
#include "journal/noted_paths.h"
#include "platform/dos/dos_file.h"
#include "platform/host/mapped_records.h"

namespace journal {

constexpr int kDefaultKeep = 1;  // journals kept after a run that ended well, its own included
constexpr char kJournalWriteFailed[] = "取り消し用の記録(%s)を書き込めません.";

class RunJournal : public RunObserver, public dos::SizeWatch {
 public:
  /// Begins a new journal in the output folder `out_dir` (a DOS path); it is on the disk when
  /// this returns. None, with errno set, when no journal can be made there (a folder that
  /// cannot be written): the run then goes on as it always did, without one. Once begun, a
  /// journal that cannot be written is fatal, before the file it was to tell of is changed.
  static std::unique_ptr<RunJournal> begin(const char* out_dir);
  ~RunJournal() override;
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  /// Before start_log is asked to take the log (DOS path): the rest made beside it is then
  /// known as that log's.
  void log_starting(const char* log_path);
  /// After start_log has taken the log (DOS path), as it is before anything is split.
  void log_began(const char* log_path);

  void output_opening(const char* path) override;
  void index_rewriting(const IndexRewrite& rewrite) override;
  /// An update that changes no file needs nothing from an undo.
  void index_unchanged(const IndexRewrite& /*rewrite*/) override {}
  void rest_creating(const char* path) override;
  void rest_taken(const char* path) override;
  void log_disposing(const LogDisposal& disposal) override;
  /// Every file the run writes, before each write.
  void resizing(const std::string& host_path, const std::string& destination, long long from,
                long long to) override;
  void writing() override;

  /// The run is over: how it left every file is written and synced. When it ended well the
  /// journals of earlier runs are removed but for the newest `keep` (this one counted). A
  /// journal of a run that left every file as it was is removed: there is nothing to take back.
  void end(bool ended_well, int keep);

  const std::string& path() const { return path_; }

 private:
  // A DOS path the run has named, with its host path, found once on the disk.
  struct KnownPath {
    std::string host;
    bool output_noted = false;  // an OPEN of it has been noted: later ones add nothing
  };
  // The paths of one run differ mostly in their last bytes (the names in the output folder):
  // those and the length are hashed, not the folder's long path again and again.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
      constexpr size_t kTail = 16;
      std::string_view tail = text.size() > kTail ? text.substr(text.size() - kTail) : text;
      return std::hash<std::string_view>{}(tail) ^ text.size();
    }
  };

  explicit RunJournal(const char* out_dir);
  bool create();
  void write_record(const std::string& word, const std::string& fields);
  void hold_record(const std::string& word, const std::string& fields);
  /// `missing_now`, when given, is set when the path was looked up just now and found free.
  KnownPath& known(const char* dos_path, bool* missing_now = nullptr);
  const std::string& host_of(const char* dos_path) { return known(dos_path).host; }
  void note(const std::string& host, bool known_missing = false);
  void link_old(const std::string& host);
  bool undone_after(const PathFingerprint& path, long long record) const;
  FileState before_other(const PathFingerprint& path) const;
  bool write_afters(bool& changed);
  void sync();
  void fail();
  void stop_watching();
  void prune(int keep);

  std::string folder_;   // host
  std::string path_;     // host
  std::string shown_;    // DOS, for messages
  std::string token_;
  std::string starting_log_;  // host path, until its rest is made
  bool watching_ = false;  // the files' writes are told to this journal
  int fd_ = -1;            // read back for the after records at the end
  std::unique_ptr<host::MappedRecords> lines_;  // the records after the head
  std::string held_;       // records told but not yet written (see writing)
  long long head_size_ = 0;
  long long records_ = 0;  // written so far, the first line not counted
  std::vector<std::string> links_;  // the hard links made
  NotedPaths noted_;
  // What else the after records need, for the few files that have it: the record numbers of
  // the names given up to another program, and what stood where no regular file was.
  std::vector<std::pair<PathFingerprint, long long>> undone_;
  std::vector<std::pair<PathFingerprint, FileState>> others_;
  std::unordered_map<std::string, KnownPath, TextHash, std::equal_to<>> hosts_;  // by DOS path
};

}  // namespace journal
