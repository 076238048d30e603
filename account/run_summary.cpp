// Counting what a run does as the engine tells it.
//
// The entries an index held before a log are those of its last merge in this run or, before
// its first merge, the numbered lines of the file as it was before the run: the run has only
// appended to that file since (and a dry run has not touched it), so its first bytes are
// still what it was.
#include "account/run_summary.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "engine/index_update.h"
#include "platform/dos/dos_file_system.h"
#include "platform/cp932/cp932.h"
#include "platform/cp932/terminal_text.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/short_names.h"
#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

namespace account {

namespace sys = platform::sys;
namespace {


// Cuts after the last backslash or drive colon, so "C:\OUT\A.TXT" and "C:A.TXT" both give "A.TXT".
// A path with neither is already a bare name and comes back whole.
std::string name_of(const std::string& dos_path) {
  size_t cut = dos_path.find_last_of("\\:");
  return cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
}

// The first `size` bytes of a host file, as text-mode lines.
std::vector<std::string> first_lines(const std::string& host, long long size) {
  std::vector<std::string> lines;
  int fd = sys::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened counts as having no lines, so every entry merged later shows as
  // added.
  if (fd < 0) return lines;
  std::string text(static_cast<size_t>(size), '\0');
  ssize_t got = sys::pread(fd, text.data(), text.size(), 0);
  sys::close(fd);
  // A failed read (-1) must not reach the cast to size_t, so it becomes an empty text. A short
  // read keeps just the bytes that came.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  text = text.substr(0, text.find(host::kEndOfFile));
  std::string line;
  for (char c : text) {
    // Every CR is dropped, not just one before LF, so that lines compare equal whichever line
    // ending they had.
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  // A last line without a newline still counts, while a text ending in a newline gains no empty
  // line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string shown_name(const LogAccount& log) {
  return log.long_name.empty() ? platform::cp932_to_utf8(log.name) : platform::escape_controls(log.long_name);
}

std::string shown_backup_name(const LogAccount& log) {
  if (!log.long_name.empty()) return platform::escape_controls(dos::with_host_extension(log.long_name, dos::kLogBackupExt));
  // The extension is replaced, not added to: "A.LOG" gives "A.bak", and "A" without a dot gives
  // "A.bak" too.
  size_t dot = log.name.find_last_of('.');
  return platform::cp932_to_utf8((dot == std::string::npos ? log.name : log.name.substr(0, dot)) + ".bak");
}

void RunSummary::log_starting(const std::string& dos_path, const std::string& name, const std::string& host_path,
                              int disposition) {
  LogAccount log;
  log.dos_path = dos_path;
  log.name = name;
  log.host_path = host_path;
  log.long_name = dos::long_host_name(host_path);
  log.disposition = disposition;
  logs_.push_back(log);
  // These three maps hold indexes and entries for one log only. merged_ and before_run_ stay,
  // because later logs are measured against them.
  outputs_of_log_.clear();
  named_in_log_.clear();
  before_log_.clear();
}

// An event that comes before any log_starting gets an empty account instead of reading the back of
// an empty vector. The reference holds until the next log is added.
LogAccount& RunSummary::current() {
  if (logs_.empty()) logs_.emplace_back();
  return logs_.back();
}

OutputAccount& RunSummary::output(const char* path, const File* file, bool existed) {
  LogAccount& log = current();
  if (auto named = named_in_log_.find(path); named != named_in_log_.end()) return log.outputs[named->second];
  std::string host = file ? file->host_path() : dos::file_host_path(path);
  // The index offered is the one the new account will get. If the host path is known already,
  // emplace keeps the older index, so a second spelling of the path joins the same account.
  auto [found, fresh] = outputs_of_log_.emplace(host, log.outputs.size());
  named_in_log_.emplace(path, found->second);
  if (!fresh) return log.outputs[found->second];
  OutputAccount account;
  account.dos_path = path;
  account.name = name_of(path);
  account.host_path = host;
  // Just opened, the file holds what it held before the run wrote to it (less a final 0x1A).
  if (!dos::host_file_size(host, account.size_before)) existed = false;
  account.created = !existed;
  // emplace keeps the first record of a file, so a later log that opens it again cannot replace
  // the state from before the run.
  before_run_.emplace(host, BeforeRun{existed, account.size_before});
  log.outputs.push_back(account);
  return log.outputs.back();
}

void RunSummary::line_routed(long long, const char* output) {
  LogAccount& log = current();
  ++log.lines;
  if (!output) ++log.rest_lines;
}

void RunSummary::output_opened(const char* path, const File& file, bool existed) {
  output(path, &file, existed);
}

void RunSummary::output_closing(const char* path, long long lines, long long bytes) {
  OutputAccount& account = output(path);
  // Added, not assigned: one log may open and close the same output many times.
  account.lines += lines;
  account.bytes += bytes;
}

void RunSummary::index_rewriting(const IndexRewrite& rewrite) {
  std::string host = output(rewrite.path).host_path;
  if (before_log_.count(host)) return;
  // The lookup creates an empty set at once. The early return below for a file that did not exist
  // leaves it so, and all its entries then count as added.
  Entries& before = before_log_[host];
  if (auto merged = merged_.find(host); merged != merged_.end()) {
    before = merged->second;
    return;
  }
  auto run = before_run_.find(host);
  if (run == before_run_.end() || !run->second.existed) return;
  for (const std::string& line : first_lines(host, run->second.size))
    if (long long number = rewrite.update.number_of(line); number >= 1) before[number] = line;
}

// Compares the merged index with the entries held before the log, not before this merge, so the
// counts are net over all the log's merges. With 101:a, 102:b before and 101:a, 102:c, 103:d
// after, one is added, one replaced and none dropped.
void RunSummary::index_rewritten(const IndexRewrite& rewrite) {
  Entries after;
  rewrite.update.for_each_entry([&](const char* text, size_t length) {
    std::string line(text, length);
    if (long long number = rewrite.update.number_of(line); number >= 1) after[number] = line;
  });
  std::string host = output(rewrite.path).host_path;
  const Entries& before = before_log_[host];
  IndexChanges changes;
  // The changes are built afresh on each merge, so the merge count is the one figure carried over
  // from the old ones.
  changes.updates = output(rewrite.path).changes.updates + 1;
  for (const auto& [number, line] : after) {
    auto old = before.find(number);
    if (old == before.end()) ++changes.added;
    else if (old->second != line) ++changes.replaced;
  }
  for (const auto& [number, line] : before) changes.dropped += after.count(number) ? 0 : 1;
  changes.entries = static_cast<int>(after.size());
  changes.backup = name_of(rewrite.backup_path);
  changes.lines_after = rewrite.update.written_lines();
  changes.bytes_after = rewrite.update.written_bytes();
  OutputAccount& account = output(rewrite.path);
  account.index = true;
  account.changes = changes;
  // Kept for the next log, whose first merge of this index starts from these entries instead of
  // reading the file.
  merged_[host] = std::move(after);
}

void RunSummary::log_disposing(const LogDisposal& disposal) {
  current().backup_replaced = *disposal.backup_path && dos::exists(disposal.backup_path);
}

void RunSummary::log_finished(int completed) {
  current().result = completed ? LogAccount::kSplit : LogAccount::kInterrupted;
}

RunTotals RunSummary::totals() const {
  RunTotals totals;
  std::set<std::string> seen;
  for (const LogAccount& log : logs_) {
    ++totals.logs;
    if (log.result == LogAccount::kSplit) ++totals.logs_split;
    totals.rest_lines += log.rest_lines;
    for (const OutputAccount& output : log.outputs) {
      totals.index_updates += output.changes.updates;
      // Updates are summed for every log, but a file is counted once, by the first log that opened
      // it: created by log 1 and appended to by log 2, it adds one to created and none to
      // appended.
      if (!seen.insert(output.host_path).second) continue;
      ++(output.created ? totals.created : totals.appended);
    }
  }
  return totals;
}

}  // namespace account
