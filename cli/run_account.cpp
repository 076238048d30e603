// Each log as a heading line and a table of its files, its rest and its disposition; a line
// of totals when there were several logs.
#include "cli/run_account.h"

#include <cstdarg>
#include <cstdio>

#include "platform/cp932/cp932.h"
#include "support/settings.h"

namespace {

using account::LogAccount;
using account::OutputAccount;

// A run tells what it did; a dry run what a run would do.
struct Words {
  // Follows the count of lines, as in "120 lines split into 3 files" or "120 lines would be split
  // into 3 files".
  const char* split;
  // Put directly before what became of the log, so the planned form brings its own trailing blank
  // and the other is empty.
  const char* is;
};

constexpr Words kDone{"split", ""};
constexpr Words kPlanned{"would be split", "would be "};

// Names and box texts come in code page 932 and pass through here before printing; host paths are
// printed byte for byte.
std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }

// Declared apart from the definition to carry the attribute, which lets the compiler check the
// arguments of a call against its format.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // At most 1023 bytes are kept, then the terminating null; vsnprintf cuts what is longer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Zero takes the plural: "0 lines", "1 line", "2 lines".
std::string plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string heading(const LogAccount& log, const Words& w) {
  int created = 0, appended = 0, updates = 0;
  for (const OutputAccount& o : log.outputs) {
    // The conditional yields the counter itself, not a copy, so one of the two is raised; without
    // the parentheses ++ would apply to o.created.
    ++(o.created ? created : appended);
    updates += o.changes.updates;
  }
  return printed("%s: %s %s into %s (%d new, %d appended), %s, %s of rest\n", shown_name(log).c_str(),
                 plural(log.lines, "line", "lines").c_str(), w.split,
                 plural(created + appended, "file", "files").c_str(), created, appended,
                 plural(updates, "index update", "index updates").c_str(),
                 plural(log.rest_lines, "line", "lines").c_str());
}

std::string output_lines(const OutputAccount& o) {
  // The first column is 9 wide here as in the index, question, rest and log lines, so the table
  // lines up; the host path has no fixed width and goes last.
  std::string text = printed("  %-9s %-12s %7lld lines %9lld bytes  %s\n", o.created ? "new" : "appended",
                             utf8(o.name).c_str(), o.lines, o.bytes, o.host_path.c_str());
  if (!o.index) return text;
  const account::IndexChanges& c = o.changes;
  std::string backup = c.backup.empty() ? "" : "; the old one kept as " + utf8(c.backup);
  return text + printed("  %-9s %-12s %d added, %d replaced, %d dropped: %s, %lld lines, %lld bytes%s\n", "index",
                        utf8(o.name).c_str(), c.added, c.replaced, c.dropped,
                        plural(c.entries, "entry", "entries").c_str(), c.lines_after, c.bytes_after, backup.c_str());
}

// The result is looked at first: the disposition counts only for a log that was split, and the
// other results return before `w` is used.
std::string disposition_text(const LogAccount& log, const Words& w) {
  switch (log.result) {
    case LogAccount::kNotStarted:
      return "not split: " + (log.reason.empty() ? "the script did not load, or a question was answered No" : log.reason);
    case LogAccount::kInterrupted:
      return "interrupted: left as it was (the outputs above were written)";
    case LogAccount::kFailed:
      return "stopped by an error: left as it was (the outputs above were written)";
    case LogAccount::kSplit:
      break;
  }
  std::string is = w.is;
  switch (log.disposition) {
    case kLeaveLog:
      return is + "left as it was; its rest dropped";
    case kBackupLog:
      return is + "replaced by its rest; the old log kept as " + shown_backup_name(log) +
             (log.backup_replaced ? " (over an older one)" : "");
    case kReplaceLog:
      return is + "replaced by its rest";
    // Any value but the three above lands here.
    default:
      return is + "left as it was; its rest left beside it as a temp$ file";
  }
}

// A question's text on one line.
std::string one_line(const std::string& text) {
  std::string line;
  // Converted before the bytes are looked at; in UTF-8 a newline byte is never part of a longer
  // character. A text of "Replace?", a newline and "A.TXT" becomes "Replace? A.TXT".
  for (char c : utf8(text)) line += c == '\n' ? ' ' : c;
  size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? "" : line.substr(start);
}

std::string log_text(const LogAccount& log, const Words& w) {
  std::string text = heading(log, w);
  for (const std::string& question : log.asked)
    text += printed("  %-9s a run would ask first: %s\n", "question", one_line(question).c_str());
  for (const OutputAccount& o : log.outputs) text += output_lines(o);
  // A log that was not started has its heading and its log line but no rest line.
  if (log.result != LogAccount::kNotStarted)
    text += printed("  %-9s %s\n", "rest", plural(log.rest_lines, "line", "lines").c_str());
  return text + printed("  %-9s %s\n", "log", disposition_text(log, w).c_str());
}

std::string totals_text(const account::RunTotals& t, const Words& w) {
  return printed("%d of %s %s: %s (%d new, %d appended), %s, %s of rest\n", t.logs_split,
                 plural(t.logs, "log", "logs").c_str(), w.split, plural(t.created + t.appended, "file", "files").c_str(),
                 t.created, t.appended,
                 plural(t.index_updates, "index update", "index updates").c_str(),
                 plural(t.rest_lines, "line", "lines").c_str());
}

}  // namespace

std::string account_text(const account::RunSummary& summary, bool planned) {
  const Words& w = planned ? kPlanned : kDone;
  std::string text;
  for (const LogAccount& log : summary.logs()) text += log_text(log, w);
  // With one log the totals would repeat the numbers of its heading.
  if (summary.logs().size() > 1) text += totals_text(summary.totals(), w);
  return text;
}
