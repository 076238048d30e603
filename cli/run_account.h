// The account of a run in words, UTF-8: what each log did (the summary that a run writes on
// standard error) or would do (the plan of --dry-run), file by file.
#pragma once

#include <string>

#include "account/run_summary.h"

/// `planned`: a dry run's plan, told as what a run would do.
std::string account_text(const account::RunSummary& summary, bool planned);
