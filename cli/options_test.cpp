// The option parser: argument lists and what they give, with the GNU messages for bad ones.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options in a short form: each set field as name=value, the flags, then the LOGs.
std::string summary(const SplitOptions& o) {
  std::string s;
  // Parts are parted by one space with none in front, since the separator is left out while s is
  // still empty: "s=a.scr" and then "d=1" give "s=a.scr d=1".
  auto add = [&s](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
  // The order of the parts is fixed by these lines, not by the arguments: "-qy" followed by
  // "-sa.scr" still reads "s=a.scr yes quiet". A row's expected text has to follow this order.
  if (!o.script.empty()) add("s=" + o.script);
  if (!o.out_dir.empty()) add("o=" + o.out_dir);
  // Tested for being set, not for its value, so that a given 0 shows as "d=0" and differs from no
  // --disp at all. The journals below work the same way.
  if (o.disp) add("d=" + std::to_string(*o.disp));
  if (!o.settings_file.empty()) add("settings=" + o.settings_file);
  if (o.yes) add("yes");
  if (o.quiet) add("quiet");
  if (o.check) add("check");
  // kDetect, the default, adds nothing, so a row that names no encoding expects neither word.
  if (o.script_encoding == ScriptEncoding::kUtf8) add("utf8");
  if (o.script_encoding == ScriptEncoding::kCp932) add("cp932");
  if (o.help) add("help");
  if (o.version) add("version");
  if (o.dry_run) add("dry");
  if (!o.trace_file.empty()) add("trace=" + o.trace_file);
  if (!o.report_file.empty()) add("report=" + o.report_file);
  if (o.undo) add("undo");
  if (o.journals) add("journals=" + std::to_string(*o.journals));
  // The brackets tell a LOG from a flag: "--yes" after "--" must come out as "[--yes]", not as
  // "yes".
  for (const std::string& log : o.logs) add("[" + log + "]");
  return s;
}

// One row of the table: an argument list, whether it must be accepted, and the one text that is
// compared.
struct Case {
  const char* what;
  std::vector<std::string> args;
  bool usable;
  std::string result;  // the summary when usable, else what standard error or the message says
};

TEST(ParseOptions, ArgumentListsAndWhatTheyGive) {
  // Some rows pin choices that are easy to lose. "--scr" begins both --script and
  // --script-encoding and must still give the script, while "--s" also fits --settings and must
  // fail as ambiguous. "--help" does not end the parsing, so a bad option after it is still
  // refused.
  const Case cases[] = {
      {"short options with values", {"-s", "a.scr", "-o", "out", "-d", "1", "A.LOG"}, true, "s=a.scr o=out d=1 [A.LOG]"},
      {"short options bundled", {"-qy", "-sa.scr", "A.LOG"}, true, "s=a.scr yes quiet [A.LOG]"},
      {"a value bundled after flags", {"-qsa.scr", "A.LOG"}, true, "s=a.scr quiet [A.LOG]"},
      {"long options with = and with the next argument",
       {"--script=a.scr", "--out-dir", "out", "--disp=2", "A.LOG"}, true, "s=a.scr o=out d=2 [A.LOG]"},
      {"an abbreviation of --script", {"--scr", "a.scr", "A.LOG"}, true, "s=a.scr [A.LOG]"},
      {"an abbreviation of --script-encoding", {"--script-e=UTF-8", "-s", "a", "A.LOG"}, true, "s=a utf8 [A.LOG]"},
      {"abbreviations of the others", {"--se=x.ini", "--q", "--y", "--out=o", "--di", "0", "A.LOG"}, true,
       "o=o d=0 settings=x.ini yes quiet [A.LOG]"},
      {"options after the LOGs", {"A.LOG", "-q", "B.LOG", "--yes"}, true, "yes quiet [A.LOG] [B.LOG]"},
      {"-- before a LOG that begins with -", {"-q", "--", "-A.LOG", "--yes"}, true, "quiet [-A.LOG] [--yes]"},
      {"a lone - is a LOG", {"-"}, true, "[-]"},
      {"--check without LOGs", {"--check", "-s", "a.scr"}, true, "s=a.scr check"},
      {"--check with the encoding", {"--check", "--script-encoding=cp932"}, true, "check cp932"},
      {"--help whatever else", {"--help", "--bogus"}, false, "unrecognized option '--bogus'"},
      {"-h alone", {"-h"}, true, "help"},
      {"--version", {"--vers"}, true, "version"},
      {"an unknown long option", {"--bogus", "A.LOG"}, false, "unrecognized option '--bogus'"},
      {"an unknown short option", {"-x", "A.LOG"}, false, "invalid option -- 'x'"},
      {"an ambiguous abbreviation", {"--s", "a", "A.LOG"}, false, "option '--s' is ambiguous"},
      {"a missing value", {"A.LOG", "-s"}, false, "option requires an argument -- 's'"},
      {"a missing long value", {"A.LOG", "--out-dir"}, false, "option '--out-dir' requires an argument"},
      {"a value for a flag", {"--yes=1", "A.LOG"}, false, "option '--yes' doesn't allow an argument"},
      {"a disposition out of range", {"-d", "3", "A.LOG"}, false, "--disp takes 0, 1 or 2"},
      {"a disposition of two digits", {"--disp=01", "A.LOG"}, false, "--disp takes 0, 1 or 2"},
      {"an unknown encoding", {"--script-encoding=latin1", "A.LOG"}, false, "--script-encoding takes utf-8 or cp932"},
      {"no LOG", {"-s", "a.scr"}, false, "no LOG given"},
      {"a LOG with --check", {"--check", "A.LOG"}, false, "--check takes no LOG"},
      {"the options before and after a run", {"-n", "--trace=t.txt", "--report", "r.json", "--journals=0", "A.LOG"},
       true, "dry trace=t.txt report=r.json journals=0 [A.LOG]"},
      {"--undo without LOGs", {"--undo", "-o", "out", "-q"}, true, "o=out quiet undo"},
      {"a LOG with --undo", {"--undo", "A.LOG"}, false, "--undo takes no LOG"},
      {"a script with --undo", {"--undo", "-s", "a.scr"}, false, "--undo takes only --out-dir, --settings, --no-wait and --quiet"},
      {"--journals of three digits", {"--journals=100", "A.LOG"}, false, "--journals takes a number from 0 to 99"},
  };
  for (const Case& c : cases) {
    // Names the row in any failure below, as all rows share the same expectations.
    SCOPED_TRACE(c.what);
    // Both are made anew for each row, so that no option or message carries over from the row
    // before.
    SplitOptions options;
    std::string error;
    // getopt_long writes its messages straight to standard error, so the capture has to start
    // before the call. It is ended in every round because googletest allows only one capture of a
    // stream at a time.
    testing::internal::CaptureStderr();
    bool usable = parse_options(c.args, options, error);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(usable, c.usable);
    if (c.usable) {
      EXPECT_EQ(summary(options), c.result);
      // A list that is accepted must also leave standard error empty.
      EXPECT_EQ(written, "");
    } else if (error.empty()) {
      // An empty error means that getopt_long has told the user itself. rfind from position 0 can
      // match only at the start, so this compares a prefix: the line end, or the candidates listed
      // after "is ambiguous", may follow.
      EXPECT_EQ(written.rfind("snipex-split: " + c.result, 0), 0u) << written;
    } else {
      // The parser's own messages are compared whole, without the program name, and nothing may be
      // printed as well, or the user would be told twice.
      EXPECT_EQ(error, c.result);
      EXPECT_EQ(written, "");
    }
  }
}

// Looks only for the two words anywhere in the usage text, so the wording around them can change
// freely.
TEST(ParseOptions, TheHelpTellsOfTheCheckAndTheReference) {
  EXPECT_NE(std::string(kUsage).find("--check"), std::string::npos);
  EXPECT_NE(std::string(kUsage).find("snipex-script"), std::string::npos);
}

}  // namespace
