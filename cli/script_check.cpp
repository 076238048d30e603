// The check of a script: the loader's own problems, read on to the end of the file, and what
// a run would only meet when a command runs: a LOADSCR script that is not there, an UPDATE
// argument it refuses, an OPEN whose name text never gives a file name.
#include "cli/script_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <vector>

#include "cli/shown_paths.h"
#include "engine/index_update.h"
#include "engine/output_name.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/cp932/terminal_text.h"
#include "platform/dialogs/message_box.h"
#include "script/script_store.h"
#include "script/var.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "support/text.h"
#include "platform/seam/host_files.h"

namespace {

constexpr const char kPathTooLongText[] = "パス(%s)が長すぎます.";
// Values tried for the variables of an OPEN argument: one that gives every field something,
// and the empty value of a variable never stored.
constexpr const char* kTrialValues[] = {"A1", ""};

std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }

std::string fatal_text(const std::string& message) { return utf8(kFatalCaption) + ": " + shown_text(message); }

struct Finding {
  int line;
  std::string message;  // UTF-8
};

size_t directory_length(const std::string& path) {
  size_t length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (is_lead_byte(path[i]) && i + 1 < path.size())
      ++i;
    else if (path[i] == '\\')
      length = i + 1;
  }
  return length;
}

void skip_reference(const char*& cursor);

// The index of a variable, up to its "]", as VAR reads it.
void skip_index(const char*& cursor) {
  while (*cursor && *cursor != ']') {
    char c = *cursor++;
    if ((c == '\\' || is_lead_byte(c)) && *cursor)
      ++cursor;
    else if (c == '$')
      skip_reference(cursor);
  }
  if (*cursor == ']') ++cursor;
}

// A capture number or a variable name with its index, after its "$".
void skip_reference(const char*& cursor) {
  if (is_digit(*cursor)) {
    while (is_digit(*cursor)) ++cursor;
    return;
  }
  while (is_letter(*cursor) || is_digit(*cursor)) ++cursor;
  if (*cursor == '[') skip_index(++cursor);
}

// The OPEN argument's name text with every variable's value `value`, as OPEN expands it;
// `varies` when a variable comes before the "," that ends the template, which a value could
// then move.
std::string trial_name_text(const char* arg, const char* value, bool& varies) {
  if (*arg == '+') {
    ++arg;
    while (is_digit(*arg)) ++arg;
    if (*arg == ',') ++arg;
  }
  std::string text;
  bool template_ended = false;
  while (*arg) {
    char c = *arg++;
    if (is_lead_byte(c) && *arg) {
      text += c;
      text += *arg++;
      continue;
    }
    if (c == '$') {
      skip_reference(arg);
      text += value;
      varies = varies || !template_ended;
      continue;
    }
    if (c == '\\') {
      if (!*arg) break;  // a backslash at the very end quotes nothing
      c = *arg++;
    }
    text += c;
    template_ended = template_ended || c == ',';
  }
  return text;
}

// True when the name text gives a name of at least one byte before its dot.
bool gives_a_name(const std::string& text) {
  char name[kNameSize];
  make_output_name(name, text.c_str());
  return name[0] != '.';
}

std::string empty_name(const char* arg) {
  char name[kNameSize];
  bool varies = false;
  make_output_name(name, trial_name_text(arg, "", varies).c_str());
  return name;
}

class CheckReport : public ScriptReport {
 public:
  CheckReport(const std::string& main_script, ScriptNames& names) : main_script_(main_script), names_(names) {}

  void problem(const ScriptProblem& p) override {
    found(p.line, describe(p, false));
  }

  void command(const std::string&, int line, const char* command) override {
    if (match_prefix("OPEN ", command)) check_open(line, command + std::strlen("OPEN "));
    if (match_prefix("UPDATE ", command)) check_update(line, command + std::strlen("UPDATE "));
    if (match_prefix("LOADSCR ", command)) check_loadscr(line, command + std::strlen("LOADSCR "));
    if (match_prefix("STORE ", command)) check_store(line, command + std::strlen("STORE "));
  }

  void begin_file() { findings_.clear(); }
  std::vector<Finding> findings() const {
    std::vector<Finding> sorted = findings_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return sorted;
  }
  /// The scripts LOADSCR commands load, in the order they were met.
  std::deque<std::string>& to_check() { return to_check_; }

