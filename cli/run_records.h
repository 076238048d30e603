// What snipex-split keeps of a run besides the split itself: the account that becomes the
// summary, the plan of a dry run and the report; the trace; the journal for --undo. One
// observer of the engine feeds them all.
#pragma once

#include <memory>
#include <string>

#include "cli/options.h"
#include "cli/record_files.h"
#include "cli/trace_writer.h"
#include "engine/run_observer.h"
#include "journal/run_journal.h"
#include "account/run_summary.h"

class RunRecords {
 public:
  /// Opens the trace and the report files, none of them one of the run's `files`, and, for a
  /// run that writes one, begins the journal in the output folder (DOS path `out_dir`; fatal
  /// when it cannot be written). `error` is set when a file named by the options is refused or
  /// cannot be made; nothing is begun then.
  RunRecords(const SplitOptions& options, const char* out_dir, const RunFiles& files, std::string& error);
  ~RunRecords();
  RunRecords(const RunRecords&) = delete;
  RunRecords& operator=(const RunRecords&) = delete;

  RunObserver* observer() { return &observers_; }
  account::RunSummary& summary() { return summary_; }
  bool journaled() const { return journal_ != nullptr; }

  /// Before start_log: the log (DOS path, 8.3 name, host path).
  /// A log that the run did not start, as one before it was not split.
  void log_not_reached(const std::string& dos_path, const std::string& name, const std::string& host_path,
                       int disposition, const std::string& reason);
  void log_starting(const std::string& dos_path, const std::string& name, const std::string& host_path,
                    int disposition);
  /// start_log has taken the log.
  void log_began(const char* log_path);

  /// The run is over with `status` (0 when every log was split): the journal's end, the
  /// summary on standard error (the plan on standard output), the report. Returns the status,
  /// 1 when the trace or the report could not be written whole.
  int end(int status);

 private:
  bool write_report(int status);

  const SplitOptions& options_;
  std::string out_dir_;
  account::RunSummary summary_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<journal::RunJournal> journal_;
  RunObservers observers_;
  RecordFile report_;
};
