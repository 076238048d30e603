/*
 * Counts text-mode lines into a map and compares two such maps. Both public comparisons go through
 * differences(), which walks the wanted lines first and then those found but not wanted.
 */
#include "tests/safety/line_ledger.h"

#include <algorithm>
#include <filesystem>

#include "tests/reliability/split_folder.h"
#include "tests/testing/temp_prefix.h"

namespace testing_support {
namespace {

std::string difference(const std::string& line, int wanted, int found) {
  return "\"" + line + "\": wanted " + std::to_string(wanted) + ", found " + std::to_string(found) + "\n";
}

// Looks up without inserting, so a line missing from one map counts as 0 and both maps stay as
// they were.
int count_of(const LineCounts& counts, const std::string& line) {
  auto it = counts.find(line);
  return it == counts.end() ? 0 : it->second;
}

// With a:2 b:1 wanted and a:1 b:1 c:1 found, this tells of a and c, or with only_beyond of c
// alone, since a has too few.
std::string differences(const LineCounts& wanted, const LineCounts& found, bool only_beyond, int most) {
  std::string out;
  int told = 0;
  auto tell = [&](const std::string& line) {
    int w = count_of(wanted, line), f = count_of(found, line);
    // Only lines written to the result use up the limit; equal or skipped ones do not.
    if (w == f || (only_beyond && f < w) || told >= most) return;
    out += difference(line, w, f);
    ++told;
  };
  for (const auto& [line, n] : wanted) tell(line);
  for (const auto& [line, n] : found)
    if (!wanted.count(line)) tell(line);
  return out;
}

}  // namespace

void add_lines(LineCounts& counts, const std::string& bytes) {
  for (const std::string& line : text_lines(bytes)) ++counts[line];
}

void add_folder_lines(LineCounts& counts, const std::string& host_dir,
                      const std::function<bool(const std::string& name)>& take) {
  for (const std::string& name : folder_names(host_dir))
    if (take(name)) add_lines(counts, read_host_file(host_dir + "/" + name));
}

std::string line_differences(const LineCounts& wanted, const LineCounts& found, int most) {
  return differences(wanted, found, false, most);
}

std::string lines_beyond(const LineCounts& wanted, const LineCounts& found, int most) {
  return differences(wanted, found, true, most);
}

std::vector<std::string> folder_names(const std::string& host_dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives no names instead of throwing, so
  // add_folder_lines() adds nothing for it.
  for (const auto& entry : std::filesystem::directory_iterator(host_dir, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
