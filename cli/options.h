// The command line of snipex-split.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SplitOptions {
  std::string script;         // host or DOS path; empty: the Script setting
  std::string out_dir;        // host or DOS path; empty: the OutDir setting
  std::optional<int> disp;    // the LogDisp value for this run
  std::string settings_file;  // a snipex.ini to read instead of the Windows directory's
  bool yes = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  // Before and after a run.
  bool dry_run = false;        // split nothing: print what a split would do
  std::string trace_file;      // where every line went, and why
  std::string report_file;     // the account of the run as JSON
  bool undo = false;           // take the last run into the output folder back
  std::optional<int> journals; // journals to keep after a run that ends well; 0: none written
  std::vector<std::string> logs;
};

/// Parses the arguments after the program name; returns the error text of bad usage, or an
/// empty text when the options are usable.
std::string parse_options(const std::vector<std::string>& args, SplitOptions& options);

extern const char kUsage[];
