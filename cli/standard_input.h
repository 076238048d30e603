// Standard input as a log ("-"): the engine reads a log from a file by its name, so what comes
// in is copied first into a file of a folder of its own, which goes when the run is done (or
// is stopped by a signal). Only a run that leaves the log as it is can take it: there is no
// file to put a rest in place of.
#pragma once

#include <string>

class StandardInputLog {
 public:
  StandardInputLog() = default;
  ~StandardInputLog();
  StandardInputLog(const StandardInputLog&) = delete;
  StandardInputLog& operator=(const StandardInputLog&) = delete;

  /// Copies standard input to the end into a new file; its host path, or empty with `error`.
  std::string take(std::string& error);

 private:
  std::string folder_;
  std::string file_;
  int scratch_ = -1;
};
