/*
 * Gives the tests a work folder inside a fresh prefix and three ways to start snipex-split there:
 * directly, under a wrapper program, or in a child with arranged system calls. The file helpers
 * resolve their names through path(), so a test and the run see the same folder. text_lines()
 * defines what counts as a line, and lines_in() and dos_copy() build on it.
 */
#include "tests/reliability/split_folder.h"

#include <algorithm>
#include <filesystem>

namespace testing_support {

SplitFolder::SplitFolder() : work(prefix.root() + "/work") {
  prefix.make_dir(path("logs"));
  prefix.make_dir(path("out"));
}

ProgramResult SplitFolder::run(const std::vector<std::string>& args) {
  return run_program(SNIPEX_SPLIT, args, work, prefix.root());
}

ProgramResult SplitFolder::run_under(const std::vector<std::string>& wrapper, const std::vector<std::string>& args) {
  // The wrapper must not be empty: its first element is the program to start, the others go before
  // snipex-split. With {"timeout", "10"} and {"-q"}, timeout gets 10, snipex-split, -q.
  std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
  all.push_back(SNIPEX_SPLIT);
  all.insert(all.end(), args.begin(), args.end());
  return run_program(wrapper[0], all, work, prefix.root());
}

ProgramResult SplitFolder::run_in_child(const std::vector<std::string>& args,
                                        const std::function<void(CallFaults&)>& arrange, const std::string& counts_path) {
  // Kept beside the work folder, not in it, so a listing of the work folder never shows it.
  std::string err = prefix.root() + "/stderr.txt";
  return wait_program(start_split_in_child(args, work, prefix.root(), err, arrange, counts_path), err);
}

void SplitFolder::write(const std::string& relative, const std::string& bytes) const {
  prefix.write(path(relative), bytes);
}

std::string SplitFolder::read(const std::string& relative) const { return prefix.read(path(relative)); }

bool SplitFolder::exists(const std::string& relative) const { return prefix.exists(path(relative)); }

// The journal of a run and the hard links it keeps for --undo are left out: the journal's own
// tests look at them.
std::string SplitFolder::listing(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path(relative)))
    if (entry.path().filename().string().rfind(".snipex-", 0) != 0) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return out;
}

std::vector<std::string> SplitFolder::lines_in(const std::string& relative) const {
  std::vector<std::string> lines;
  // Unlike listing(), this reads the ".snipex-" files too.
  for (const auto& entry : std::filesystem::directory_iterator(path(relative))) {
    std::vector<std::string> more = text_lines(read_host_file(entry.path().string()));
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

std::vector<std::string> text_lines(const std::string& bytes) {
  std::string text;
  // Without a 0x1A, find gives npos and substr keeps the whole text.
  for (char c : bytes.substr(0, bytes.find('\x1a')))
    if (c != '\r') text += c;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline ends at the text's size. "a\n\nb" gives "a", "" and "b", while
    // "a\n" gives just "a".
    size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string dos_copy(const std::string& bytes) {
  std::string out;
  for (const std::string& line : text_lines(bytes)) out += line + "\r\n";
  return out;
}

}  // namespace testing_support
