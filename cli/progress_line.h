// The progress line of snipex-split on a terminal: log, line number, output file, share read.
#pragma once

#include <string>

#include "platform/dialogs/progress.h"

class LOG;

/// Whether the line is drawn: on a terminal that takes cursor codes (TERM set, and not "dumb"),
/// unless the user asked for quiet.
bool progress_wanted(bool quiet, bool on_terminal, const char* term);

class ProgressLine : public platform::ProgressTexts {
 public:
  explicit ProgressLine(bool enabled) : enabled_(enabled) {}
  ~ProgressLine() override { clear(); }

  /// Keeps the output file's name (text 318) for the line.
  void set_text(int id, const char* text) override;
  /// Redraws the line, at most a few times a second.
  void update(LOG& log);
  /// Takes the line off the terminal.
  void clear();
  bool enabled() const { return enabled_; }

 private:
  bool enabled_;
  bool shown_ = false;
  std::string output_;  // code page 932
  long long last_ms_ = 0;
};
