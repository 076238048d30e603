// Where the lines of a log go: the open output file or the rest of the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/log_files.h"
#include "support/files.h"
#include "support/paths.h"

class LOG;
class LineBuffer;
class RunObserver;
class Settings;

/// The routing state of a run and the two operations that move lines and close outputs. It
/// works on the engine's LOG (the current line, out_name, space), the output LineBuffer and
/// the OutDir setting, given at its making.
class LineRouting {
 public:
  static constexpr int kPendingSize = 256;

  /// `observer` is the engine's, which the front end may set at any time.
  LineRouting(LOG& log, LineBuffer& output, const Settings& settings, RunObserver* const& observer);
  /// Routing that goes before its log is finished (a fatal error unwinding it, or the program
  /// ending while it ran) is abandoned: the outputs cached open are written out and every file is
  /// closed; the rest, being only a copy of part of the log, goes. Nothing is told.
  ~LineRouting();
  LineRouting(const LineRouting&) = delete;
  LineRouting& operator=(const LineRouting&) = delete;

  /// Opens the output file `path` for appending (fatal when it cannot be opened) and holds it
  /// as the open output; `existed` tells whether it was there before.
  File* open_output(const char* path, bool& existed);
  /// Begins the rest of the log: the temporary file `path`, created or emptied.
  void start_rest(const std::string& path);
  /// The same with the temporary file `file` just made at `path`.
  void start_rest(OpenFile file, const std::string& path);
  /// The file that takes every line no output takes while it is open; none with disposition 0.
  File* rest_output() const { return rest.file(); }
  /// Sends the current line of the log, with the continuation pieces of an over-long line, to
  /// `destination` (none: nowhere, the pieces still go with their line). Every line sent ends
  /// with a newline. A write to the rest file that fails is fatal.
  void write_line(File* destination);
  /// Writes out the lines that wait for the rest file (see write_line); before it is closed.
  /// A write that fails is fatal.
  void flush_rest();
  /// Writes the buffered lines and the SPACE blank lines of the open output file `file`, closes
  /// it and runs a pending UPDATE on it. Given the rest output or none, only SPACE is reset. A
  /// write or close that fails is fatal.
  void close_output(File* file);

  /// The output file that takes lines, or rest_output() while none is open.
  File* current_output = nullptr;
  /// The rest of the log, written as it comes. Until the log has left its name (see
  /// SplitEngine::finish_log) it is only a copy of part of the log and is discarded with the run.
  TempFile rest;
  /// The last UPDATE line, whole, waiting for the open output file to be closed.
  char pending_update[kPendingSize] = {};
  /// 1 when the file that the last OPEN opened did not exist before.
  int16_t new_output = 0;
  /// The output file that is open: a block's commands pass it on as their current output until
  /// the block ends, but it is held here.
  OpenFile output_file;
  /// The log being split, its rest and its backup, which no output may be.
  LogFiles log_files;

 private:
  void send(File* destination, const char* text, int length);
  void send_to_rest(const char* text, int length);
  void tell_closing(const char* path);
  void note_path(const char* path);

  LOG& log_;
  LineBuffer& output_;
  char output_path_[kPathSize] = {};  // of the open output, as it was opened
  // The rest's lines as the file will hold them, each LF already CR LF: a call of the file's
  // write for every line cost more than copying the line.
  static constexpr size_t kRestBatch = 16384;
  std::unique_ptr<char[]> rest_batch_{new char[kRestBatch]};
  size_t rest_waiting_ = 0;
  const Settings& settings_;
  RunObserver* const& observer_;
};
