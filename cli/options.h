// The command line of snipex-split: what its options ask for, read with getopt_long.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script/script_encoding.h"

struct SplitOptions {
  std::string script;         // host or DOS path; empty: the Script setting
  std::string out_dir;        // host or DOS path; empty: the OutDir setting
  std::optional<int> disp;    // the LogDisp value for this run
  std::string settings_file;  // a snipex.ini to read instead of the Windows directory's
  bool yes = false;
  bool no_wait = false;       // refuse a log or output folder that another run holds
  bool quiet = false;
  bool help = false;
  bool version = false;
  bool check = false;         // check the script instead of splitting logs
  ScriptEncoding script_encoding = ScriptEncoding::kDetect;  // as --script-encoding names it
  // Before and after a run.
  bool dry_run = false;         // split nothing: print what a split would do
  std::string trace_file;       // where every line went, and why
  std::string report_file;      // the account of the run as JSON
  bool undo = false;            // take the last run into the output folder back
  std::optional<int> journals;  // journals kept after a run that ends well; 0: none written
  std::vector<std::string> logs;
};

/// Reads the arguments after the program name: short options may be bundled (-qy) and take
/// their value in the same argument or the next, long ones may be abbreviated as long as that
/// stays unambiguous and take "=value" or the next argument, and "--" ends the options. False
/// for bad usage, with `error` the message, or empty when getopt_long has written its own.
bool parse_options(const std::vector<std::string>& args, SplitOptions& options, std::string& error);

extern const char kProgramName[];
extern const char kUsage[];
