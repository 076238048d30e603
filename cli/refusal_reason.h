// Why a log was not split, in words that say what to do next: the step of the run that
// refused it, and for the engine's own refusals the box it showed.
#pragma once

#include <string>

enum class RefusedAt { kNotRegular, kScript, kSplitAgain, kEngine, kNotReached };

/// `box` is the text (code page 932) of the last box the run showed; `name` the log's 8.3 name,
/// `out_dir` the output folder (DOS path), `disposition` the run's.
std::string refusal_reason(RefusedAt step, const std::string& box, const std::string& name, const std::string& out_dir,
                           int disposition);