 private:
  void found(int line, std::string message) { findings_.push_back({line, std::move(message)}); }

  void check_open(int line, const char* arg) {
    bool varies = false;
    for (const char* value : kTrialValues)
      if (gives_a_name(trial_name_text(arg, value, varies))) return;
    if (varies) return;
    std::string name = empty_name(arg);
    found(line, "OPEN " + utf8(arg) + ": the name text never gives a file name, only \"" + utf8(name) +
                    "\", whatever its variables hold (a name part of 1 to 8 bytes is needed; with \".\" a run "
                    "ends with " + fatal_text(format_text(kOpenFailed, "OUTDIR\\.", "a+")) + ")");
  }

  void check_update(int line, const char* arg) {
    IndexUpdate update("", arg);
    if (update.accepted()) return;
    found(line, utf8(update.refusal_text()) +
                    " (the argument is [KEY],FIRST,LAST[,EXT] with 1 <= FIRST <= LAST and EXT without \\ / : or .., at "
                    "most 80 bytes; a run "
                    "shows this when the file is closed and leaves the index as it is)");
  }

  // STORE is tried on a VAR of its own, its box unseen: what ends the trial ends a run too.
  void check_store(int line, const char* arg) {
    platform::RecordingMessageBoxes unseen;
    platform::ScopedMessageBoxSeam quiet(&unseen);
    try {
      VAR trial;
      trial.storeUvar(arg);
    } catch (const support::FatalError&) {
      if (unseen.boxes().empty()) return;
      found(line, "STORE " + utf8(arg) + ": no ,$NAME after the value; a run ends here with " +
                      fatal_text(unseen.boxes().back().text) + " (write STORE VALUE,$NAME; a comma in the value is \\,)");
    }
  }

  void check_loadscr(int line, const char* arg) {
    std::string path = std::strchr(arg, ':') ? std::string(arg)
                                             : main_script_.substr(0, directory_length(main_script_)) + arg;
    if (path.size() > static_cast<size_t>(dos::kMaxPath)) {
      found(line, "LOADSCR " + utf8(arg) + ": the path is longer than 79 bytes; a run ends here with " +
                      fatal_text(format_text(kPathTooLongText, path.c_str())));
      return;
    }
    char lowered[kPathSize];
    copy_text(lowered, sizeof lowered, path.c_str());
    lower_case(lowered);
    if (!host::is_regular_file(dos::to_host(lowered))) {
      found(line, "LOADSCR " + utf8(arg) + ": no such script; a run ends here with " +
                      fatal_text(format_text(kOpenFailed, lowered, "r")));
      return;
    }
    to_check_.push_back(lowered);
  }

  std::string main_script_;
  ScriptNames& names_;
  std::vector<Finding> findings_;
  std::deque<std::string> to_check_;
};

}  // namespace

namespace {

// One script: its problems in the order of its lines, or its number of blocks.
bool check_one(ScriptStore& store, CheckReport& report, const char* path, ScriptNames& names, bool quiet,
               std::ostream& out) {
  report.begin_file();
  int blocks = store.check(path);
  std::string shown = names.shown(path);
  std::vector<Finding> findings = report.findings();
  // A finding may quote the script, whatever bytes it holds.
  for (const Finding& f : findings) out << platform::escape_controls(place(shown, f.line) + f.message) << "\n";
  if (findings.empty() && !quiet)
    out << platform::escape_controls(shown) << ": " << blocks << (blocks == 1 ? " block" : " blocks")
        << ", no problems\n";
  return findings.empty();
}

}  // namespace

bool check_scripts(const std::string& dos_path, ScriptNames& names, ScriptEncoding encoding, bool quiet,
                   std::ostream& out) {
  CheckReport report(dos_path, names);
  ScriptStore store;
  store.set_report(&report);
  store.set_script_encoding(encoding);
  std::set<std::string> checked;
  report.to_check().push_back(dos_path);
  bool clean = true;
  while (!report.to_check().empty()) {
    char path[kPathSize];
    copy_text(path, sizeof path, report.to_check().front().c_str());
    report.to_check().pop_front();
    lower_case(path);
    if (checked.insert(path).second) clean = check_one(store, report, path, names, quiet, out) && clean;
  }
  return clean;
}
