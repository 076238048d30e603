// Fuzz target: a whole split. The first byte chooses the disposition (0, 1, 2) and the abort
// mode (0, 1, 2); the rest is the script and the log, split at the first zero byte (the log
// may hold zero bytes of its own).
//
// Checked after every input: nothing outside the log's and the output's folders changed; a run
// that ends in a fatal error or an abort leaves the log as it was and no rest file behind; a
// completed run with the disposition 1 or 2 keeps the old log as NAME.bak (1) and loses no line
// of it: every line is in an output file or in the new log.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_driver.h"
#include "engine/split_engine.h"
#include "fuzz/fuzz_prefix.h"
#include "platform/dos/dos_names.h"
#include "support/fatal_error.h"

namespace {

using LineCounts = std::map<std::string, int>;

// The lines a text-mode reader sees: CRs dropped, nothing after a 0x1A.
void count_lines(const std::string& bytes, LineCounts& counts) {
  std::string text;
  for (char c : bytes.substr(0, bytes.find('\x1a')))
    if (c != '\r') text += c;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++counts[text.substr(start, end - start)];
    start = end + 1;
  }
}

bool holds_word(const std::string& text, const char* word) {
  std::string lower;
  for (char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find(word) != std::string::npos;
}

void check(bool condition) {
  if (!condition) std::abort();
}

bool rest_file_left(fuzzing::FuzzPrefix& prefix) {
  for (const auto& entry : std::filesystem::directory_iterator(prefix.host("LOGS")))
    if (entry.path().filename().string().rfind("temp$", 0) == 0) return true;
  return false;
}

void check_log_unchanged(fuzzing::FuzzPrefix& prefix, const std::string& log) {
  std::string now;
  check(prefix.read("LOGS\\A.LOG", now) && now == log);
  check(!rest_file_left(prefix));
}

// UPDATE rewrites output files and LOCATE can put a line between the pieces of a long one;
// LOADSCR may bring either in from another file. Without them no line may go missing.
void check_no_line_lost(fuzzing::FuzzPrefix& prefix, const std::string& script, const std::string& log) {
  if (holds_word(script, "update") || holds_word(script, "locate") || holds_word(script, "loadscr")) return;
  LineCounts wanted, found;
  count_lines(log, wanted);
  std::string bytes;
  check(prefix.read("LOGS\\A.LOG", bytes));
  count_lines(bytes, found);
  for (const auto& entry : std::filesystem::directory_iterator(prefix.host("OUT")))
    if (fuzzing::read_host_file(entry.path().string(), bytes)) count_lines(bytes, found);
  for (const auto& [line, count] : wanted) {
    if (found[line] >= count) continue;
    std::fprintf(stderr, "split_fuzzer: lost %d of %d copies of the line \"%s\"\n", count - found[line], count,
                 line.c_str());
    std::abort();
  }
}

struct Run {
  int disposition;
  AbortMode abort_mode;
};

// As the front ends step a log and finish it. Each step reads a line, so a log of `size`
// bytes ends within size + 1 steps; a step that reads none would step for ever.
bool split(SplitEngine& engine, const Run& run, size_t size) {
  if (!engine.start_log("A.LOG")) return false;
  for (size_t steps = 0; !stops_stepping(engine.step_line(run.abort_mode), run.abort_mode); ++steps) {
    if (steps <= size + 1) continue;
    std::fprintf(stderr, "split_fuzzer: a log of %zu bytes still had lines after %zu steps\n", size, steps);
    std::abort();
  }
  engine.finish_log(run.abort_mode == AbortMode::kRunNormally);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Run run{data[0] % 3, static_cast<AbortMode>(data[0] / 3 % 3)};
  std::string script = fuzzing::first_part(data + 1, size - 1);
  std::string log = fuzzing::second_part(data + 1, size - 1);
  fuzzing::FuzzPrefix& prefix = fuzzing::fuzz_prefix();
  prefix.reset();
  prefix.write("SCR\\T.SCR", script);
  prefix.write("LOGS\\A.LOG", log);
  const std::vector<std::string> work_folders = {"LOGS", "OUT"};
  std::string outside = prefix.listing_outside(work_folders);
  dos::change_dir("C:\\LOGS");  // where LOG makes its temporary name
  Settings settings;
  std::snprintf(settings.Script, sizeof settings.Script, "C:\\SCR\\T.SCR");
  std::snprintf(settings.OutDir, sizeof settings.OutDir, "C:\\OUT\\");
  settings.LogDisp = static_cast<int16_t>(run.disposition);
  auto engine = std::make_unique<SplitEngine>(settings);
  engine->log.set_dir("C:\\LOGS");
  bool fatal = false;
  bool started = false;
  try {
    started = split(*engine, run, log.size());
  } catch (const support::FatalError&) {
    fatal = true;
  }
  engine.reset();  // an unfinished log is abandoned
  prefix.check_contained();
  fuzzing::FuzzPrefix::check_unchanged(outside, prefix.listing_outside(work_folders));
  if (fatal || !started || run.abort_mode != AbortMode::kRunNormally || run.disposition == 0) {
    check_log_unchanged(prefix, log);
    return 0;
  }
  std::string backup;
  check(prefix.read("LOGS\\A.bak", backup) == (run.disposition == 1));
  if (run.disposition == 1) check(backup == log);
  check(!rest_file_left(prefix));
  check_no_line_lost(prefix, script, log);
  return 0;
}
