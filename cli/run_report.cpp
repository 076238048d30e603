// Writing the report: a small JSON writer for the few shapes it needs.
#include "cli/run_report.h"

#include <cstdio>

#include "platform/cp932/cp932.h"
#include "support/settings.h"

namespace {

using account::LogAccount;
using account::OutputAccount;

constexpr int kVersion = 1;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at `i`, 0 when the bytes there are not one.
size_t utf8_length(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the length: 0xC3 gives 2, 0xE3 gives 3, 0xF0 gives 4. A
  // continuation byte such as 0x81 gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x06 ? 2 : (c >> 4) == 0x0E ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text is refused here, so the loop below never reads past
  // the end.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string quoted(const std::string& utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = utf8_length(utf8, i);
    // Only one byte is skipped, and the next is tried as a start of its own: a text that ends in
    // the cut sequence E3 81 gets two replacement characters.
    if (n == 0) {
      out += kReplacement;
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
      ++i;
    } else {
      out.append(utf8, i, n);
      i += n;
    }
  }
  return out + "\"";
}

std::string cp932(const std::string& text) { return quoted(platform::cp932_to_utf8(text)); }

// Members of an object, each "name": value, joined by commas.
class Object {
 public:
  // `json` goes in as it stands, so text must have come through quoted() or cp932() first; only
  // the name is quoted here.
  Object& add(const char* name, const std::string& json) {
    text_ += (text_.empty() ? "" : ", ") + quoted(name) + ": " + json;
    return *this;
  }
  Object& add(const char* name, long long number) { return add(name, std::to_string(number)); }
  // Has a name of its own because a bool given to add() would convert to a number and be written
  // as 1 or 0.
  Object& flag(const char* name, bool value) { return add(name, std::string(value ? "true" : "false")); }
  std::string str() const { return "{" + text_ + "}"; }

 private:
  std::string text_;
};

// Each item goes on a line of its own after `indent`; the closing bracket stands two blanks
// further left, so `indent` must have at least two characters. No items give "[]".
template <typename Items, typename Write>
std::string array(const Items& items, Write write, const char* indent) {
  std::string out = "[";
  // A size above 1 means that an item already follows the bracket, so a comma is due.
  for (const auto& item : items) out += std::string(out.size() > 1 ? "," : "") + "\n" + indent + write(item);
  return out + (out.size() > 1 ? std::string("\n") + (indent + 2) : "") + "]";
}

const char* result_name(LogAccount::Result result) {
  switch (result) {
    case LogAccount::kSplit:
      return "split";
    case LogAccount::kInterrupted:
      return "interrupted";
    case LogAccount::kFailed:
      return "failed";
    case LogAccount::kNotStarted:
      break;
  }
  return "not_started";
}

// What became of the log file itself.
const char* log_after(const LogAccount& log) {
  // Tested before the disposition, which is applied only to a log that was split.
  if (log.result != LogAccount::kSplit) return "unchanged";
  switch (log.disposition) {
    case kLeaveLog:
      return "unchanged";
    case kBackupLog:
      return "replaced_by_rest_kept_as_bak";
    case kReplaceLog:
      return "replaced_by_rest";
  }
  return "unchanged_rest_beside";
}

std::string index_json(const OutputAccount& o) {
  // null tells an output without an index from one whose index counts are all 0.
  if (!o.index) return "null";
  const account::IndexChanges& c = o.changes;
  return Object()
      .add("updates", c.updates)
      .add("added", c.added)
      .add("replaced", c.replaced)
      .add("dropped", c.dropped)
      .add("entries", c.entries)
      .add("lines", c.lines_after)
      .add("bytes", c.bytes_after)
      .add("backup", c.backup.empty() ? std::string("null") : cp932(c.backup))
      .str();
}

// The name and the DOS path are converted from code page 932; the host path goes through quoted()
// alone, where bytes that are not UTF-8 are replaced.
std::string output_json(const OutputAccount& o) {
  return Object()
      .add("name", cp932(o.name))
      .add("dos_path", cp932(o.dos_path))
      .add("host_path", quoted(o.host_path))
      .flag("created", o.created)
      .add("size_before", o.size_before)
      .add("lines", o.lines)
      .add("bytes", o.bytes)
      .add("index", index_json(o))
      .str();
}

std::string log_json(const LogAccount& log) {
  return Object()
      .add("name", log.long_name.empty() ? cp932(log.name) : quoted(log.long_name))
      // An alias is the run's own, and may be another the next time: none is kept.
      .add("dos_path", log.long_name.empty() ? cp932(log.dos_path) : std::string("null"))
      .add("host_path", quoted(log.host_path))
      .add("disposition", log.disposition)
      .add("result", quoted(result_name(log.result)))
      .add("reason", log.reason.empty() ? std::string("null") : quoted(log.reason))
      .add("log_after", quoted(log_after(log)))
      .flag("backup_replaced", log.backup_replaced)
      .add("lines", log.lines)
      .add("rest_lines", log.rest_lines)
      .add("outputs", array(log.outputs, output_json, "      "))
      .str();
}

// The same counts as the totals line of the text account, but written for a single log too.
std::string totals_json(const account::RunTotals& t) {
  return Object()
      .add("logs", t.logs)
      .add("logs_split", t.logs_split)
      .add("created", t.created)
      .add("appended", t.appended)
      .add("index_updates", t.index_updates)
      .add("rest_lines", t.rest_lines)
      .str();
}

}  // namespace

// The outermost object is put together by hand because Object writes its members on one line. The
// indents nest: 2 for the members here, 4 for the logs, 6 for the outputs of a log.
std::string report_json(const account::RunSummary& summary, const ReportRun& run) {
  std::string out_dir = Object().add("dos_path", cp932(run.out_dir_dos)).add("host_path", quoted(run.out_dir_host)).str();
  return "{\n  " + quoted("format") + ": " + quoted("snipex-split report") + ",\n  " + quoted("version") + ": " +
         std::to_string(kVersion) + ",\n  " + quoted("dry_run") + ": " + (run.dry_run ? "true" : "false") + ",\n  " +
         quoted("status") + ": " + std::to_string(run.status) + ",\n  " + quoted("output_dir") + ": " + out_dir +
         ",\n  " + quoted("logs") + ": " + array(summary.logs(), log_json, "    ") + ",\n  " + quoted("totals") + ": " +
         totals_json(summary.totals()) + "\n}\n";
}
