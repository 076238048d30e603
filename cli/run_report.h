// --report=FILE: the account of a run as JSON, one object per log, in the stable form that
// docs/run-report.md describes.
#pragma once

#include <string>

#include "account/run_summary.h"

struct ReportRun {
  bool dry_run = false;
  int status = 0;
  std::string out_dir_dos;  // code page 932
  std::string out_dir_host;
};

/// The report's text, UTF-8 (bytes of host paths that are not UTF-8 become U+FFFD).
std::string report_json(const account::RunSummary& summary, const ReportRun& run);
