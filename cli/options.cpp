// The options of snipex-split as one table, read with getopt_long.
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Turns the command line into a SplitOptions, with the table kOptions as the single source of what
// is accepted. parse_options derives both the long table and the short option string from it, lets
// getopt_long scan a private argv, maps each returned value back to its row and has that row's
// apply store the value. What remains on the line becomes the logs, and only then does check_logs
// refuse combinations that do not fit together. The scan runs on getopt's global variables
// (optind, opterr, optarg), so two calls must not overlap in different threads.
const char kProgramName[] = "snipex-split";

// Written by hand: nothing ties this text to the rows or to the values the setters accept, so a
// change there has to be repeated here.
const char kUsage[] =
    "Usage: snipex-split [OPTION]... LOG...\n"
    "  or:  snipex-split --check [-s SCRIPT]\n"
    "  or:  snipex-split --undo [--no-wait] [-o DIR]\n"
    "Split logs by a Snipex script into output files, or check a script.\n"
    "\n"
    "  -s, --script=FILE    the script (default: the Script setting)\n"
    "  -o, --out-dir=DIR    the output directory (default: the OutDir setting)\n"
    "  -d, --disp=N         0 log unchanged, rest dropped; 1 log replaced by the rest, old log kept\n"
    "                       as NAME.bak; 2 log replaced by the rest (default 0; LogDisp only from\n"
    "                       a --settings file)\n"
    "  -y, --yes            run over an existing NAME.bak without asking\n"
    "      --no-wait        do not wait for another run that holds a log or the output\n"
    "                       directory: that log is not split (exit status 3)\n"
    "      --settings=FILE  read these settings (a snipex.ini) instead of the Windows directory's\n"
    "      --check          check the script and the scripts its LOADSCR commands load, without\n"
    "                       splitting anything; every problem as FILE:LINE: message\n"
    "      --script-encoding=utf-8|cp932\n"
    "                       read every script as UTF-8, or as code page 932 (Shift-JIS); by\n"
    "                       default a script with a byte order mark or UTF-8 text is UTF-8\n"
    "  -q, --quiet          no progress display, no word on what became of each log and no\n"
    "                       summary at the end\n"
    "  -n, --dry-run        change no file: print what the split would do, file by file\n"
    "      --trace=FILE     write to FILE, for every log line, the block that took it and where\n"
    "                       it went (- for standard output)\n"
    "      --report=FILE    write what the run did (or would do) to FILE as JSON (- for standard\n"
    "                       output); neither may name a log, a file of the output folder or one\n"
    "                       the run keeps beside a log\n"
    "      --undo           take back the last run into the output folder, from its journal\n"
    "      --journals=N     keep the journals of the last N runs for --undo (default 1; 0: this\n"
    "                       run writes none and cannot be undone)\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "\n"
    "Paths are host paths; a path written C:\\... is a DOS path of the prefix ($SNIPEX_PREFIX,\n"
    "default ~/.snipex). Exit status: 0 every log split (--check: no problem found), 1 a fatal\n"
    "error (--check: problems found), 2 bad usage, 3 a log was not split; after SIGTERM, SIGHUP\n"
    "or SIGPIPE 128 and the signal's number.\n"
    "The script language: man 5 snipex-script, or docs/script-language.md.\n";

