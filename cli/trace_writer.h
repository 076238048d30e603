// --trace=FILE: one line per log line, telling which block of which script took it and where
// it went, so that a user can see why a line went where:
//
//   NIF0525.LOG:12<TAB>sample.scr:27<TAB>matched<TAB>930525.SES
//
// The kinds: "matched" (the block's patterns matched from this line), "moved" (a count of
// that block's OPEN +n, SKIP or CLOSE +n took it without matching it), "open" (no block
// matched; it went to the output that the block named had opened), "none" (no block matched
// and no output was open; the block is "-"). The destination is the output's 8.3 name or
// "rest". Text is UTF-8.
#pragma once

#include <string>
#include <utility>

#include "cli/record_files.h"
#include "engine/run_observer.h"

class TraceWriter : public RunObserver {
 public:
  explicit TraceWriter(RecordFile file) : RunObserver(true), file_(std::move(file)) {}
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  /// The log whose lines follow, by the name a person knows it by (UTF-8).
  void log_starting(const std::string& name);
  /// False once a write has failed; the run itself goes on.
  bool close() { return file_.close(); }

  void block_chosen(const BlockPlace* place, long long line) override;
  void line_routed(long long line, const char* output) override;
  void output_opening(const char* path) override;

 private:
  RecordFile file_;
  std::string log_;       // UTF-8
  std::string chosen_;    // the block chosen for the current step, "" for none
  long long chosen_line_ = 0;
  std::string opener_;    // the block whose OPEN opened the output now open
};
