// The DOS prefix that every fuzz target works in: made once per process, emptied per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/message_box.h"

namespace fuzzing {

/// A prefix in a temporary folder (on /dev/shm when there is one, so that syncing and
/// creating files costs little), with drive Z: turned back onto drive C: so that no input can
/// reach a host file outside it. Message boxes are recorded and answered Yes or OK.
class FuzzPrefix {
 public:
  /// Empties drive C:, makes C:\WINDOWS, C:\LOGS, C:\OUT and C:\SCR, makes C: and its root
  /// current, forgets the boxes and clears the fatal error of the last input.
  void reset();
  /// The host path of a DOS path on drive C: given without its drive ("LOGS\\A.LOG"),
  /// found as the program finds it (case-insensitively).
  std::string host(const std::string& c_path) const;
  void write(const std::string& c_path, const std::string& bytes) const;
  /// The bytes of a file on drive C:, and whether it exists.
  bool read(const std::string& c_path, std::string& bytes) const;
  platform::RecordingMessageBoxes& boxes() { return boxes_; }
  /// Ends the process with a report when the last input put a file outside drive C: (the
  /// prefix sits under a few folders of its own, which must stay empty but for it).
  void check_contained() const;
  /// Every entry under the temporary folder but the folders `work` of drive C: ("LOGS"), one
  /// line each with its type and its size and checksum (a file) or target (a link).
  std::string listing_outside(const std::vector<std::string>& work) const;
  /// Ends the process with a report of what differs when `before` and `after` differ.
  static void check_unchanged(const std::string& before, const std::string& after);

 private:
  friend FuzzPrefix& fuzz_prefix();
  FuzzPrefix();

  std::string base_;  // the temporary folder, which holds the fence folders and the prefix
  std::string root_;
  platform::RecordingMessageBoxes boxes_;
};

/// The bytes of a host file, and whether it exists.
bool read_host_file(const std::string& host_path, std::string& bytes);

/// The one prefix of the process; removed when the process ends normally.
FuzzPrefix& fuzz_prefix();

/// The bytes of a fuzz input up to its first zero byte, and what follows that byte (empty
/// when there is none).
std::string first_part(const uint8_t* data, size_t size);
std::string second_part(const uint8_t* data, size_t size);

}  // namespace fuzzing
