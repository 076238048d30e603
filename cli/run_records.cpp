// Setting up the records of a run and writing them out at its end.
#include "cli/run_records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/run_account.h"
#include "cli/run_report.h"
#include "platform/dos/dos_names.h"

namespace {

constexpr char kProgram[] = "snipex-split";
constexpr int kFatal = 1;

}  // namespace

// `options` is kept by reference and must outlive this object, as end() reads it again. The
// journal comes last, so a refused trace or report file leaves none begun.
RunRecords::RunRecords(const SplitOptions& options, const char* out_dir, const RunFiles& files, std::string& error)
    : options_(options), out_dir_(out_dir) {
  RecordFile trace;
  error = open_record_files(options.trace_file, options.report_file, files, trace, report_);
  if (!error.empty()) return;
  // The account is a lookup per OPEN and a count per line: kept only where it is shown.
  if (!options.quiet || options.dry_run || !options.report_file.empty()) observers_.add(&summary_);
  // The trace file is a local that is handed on to the writer; the report file stays a member
  // until end() writes it.
  if (trace) {
    trace_ = std::make_unique<TraceWriter>(std::move(trace));
    observers_.add(trace_.get());
  }
  // An unset number of journals means the default; 0 means none.
  if (options.dry_run || options.journals.value_or(journal::kDefaultKeep) == 0) return;
  journal_ = journal::RunJournal::begin(out_dir);
  if (!journal_) {
    // This does not set `error`: the run goes on and journaled() stays false.
    std::cerr << kProgram << ": no journal can be written in " << dos::to_host(out_dir) << " (" << std::strerror(errno)
              << "): this run cannot be undone\n";
    return;
  }
  observers_.add(journal_.get());
}

RunRecords::~RunRecords() = default;

void RunRecords::log_not_reached(const std::string& dos_path, const std::string& name, const std::string& host_path,
                                 int disposition, const std::string& reason) {
  // Only the account hears of such a log; neither the trace nor the journal is told.
  summary_.log_starting(dos_path, name, host_path, disposition);
  summary_.log_not_started(reason);
}

void RunRecords::log_starting(const std::string& dos_path, const std::string& name, const std::string& host_path,
                              int disposition) {
  // The account goes first, as the trace takes the shown name from its newest log.
  summary_.log_starting(dos_path, name, host_path, disposition);
  if (trace_) trace_->log_starting(shown_name(summary_.logs().back()));
  if (journal_) journal_->log_starting(dos_path.c_str());
}

void RunRecords::log_began(const char* log_path) {
  if (journal_) journal_->log_began(log_path);
}

int RunRecords::end(int status) {
  // Ended with the status as passed in; a trace or report that fails below does not change what
  // the journal was told.
  if (journal_) journal_->end(status == 0, options_.journals.value_or(journal::kDefaultKeep));
  if (options_.dry_run)
    std::cout << account_text(summary_, true) << std::flush;
  else if (!options_.quiet)
    std::cerr << account_text(summary_, false);
  // Closed before the report is written, so that a trace failure shows in the report's status.
  if (trace_ && !trace_->close()) {
    std::cerr << kProgram << ": " << options_.trace_file << ": the trace could not be written whole\n";
    status = kFatal;
  }
  if (report_ && !write_report(status)) {
    std::cerr << kProgram << ": " << options_.report_file << ": the report could not be written whole\n";
    status = kFatal;
  }
  return status;
}

bool RunRecords::write_report(int status) {
  ReportRun run{options_.dry_run, status, out_dir_, dos::to_host(out_dir_.c_str())};
  std::string text = report_json(summary_, run);
  bool ok = std::fwrite(text.data(), 1, text.size(), report_.get()) == text.size();
  // close() comes first in the condition, so the file is closed even after a short write.
  return report_.close() && ok;
}