namespace {

using Apply = std::string (*)(SplitOptions&, const char* value);

// The position of a row carries meaning: it is the index getopt_long reports for a long option,
// and it is part of the value of a long-only one.
struct OptionRow {
  const char* long_name;
  char short_name;  // 0: the long form only
  bool takes_value;
  Apply apply;      // stores the option; returns the message for a bad value, else empty
};

// 0x100 lies above every short letter and above '?', so a long-only value cannot be mistaken for
// either. For example trace, row 9, gets 0x109.
constexpr int kLongOnly = 0x100;  // getopt_long's value of a long-only option: this + its row

// The length is tested first, so an empty value and "12" are both refused before the single digit
// is looked at. A refused value leaves disp as it was.
std::string set_disp(SplitOptions& o, const char* value) {
  if (std::strlen(value) != 1 || value[0] < '0' || value[0] > '2') return "--disp takes 0, 1 or 2";
  o.disp = value[0] - '0';
  return {};
}

// Digits only, so "-1" and "+5" are refused, and at most two of them, so atoi cannot overflow and
// the range 0 to 99 needs no test of its own. "05" passes as 5, "100" fails by its length.
std::string set_journals(SplitOptions& o, const char* value) {
  size_t length = std::strlen(value);
  if (length == 0 || length > 2 || std::strspn(value, "0123456789") != length)
    return "--journals takes a number from 0 to 99";
  o.journals = std::atoi(value);
  return {};
}

// Changes only ASCII letters, whatever the locale; other bytes, those of UTF-8 text included, pass
// through.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return text;
}

// The comma expressions store the encoding and then yield the empty string that means success.
// "UTF8" is lowered to "utf8" and accepted; an unknown name leaves script_encoding untouched.
std::string set_encoding(SplitOptions& o, const char* value) {
  std::string v = lower(value);
  if (v == "utf-8" || v == "utf8") return o.script_encoding = ScriptEncoding::kUtf8, std::string();
  if (v == "cp932" || v == "shift_jis" || v == "sjis") return o.script_encoding = ScriptEncoding::kCp932, std::string();
  return "--script-encoding takes utf-8 or cp932";
}

// New options go here; --help (kUsage above) tells of them.
const OptionRow kOptions[] = {
    {"script", 's', true, [](SplitOptions& o, const char* v) { return o.script = v, std::string(); }},
    {"script-encoding", 0, true, set_encoding},
    {"out-dir", 'o', true, [](SplitOptions& o, const char* v) { return o.out_dir = v, std::string(); }},
    {"disp", 'd', true, set_disp},
    {"yes", 'y', false, [](SplitOptions& o, const char*) { return o.yes = true, std::string(); }},
    {"no-wait", 0, false, [](SplitOptions& o, const char*) { return o.no_wait = true, std::string(); }},
    {"settings", 0, true, [](SplitOptions& o, const char* v) { return o.settings_file = v, std::string(); }},
    {"check", 0, false, [](SplitOptions& o, const char*) { return o.check = true, std::string(); }},
    {"dry-run", 'n', false, [](SplitOptions& o, const char*) { return o.dry_run = true, std::string(); }},
    {"trace", 0, true, [](SplitOptions& o, const char* v) { return o.trace_file = v, std::string(); }},
    {"report", 0, true, [](SplitOptions& o, const char* v) { return o.report_file = v, std::string(); }},
    {"undo", 0, false, [](SplitOptions& o, const char*) { return o.undo = true, std::string(); }},
    {"journals", 0, true, set_journals},
    {"quiet", 'q', false, [](SplitOptions& o, const char*) { return o.quiet = true, std::string(); }},
    {"help", 'h', false, [](SplitOptions& o, const char*) { return o.help = true, std::string(); }},
    {"version", 0, false, [](SplitOptions& o, const char*) { return o.version = true, std::string(); }},
};
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Also true when both texts are equal, which is why option_value leaves out the row itself.
bool begins_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A long option whose name begins with another's whole name (script-encoding, script) gets
// that one's value: getopt_long then takes an abbreviation of both (--scr) for the first in
// the table instead of refusing it as ambiguous. The row index tells them apart.
int option_value(int row) {
  // Each recursive step goes to a shorter name, so it ends as long as no two rows have the same
  // long name. Row 1, script-encoding, finds script in row 0 and returns 's'. For --scr to mean
  // script, that row must stay above script-encoding and both must agree on takes_value.
  for (int other = 0; other < kOptionCount; ++other)
    if (other != row && begins_with(kOptions[row].long_name, kOptions[other].long_name)) return option_value(other);
  return kOptions[row].short_name ? kOptions[row].short_name : kLongOnly + row;
}

