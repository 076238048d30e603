// The script loader's problems told to a person: what each means, with the file and line.
#pragma once

#include <map>
#include <set>
#include <string>

#include "script/script_report.h"

/// How the scripts of a run or a check are named to the user: the main script as the user
/// gave it, any other by its host path (relative to the current folder when it lies below it).
class ScriptNames {
 public:
  void add(const std::string& dos_path, const std::string& shown);
  std::string shown(const std::string& dos_path) const;

 private:
  std::map<std::string, std::string> names_;  // by lower-cased DOS path
};

/// "FILE:LINE: " ("FILE: " for line 0).
std::string place(const std::string& shown, int line);

/// A problem for a person, in UTF-8 and without its place: the program's own message where
/// it has one, and what it means; `in_run` when a run met it, else a check.
std::string describe(const ScriptProblem& problem, bool in_run);

/// During a run: each problem on standard error as "snipex-split: FILE:LINE: CAPTION: TEXT",
/// the box the desktop program shows with its place in front, or with what it means where
/// there is no box. A warning is told once, however often its script is loaded.
class ConsoleScriptReport : public ScriptReport {
 public:
  explicit ConsoleScriptReport(const ScriptNames& names) : names_(names) {}
  void problem(const ScriptProblem& problem) override;

 private:
  const ScriptNames& names_;
  std::set<std::string> warned_;
};
