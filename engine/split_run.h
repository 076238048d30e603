// Where the lines of a log go: the open output file or the rest of the log.
#pragma once

#include <cstdint>

#include "support/files.h"

struct SplitRun {
  static constexpr int kPendingSize = 256;

  /// The output file that takes lines, or rest_output while none is open.
  File* current_output = nullptr;
  /// The temporary file that takes every line no output takes; none with disposition 0.
  File* rest_output = nullptr;
  /// The last UPDATE line, whole, waiting for the open output file to be closed.
  char pending_update[kPendingSize] = {};
  /// 1 when the file that the last OPEN opened did not exist before.
  int16_t new_output = 0;
};

/// Sends the current line of the log, with the continuation pieces of an over-long line, to
/// `destination` (none: nowhere, the pieces still go with their line). Every line sent ends
/// with a newline.
void write_line(File* destination);
/// Writes the buffered lines and the SPACE blank lines of an output file, closes it and runs a
/// pending UPDATE on it. Given the rest output or none, only SPACE is reset.
void close_output(File* file);

constexpr const char kWriteFailed[] = "ファイル(%s)に書き込めません.";
