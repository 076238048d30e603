// A whole split in a fresh prefix: a script, logs in C:\LOGS, outputs in C:\OUT.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/split_engine.h"
#include "tests/testing/temp_prefix.h"

namespace testing_support {

class SplitFixture : public ::testing::Test {
 protected:
  SplitFixture();

  /// Writes the script C:\SCR\T.SCR; `text` uses "\n" line ends, written as CR LF.
  void script(const std::string& text, const std::string& name = "T.SCR");
  /// Writes the log C:\LOGS\<name> with CR LF line ends.
  void log(const std::string& name, const std::string& text);
  /// Sets the log's modification time (local time).
  void stamp_log(const std::string& name, int year, int month, int day, int hour, int min, int sec);

  /// start_log, then steps until the log ends; `mode` is passed to every step and the log is
  /// finished the way the front ends finish it. Returns start_log's result.
  int split(const std::string& name, AbortMode mode = AbortMode::kRunNormally) { return split(e, name, mode); }
  /// The same with another engine (over `settings` too).
  int split(SplitEngine& engine, const std::string& name, AbortMode mode = AbortMode::kRunNormally);

  /// A file's text with CR LF turned back into "\n"; "<none>" when it does not exist.
  std::string out(const std::string& name) const;
  std::string logs(const std::string& name) const;
  bool out_exists(const std::string& name) const;
  bool logs_exists(const std::string& name) const;
  /// Names of the files in C:\LOGS, sorted.
  std::string log_dir_listing() const;

  TempPrefix prefix;
  Settings settings;
  SplitEngine e;
};

std::string to_crlf(const std::string& text);
std::string from_crlf(const std::string& bytes);

}  // namespace testing_support
