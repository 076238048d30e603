// Where the lines of a log go: the open output file or the rest of the log.
#pragma once

#include <cstdint>

#include "engine/log_files.h"
#include "support/files.h"

class LOG;
class LineBuffer;
class Settings;

/// The routing state of a run and the two operations that move lines and close outputs. It
/// works on the engine's LOG (the current line, out_name, space), the output LineBuffer and
/// the OutDir setting, given at its making.
class SplitRun {
 public:
  static constexpr int kPendingSize = 256;

  SplitRun(LOG& log, LineBuffer& output, const Settings& settings);
  /// Closes whatever a run left open (a run ended by a fatal error, or the program while it
  /// ran), the files kept open included; removes no file.
  ~SplitRun();
  SplitRun(const SplitRun&) = delete;
  SplitRun& operator=(const SplitRun&) = delete;

  /// Opens the output file `path` for appending (fatal when it cannot be opened) and keeps it
  /// as the open output; `existed` tells whether it was there before.
  File* open_output(const char* path, bool& existed);
  /// Sends the current line of the log, with the continuation pieces of an over-long line, to
  /// `destination` (none: nowhere, the pieces still go with their line). Every line sent ends
  /// with a newline. A write to the rest file that fails is fatal.
  void write_line(File* destination);
  /// Writes the buffered lines and the SPACE blank lines of an output file, closes it and runs
  /// a pending UPDATE on it. Given the rest output or none, only SPACE is reset. A write or
  /// close that fails is fatal.
  void close_output(File* file);

  /// The output file that takes lines, or rest_output while none is open.
  File* current_output = nullptr;
  /// The temporary file that takes every line no output takes; none with disposition 0.
  File* rest_output = nullptr;
  /// The last UPDATE line, whole, waiting for the open output file to be closed.
  char pending_update[kPendingSize] = {};
  /// 1 when the file that the last OPEN opened did not exist before.
  int16_t new_output = 0;
  /// The output file that is open, whoever holds it: a block's commands keep the file they
  /// open to themselves until the block ends, and a fatal error can come before that.
  File* output_file = nullptr;
  /// True while the rest file exists and the log is still as it was: the rest is then only a
  /// copy of part of the log, and a run that cannot finish throws it away.
  bool rest_is_partial = false;
  /// The log being split, its rest and its backup, which no output may be.
  LogFiles log_files;

 private:
  void send(File* destination, const char* text, int length);

  LOG& log_;
  LineBuffer& output_;
  const Settings& settings_;
};
