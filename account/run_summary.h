// What each log of a run did, or would do in a dry run: the outputs it made and appended to
// with the lines and bytes each got, the indexes UPDATE merged with the entries added,
// replaced and dropped, the lines left as the rest, and what became of the log. Both front
// ends show it: the command line as its summary, plan and report, the desktop program as
// the line under its file list.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/run_observer.h"

namespace account {

struct IndexChanges {
  int updates = 0;   // merges made by the log
  int added = 0;     // entry numbers that the index did not hold before the log
  int replaced = 0;  // entries whose line is another one now
  int dropped = 0;   // entries that the index no longer holds
  int entries = 0;   // entries it holds after the last merge
  std::string backup;  // the 8.3 name the old index is kept under, empty when none
  long long lines_after = 0;
  long long bytes_after = 0;
};

struct OutputAccount {
  std::string name;      // the 8.3 name, code page 932
  std::string dos_path;  // code page 932
  std::string host_path;
  bool created = false;  // it did not exist before the log
  long long size_before = 0;
  long long lines = 0;  // what the log wrote to it, as it reaches the file
  long long bytes = 0;
  bool index = false;
  IndexChanges changes;
};

struct LogAccount {
  enum Result { kNotStarted, kSplit, kInterrupted, kFailed };
  std::string name;      // code page 932
  std::string dos_path;  // code page 932
  std::string host_path;
  std::string long_name;  // its host name (UTF-8) where the run knew it by an alias, else empty
  int disposition = 0;
  Result result = kNotStarted;
  long long lines = 0;       // lines read and routed
  long long rest_lines = 0;  // of them, the lines that no output took
  bool backup_replaced = false;  // disposition 1 deleted an older NAME.bak first
  std::vector<std::string> asked;  // questions a dry run answered Yes to (code page 932)
  std::string reason;  // why it was not split, with what to do (UTF-8), when it was not
  std::vector<OutputAccount> outputs;  // in the order first opened
};

/// The log's name as a person knows it, in UTF-8: its host name where the run knew it by an
/// alias (control characters as \xHH: a host name may hold any), else the name the run knew it
/// by.
std::string shown_name(const LogAccount& log);
/// The name of its backup (NAME.bak) as shown_name gives the log's.
std::string shown_backup_name(const LogAccount& log);

/// The whole run, every file counted once: created by its first log, or appended to.
struct RunTotals {
  int logs = 0;
  int logs_split = 0;
  int created = 0;
  int appended = 0;
  int index_updates = 0;
  long long rest_lines = 0;
};

class RunSummary : public RunObserver {
 public:
  RunSummary() : RunObserver(true) {}
  /// A log is about to be started (DOS path, 8.3 name, host path).
  void log_starting(const std::string& dos_path, const std::string& name, const std::string& host_path,
                    int disposition);
  /// start_log did not take it; `reason` says why and what to do (UTF-8).
  void log_not_started(const std::string& reason = {}) {
    current().result = LogAccount::kNotStarted;
    current().reason = reason;
  }
  /// A fatal error ended the run in it.
  void log_failed() { current().result = LogAccount::kFailed; }
  /// A dry run answered Yes for the user to the question `text` (code page 932).
  void log_asked(const std::string& text) { current().asked.push_back(text); }

  void line_routed(long long line, const char* output) override;
  void output_opened(const char* path, const File& file, bool existed) override;
  void output_closing(const char* path, long long lines, long long bytes) override;
  void index_rewriting(const IndexRewrite& rewrite) override;
  void index_rewritten(const IndexRewrite& rewrite) override;
  void log_disposing(const LogDisposal& disposal) override;
  void log_finished(int completed) override;

  const std::vector<LogAccount>& logs() const { return logs_; }
  RunTotals totals() const;

 private:
  using Entries = std::map<long long, std::string>;  // entry number -> its line
  struct BeforeRun {
    bool existed = false;
    long long size = 0;
  };

  LogAccount& current();
  /// The account of an output; `file` the output just opened, if it is, and whether it existed.
  OutputAccount& output(const char* path, const File* file = nullptr, bool existed = true);

  // Files are known by host path: two names that differ in case only name one file.
  std::vector<LogAccount> logs_;
  std::map<std::string, size_t> outputs_of_log_;  // -> index in current().outputs
  // The same by DOS path as OPEN names it: most OPENs name a file opened before, and finding
  // its host path again would cost lookups on the disk each time.
  std::unordered_map<std::string, size_t> named_in_log_;
  std::map<std::string, BeforeRun> before_run_;   // the file before the run
  std::map<std::string, Entries> merged_;         // entries after its last merge
  std::map<std::string, Entries> before_log_;     // entries before this log's merges
};

}  // namespace account
