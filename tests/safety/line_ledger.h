// Where the lines of a run's logs went: counts of text-mode lines over files, and the
// difference between what was wanted and what was found, to show a line lost, doubled, cut
// or glued to another.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

/// How many times each line occurs.
using LineCounts = std::map<std::string, int>;

/// Adds the text-mode lines of `bytes` (CRs dropped, nothing after a 0x1A).
void add_lines(LineCounts& counts, const std::string& bytes);
/// Adds the lines of every file in a host folder whose name `take` accepts.
void add_folder_lines(LineCounts& counts, const std::string& host_dir,
                      const std::function<bool(const std::string& name)>& take);

/// The lines whose counts differ, "LINE: wanted W, found F" one a line, at most `most` of
/// them; empty when the counts agree.
std::string line_differences(const LineCounts& wanted, const LineCounts& found, int most = 5);
/// The same for only the lines that `found` has more of than `wanted` (a line cut, glued to
/// another or doubled).
std::string lines_beyond(const LineCounts& wanted, const LineCounts& found, int most = 5);

/// The names in a host folder, sorted.
std::vector<std::string> folder_names(const std::string& host_dir);

}  // namespace testing_support
