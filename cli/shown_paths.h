// Paths in messages as the user gave them: a user who named host paths reads the host paths
// that the program's own texts name in DOS form; one who gave a DOS path reads DOS paths.
#pragma once

#include <string>

#include "cli/options.h"

/// From now on, messages show host paths unless the options give a path in DOS form.
void choose_shown_paths(const SplitOptions& options);

/// A text of the program's own (code page 932) in UTF-8, its DOS paths as chosen.
std::string shown_text(const std::string& text);
