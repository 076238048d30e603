// What a split does, told as it happens to whoever watches it (the trace, the summary, the
// journal of the run). The engine does exactly the same with a watcher as without one.
#pragma once

#include <vector>

#include "support/files.h"

class IndexUpdate;

/// Where a block of a script begins: the script's DOS path as loaded and the line, counting
/// from 1, of the block's first script line.
struct BlockPlace {
  const char* script;
  int line;
};

/// An index file that UPDATE rewrites: the merged text is written under `merged_path` first,
/// the old file becomes `backup_path` (empty: it is deleted), and the merged file takes its
/// name. All DOS paths.
struct IndexRewrite {
  const char* path;
  const char* backup_path;
  const char* merged_path;
  const IndexUpdate& update;
};

/// What is about to become of a split log: with disposition 1 the log becomes `backup_path`
/// (an older file there is deleted first), with 2 it is deleted; the rest file `rest_path`
/// then takes the log's name. DOS paths.
struct LogDisposal {
  const char* log_path;
  const char* backup_path;
  const char* rest_path;
  int disposition;
};

/// Every call comes before or after the step it names, as its name says; a call named for
/// what is about to happen comes before any file is changed by it.
class RunObserver {
 public:
  /// `follows_lines`: see follows_lines().
  explicit RunObserver(bool follows_lines = false) : follows_lines_(follows_lines) {}
  virtual ~RunObserver() = default;
  /// True for an observer that is told of every line (block_chosen, line_routed) and of what
  /// each output gets (output_closing): those calls cost a run a little per line, so the
  /// engine makes them only where someone follows them. Asked for every line, so a plain
  /// value rather than a virtual call.
  bool follows_lines() const { return follows_lines_; }
  /// The block that the script chose for the current line (`line`, counting from 1), or none.
  virtual void block_chosen(const BlockPlace* /*place*/, long long /*line*/) {}
  /// The log line `line` goes to the open output `output` (its 8.3 name) or, as nullptr, to
  /// the rest of the log (which disposition 0 drops).
  virtual void line_routed(long long /*line*/, const char* /*output*/) {}
  /// OPEN is about to open the output `path` for appending, creating it when it is missing.
  virtual void output_opening(const char* /*path*/) {}
  /// OPEN has opened it as `file`, nothing written yet; `existed` is what NSAY goes by.
  virtual void output_opened(const char* /*path*/, const File& /*file*/, bool /*existed*/) {}
  /// The output `path` is about to be closed; `lines` and `bytes` are what it still gets, as
  /// they reach the file (each newline written as CR LF).
  virtual void output_closing(const char* /*path*/, long long /*lines*/, long long /*bytes*/) {}
  virtual void index_rewriting(const IndexRewrite& /*rewrite*/) {}
  virtual void index_rewritten(const IndexRewrite& /*rewrite*/) {}
  /// An update whose merge leaves the index and its backup byte for byte as they are: no file
  /// is touched (`merged_path` is empty). By default told as a rewrite before and after.
  virtual void index_unchanged(const IndexRewrite& rewrite) {
    index_rewriting(rewrite);
    index_rewritten(rewrite);
  }
  /// The rest file `path` is about to be made under a name that no file holds; `rest_taken`
  /// when another program made a file of that name first, which is then not the run's.
  virtual void rest_creating(const char* /*path*/) {}
  virtual void rest_taken(const char* /*path*/) {}
  virtual void log_disposing(const LogDisposal& /*disposal*/) {}
  /// The log is done with: `completed` 1 when it was read to its end and disposed of, 0 when
  /// it was abandoned and left as it was.
  virtual void log_finished(int /*completed*/) {}

 protected:
  void set_follows_lines() { follows_lines_ = true; }

 private:
  bool follows_lines_;
};

/// Hands every call on to several observers, in the order they were added.
class RunObservers : public RunObserver {
 public:
  void add(RunObserver* observer);
  bool empty() const { return observers_.empty(); }

  void block_chosen(const BlockPlace* place, long long line) override;
  void line_routed(long long line, const char* output) override;
  void output_opening(const char* path) override;
  void output_opened(const char* path, const File& file, bool existed) override;
  void output_closing(const char* path, long long lines, long long bytes) override;
  void index_rewriting(const IndexRewrite& rewrite) override;
  void index_rewritten(const IndexRewrite& rewrite) override;
  void index_unchanged(const IndexRewrite& rewrite) override;
  void rest_creating(const char* path) override;
  void rest_taken(const char* path) override;
  void log_disposing(const LogDisposal& disposal) override;
  void log_finished(int completed) override;

 private:
  std::vector<RunObserver*> observers_;
  std::vector<RunObserver*> line_followers_;  // of them, those that follow every line
};
