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
  bool no_wait = false;       // refuse a log or output folder that another run holds
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> logs;
};

/// Parses the arguments after the program name; returns the error text of bad usage, or an
/// empty text when the options are usable.
std::string parse_options(const std::vector<std::string>& args, SplitOptions& options);

extern const char kUsage[];
