// The settings of a run or a check: a settings file when there is one, its relative paths
// taken beside it, and the options over them.
#pragma once

#include <string>

#include "cli/options.h"
#include "support/settings.h"

/// Reads the settings the options call for into `settings` and puts the options over them.
/// Returns the message of bad usage, or empty. `for_check` asks for a script only.
std::string prepare_settings(const SplitOptions& options, Settings& settings, bool for_check);
/// The same for --undo, which needs only the output folder.
std::string prepare_out_dir(const SplitOptions& options, Settings& settings);
