/*
 * Prepares log and output folders below a test's prefix, runs whole splits there and reads the
 * files back for comparison. Tests write and compare text with LF line ends, while the files on
 * disk have CR LF. A split starts the log, steps it line by line and then finishes it, and the
 * order matters because the log is replaced only at the finish. Files and settings last from one
 * split to the next within a test.
 */
#include "tests/engine/split_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/dos/dos_names.h"

namespace testing_support {
namespace {

constexpr long kMostSteps = 10000000;  // far more lines than any test's log has

}  // namespace

// Expects bare LF: text that already has CR LF would end up with two CRs.
std::string to_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A CR that no LF follows is kept, so a stray one shows up in comparisons.
std::string from_crlf(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return out;
}

SplitFixture::SplitFixture() : e(settings) {
  prefix.make_dir(prefix.host("LOGS"));
  prefix.make_dir(prefix.host("OUT"));
  std::snprintf(e.settings.Script, sizeof e.settings.Script, "C:\\SCR\\T.SCR");
  std::snprintf(e.settings.OutDir, sizeof e.settings.OutDir, "C:\\OUT\\");
  // With 2 the rest replaces the log without a backup, so logs() shows the rest after a split.
  e.settings.LogDisp = 2;
  e.log.set_dir("C:\\LOGS");
  dos::change_dir("C:\\LOGS");
}

void SplitFixture::script(const std::string& text, const std::string& name) {
  prefix.write(prefix.host("SCR/" + name), to_crlf(text));
  // Makes the engine load a script again when a test rewrites it under the same name.
  e.scripts.invalidate();
}

void SplitFixture::log(const std::string& name, const std::string& text) {
  prefix.write(prefix.host("LOGS/" + name), to_crlf(text));
}

void SplitFixture::stamp_log(const std::string& name, int year, int month, int day, int hour, int min,
                             int sec) {
  set_host_mtime(prefix.host("LOGS/" + name), year, month, day, hour, min, sec);
}

// A step reads a line: a log that still has lines after kMostSteps steps is stepped no further.
int SplitFixture::split(SplitEngine& engine, const std::string& name, AbortMode mode) {
  // A refused start is not followed by finish_log().
  if (!engine.start_log(name.c_str())) return 0;
  long steps = 0;
  while (!stops_stepping(engine.step_line(mode), mode)) {
    if (++steps < kMostSteps) continue;
    ADD_FAILURE() << name << " still had lines after " << steps << " steps";
    break;
  }
  // After an abort mode the log must stay as it was.
  engine.finish_log(mode == AbortMode::kRunNormally);
  return 1;
}

std::string SplitFixture::out(const std::string& name) const {
  std::string path = prefix.host("OUT/" + name);
  return prefix.exists(path) ? from_crlf(prefix.read(path)) : "<none>";
}

std::string SplitFixture::logs(const std::string& name) const {
  std::string path = prefix.host("LOGS/" + name);
  return prefix.exists(path) ? from_crlf(prefix.read(path)) : "<none>";
}

bool SplitFixture::out_exists(const std::string& name) const { return prefix.exists(prefix.host("OUT/" + name)); }

bool SplitFixture::logs_exists(const std::string& name) const {
  return prefix.exists(prefix.host("LOGS/" + name));
}

std::string SplitFixture::log_dir_listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(prefix.host("LOGS")))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified. Sorting by bytes puts A.LOG before A.bak.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + " ";
  return out;
}

}  // namespace testing_support
