// A case for snipex-split in a folder of a fresh prefix (work/ with logs/ and out/), with the
// files it needs, run as a user runs it, and the whole folder's listing to compare.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/reliability/split_folder.h"
#include "tests/testing/tree_listing.h"

namespace journal_testing {

/// Files of a case, by path below the work folder, and their bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
  int status = -1;  // or 128 + the signal that ended the program
  std::string out;  // standard output
  std::string err;  // standard error
};

class CaseFolder : public testing_support::SplitFolder {
 protected:
  /// Writes the files; logs (logs/*) are dated 25 May 1993, 21:00, a minute apart.
  void write_files(const Files& files);
  /// Empties logs/ and out/ (an earlier case's files and journals) and writes the files.
  void reset(const Files& files);
  /// Runs snipex-split in the work folder; `env` adds NAME=VALUE entries (the call shim's).
  Outcome split(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  /// Every entry of the work folder with its checksum, and each file's time of last write.
  testing_support::TreeListing tree() const;
  /// A path outside the work folder, for what a run writes besides its split.
  std::string outside(const std::string& name) const { return prefix.root() + "/" + name; }
};

/// The text with every newline as CR LF, as the program's files have it.
std::string crlf(const std::string& text);
/// The lines of `text`, without their newlines.
std::vector<std::string> lines_of(const std::string& text);
/// Sample logs and scripts of examples/, dated as they were captured.
Files sample_files();

}  // namespace journal_testing
