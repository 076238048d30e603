// OutputFiles: the files of one output folder, each written through a 64 KiB buffer into
// which every line is copied once with its CR LF, and kept open from one OPEN to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace router {

class OutputFile {
 public:
  static constexpr size_t kBufferSize = size_t{1} << 16;

  /// Appends the line and its CR LF.
  void put_line(std::string_view line);
  /// Inserts a line before everything put since the file was last opened (LOCATE 1 and SAY):
  /// false when that has left the buffer already.
  bool put_line_at_open(std::string_view line);
  /// Writes out what the buffer holds; false when the write failed.
  bool flush();
  const std::string& name() const { return name_; }

 private:
  friend class OutputFiles;
  void put(const char* bytes, size_t length);

  std::string name_;
  int fd_ = -1;
  char* buffer_ = nullptr;  // lent by OutputFiles while the file is open
  size_t used_ = 0;
  size_t open_mark_ = 0;  // where the lines of the last OPEN begin in the buffer
  bool mark_in_buffer_ = false;
  bool failed_ = false;
  uint64_t last_used_ = 0;
};

class OutputFiles {
 public:
  // Open descriptors and their buffers, few enough for any descriptor limit.
  static constexpr size_t kMostOpen = 64;

  /// Fatal (a message and exit 1) when the folder or the rest file cannot be opened.
  OutputFiles(const std::string& dir, const std::string& rest_path);
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  /// The file `name` of the folder, open for appending; `created` tells whether this open
  /// made it. `room` bytes are left free in its buffer, for lines put at its open later.
  OutputFile& open(std::string_view name, bool& created, size_t room = 0);
  /// Writes out and closes the file: it is about to be read, renamed or replaced.
  void close(OutputFile& file);
  /// Writes out the open file's buffer (fatal when that fails); its descriptor, which reads too.
  int written_out(OutputFile& file);
  /// The open file's name now names the file open at `fd`, which takes the place of its own.
  void replace_descriptor(OutputFile& file, int fd);
  /// The file that takes every line no output takes, made empty at the start.
  OutputFile& rest() { return rest_; }
  /// Writes out and closes every file, the rest last; false when a write failed.
  bool close_all();
  int dir_fd() const { return dir_fd_; }

 private:
  void make_room_for_one_more();
  char* take_buffer();
  void close_fd(OutputFile& file);

  int dir_fd_ = -1;
  OutputFile rest_;
  std::unordered_map<std::string, OutputFile> files_;  // every name opened in this run
  std::vector<OutputFile*> open_;
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::vector<char*> free_buffers_;
  uint64_t clock_ = 0;
  bool failed_ = false;
};

/// Tells the failure and ends the program with status 1.
[[noreturn]] void fail(const std::string& what);

}  // namespace router
