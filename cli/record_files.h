// The files that --trace and --report write: standard output for "-", else a regular file that
// is none of the run's own (a log, a file of the output folder, a backup or rest beside a log,
// the script), opened so that the file checked is the file written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

/// What a run reads and writes, as host paths, that a record must never take the place of.
struct RunFiles {
  std::vector<std::string> logs;
  std::string out_dir;
  std::vector<std::string> read;  // besides the logs: the script, the settings file
};

/// An open record file, closed when it goes; standard output is only flushed.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(FILE* file, bool standard_output) : file_(file), standard_output_(standard_output) {}
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  ~RecordFile() { close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  /// False when a write or the close failed; nothing is held afterwards.
  bool close();

 private:
  FILE* file_ = nullptr;
  bool standard_output_ = false;
};

/// Checks the files that --trace and --report name (empty: none) against `run` and against
/// each other, then opens them. Empty when both are open; else the message (the path as given
/// and why), and no file was made or emptied.
std::string open_record_files(const std::string& trace_path, const std::string& report_path, const RunFiles& run,
                              RecordFile& trace, RecordFile& report);
