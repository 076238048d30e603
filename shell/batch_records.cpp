// The journal and the account of a batch, fed by the engine's observer.
#include "shell/batch_records.h"

#include "engine/split_engine.h"
#include "journal/earlier_splits.h"
#include "platform/dos/dos_names.h"

BatchRecords::BatchRecords(SplitEngine& e) : e_(e) {
  observers_.add(&summary_);
  // A folder where no journal can be made takes no outputs either: the run's own error tells.
  journal_ = journal::RunJournal::begin(e.settings.OutDir);
  if (journal_) observers_.add(journal_.get());
  e.observer = &observers_;
}

BatchRecords::~BatchRecords() { e_.observer = nullptr; }

bool BatchRecords::start(const char* name) {
  std::string log = e_.log.full_path(name);
  summary_.log_starting(log, name, dos::to_host(log.c_str()), e_.settings.LogDisp);
  if (journal_) journal_->log_starting(log.c_str());
  // Asked as the backup question is, once the script has loaded (start_log then finds it loaded).
  bool go = e_.scripts.load(e_.settings.Script) == 0 &&
            journal::may_split_again(dos::to_host(e_.settings.OutDir), dos::to_host(log.c_str()), name) &&
            e_.start_log(name);
  if (!go) {
    summary_.log_not_started();
    return false;
  }
  if (journal_) journal_->log_began(e_.log.full_path(name));
  return true;
}

account::RunTotals BatchRecords::end() {
  account::RunTotals t = summary_.totals();
  if (journal_) journal_->end(t.logs > 0 && t.logs_split == t.logs, journal::kDefaultKeep);
  e_.observer = nullptr;
  return t;
}
