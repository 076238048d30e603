// What the desktop program keeps of a batch: the journal in the output folder, which the
// undo item of the menu takes back, and the account of the batch, which the line under the
// file list shows when it is over. The same journal and account as the command line's.
#pragma once

#include <memory>
#include <string>

#include "engine/run_observer.h"
#include "journal/run_journal.h"
#include "account/run_summary.h"

class SplitEngine;

class BatchRecords {
 public:
  /// Begins the journal in the OutDir folder and watches the engine for the batch.
  explicit BatchRecords(SplitEngine& e);
  ~BatchRecords();
  BatchRecords(const BatchRecords&) = delete;
  BatchRecords& operator=(const BatchRecords&) = delete;

  /// Starts the log `name` of LOG::dir with start_log, after asking, as the backup question
  /// is asked, whether to split it again when the journal shows it split already.
  bool start(const char* name);
  /// The batch is over: the journal's end (older journals go when every log was split), and
  /// the account of the whole batch.
  account::RunTotals end();

 private:
  SplitEngine& e_;
  account::RunSummary summary_;
  std::unique_ptr<journal::RunJournal> journal_;
  RunObservers observers_;
};