// The null flag makes getopt_long return the row's value instead of storing it and returning 0.
std::vector<option> long_options() {
  std::vector<option> table;
  for (int row = 0; row < kOptionCount; ++row)
    table.push_back({kOptions[row].long_name, kOptions[row].takes_value ? required_argument : no_argument, nullptr,
                     option_value(row)});
  // getopt_long is given no count and stops at this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

// With the present rows this gives "s:o:d:ynqh", a colon marking a letter that takes a value.
std::string short_options() {
  std::string spec;
  for (const OptionRow& row : kOptions) {
    // A long-only row would otherwise add a NUL, which ends the string for getopt_long and hides
    // the letters after it.
    if (!row.short_name) continue;
    spec += row.short_name;
    if (row.takes_value) spec += ':';
  }
  return spec;
}

// The index has to be tried before the value, since values can be shared: --script-encoding=cp932
// returns 's' with index 1, and a search by 's' would find script.
const OptionRow* row_of(int value, int long_index) {
  if (long_index >= 0) return &kOptions[long_index];
  for (const OptionRow& row : kOptions)
    if (row.short_name == value) return &row;
  return nullptr;
}

// --undo takes back what a run did: it splits nothing and has nothing to preview or trace.
std::string check_undo(const SplitOptions& o) {
  // The first conflict found decides the message: with both a LOG and --check given, the LOG is
  // named.
  if (!o.logs.empty()) return "--undo takes no LOG";
  if (o.check || o.dry_run || !o.trace_file.empty() || !o.report_file.empty() || o.disp || !o.script.empty())
    return "--undo takes only --out-dir, --settings, --no-wait and --quiet";
  return {};
}

// The order matters: --help and --version pass with anything beside them, and --undo must be dealt
// with before the last test, which would refuse it for having no LOG.
std::string check_logs(const SplitOptions& o) {
  if (o.help || o.version) return {};
  if (o.undo) return check_undo(o);
  if (o.check && !o.logs.empty()) return "--check takes no LOG";
  if (!o.check && o.logs.empty()) return "no LOG given";
  return {};
}

}  // namespace

// False with an empty error means getopt_long has already printed the message; otherwise the
// caller has to show error. Options stored before a failure stay stored, and logs are appended to
// those already in options.
bool parse_options(const std::vector<std::string>& args, SplitOptions& options, std::string& error) {
  // getopt_long wants writable char pointers and a program name in front, which it also uses in
  // its messages. argv points into these strings, so copies must not grow or be reordered once
  // argv is filled.
  std::vector<std::string> copies = {kProgramName};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<option> table = long_options();
  std::string spec = short_options();
  optind = 0;  // a fresh scan, also for a second call in the same process
  opterr = 1;
  error.clear();
  for (;;) {
    // Set anew each round, because getopt_long leaves it alone for a short option: in "--trace=x
    // -q" the -q would otherwise be taken for trace.
    int long_index = -1;
    int value = getopt_long(static_cast<int>(copies.size()), argv.data(), spec.c_str(), table.data(), &long_index);
    if (value == -1) break;
    const OptionRow* row = value == '?' ? nullptr : row_of(value, long_index);
    if (!row) return false;  // getopt_long has said what was wrong
    // optarg is null for an option without a value, so the row's function gets an empty string
    // instead.
    error = row->apply(options, optarg ? optarg : "");
    if (!error.empty()) return false;
  }
  // getopt_long has moved the LOGs behind the options in argv, not in the copies.
  for (int i = optind; i < static_cast<int>(copies.size()); ++i) options.logs.push_back(argv[i]);
  // Checked after the whole line is read, so the order in which options and logs were given makes
  // no difference.
  error = check_logs(options);
  return error.empty();
}
