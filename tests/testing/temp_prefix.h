// A fresh DOS prefix in a temporary folder for one test, with boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs/message_box.h"

namespace testing_support {

class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  /// The host folder of the prefix and of drive C:.
  const std::string& root() const { return root_; }
  std::string drive_c() const { return root_ + "/drive_c"; }
  /// Host path of a DOS path on drive C: given without its drive ("LOGS\\A.LOG").
  std::string host(const std::string& c_path) const;

  /// Writes bytes to a host file, making its folders.
  void write(const std::string& host_path, const std::string& bytes) const;
  std::string read(const std::string& host_path) const;
  bool exists(const std::string& host_path) const;
  void make_dir(const std::string& host_path) const;

  platform::RecordingMessageBoxes& boxes() { return boxes_; }
  const platform::RecordingMessageBoxes& boxes() const { return boxes_; }

 private:
  std::string root_;
  platform::RecordingMessageBoxes boxes_;
  platform::MessageBoxSeam* previous_seam_;
};

/// Sets a host file's modification time to a local date and time.
void set_host_mtime(const std::string& path, int year, int month, int day, int hour, int min, int sec);

/// Reads a whole host file; empty when it cannot be read.
std::string read_host_file(const std::string& path);
void write_host_file(const std::string& path, const std::string& bytes);

}  // namespace testing_support

/// Runs `statement` and expects it to end in fatal_error with exactly `message`.
#define EXPECT_FATAL(prefix, statement, message)                                  \
  do {                                                                            \
    (prefix).boxes().clear();                                                     \
    EXPECT_THROW(statement, support::FatalError);                                 \
    ASSERT_FALSE((prefix).boxes().boxes().empty());                               \
    EXPECT_EQ((prefix).boxes().boxes().back().text, std::string(message));        \
    EXPECT_EQ((prefix).boxes().boxes().back().caption, std::string(kFatalCaption)); \
  } while (0)
