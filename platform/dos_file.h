// Text-mode files as the DOS runtime has them, read and written through large buffers.
//
// Reading drops every CR and ends the file at the first 0x1A; writing turns LF into CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

/// Packed DOS stamp: date = (year-1980)<<9 | month<<5 | day; time = hour<<11 | min<<5 | sec/2.
struct Stamp {
  uint16_t date = 0;
  uint16_t time = 0;
};

class WriteSink;

class DosFile {
 public:
  /// Opens a DOS path with "r", "w" or "a+" (a "b" or "t" in the mode is accepted and
  /// ignored); nullptr with errno set when it cannot be opened. `existed`, when given, tells
  /// whether the file was there before.
  static DosFile* open(const char* dos_path, const char* mode, bool* existed = nullptr);
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  /// Reads up to and including the next newline, at most size-1 bytes, and terminates the
  /// text. Returns the number of bytes stored, 0 at the end of the file.
  int read_piece(char* buffer, int size);
  /// True once the end of the file (or a 0x1A) has been reached.
  bool at_end();
  /// True when a read failed: the file then reads as if it ended there.
  bool read_failed() const { return read_failed_; }

  void write(const char* data, size_t length);
  void write_text(const char* text);
  void put_char(char c);
  /// True while every write so far has reached the host file (flushes first).
  bool flush();
  bool write_failed() const { return write_failed_; }

  bool get_stamp(Stamp& stamp);
  /// Sets the stamp that the file keeps; pending output is written first so it stays.
  bool set_stamp(const Stamp& stamp);

  /// Flushes, closes and frees the file; false when any write or the close failed. A file
  /// opened for appending may instead be kept, with what is still to be written, for the
  /// next open of its path (see kept_files.h).
  static bool close(DosFile* file);
  /// Flushes, closes and frees the file, kept or not.
  static bool close_for_good(DosFile* file);

  const std::string& host_path() const { return host_path_; }
  /// How far reading has come: bytes taken from the host file so far, and its size.
  bool position(long long& taken, long long& size) const;

 private:
  friend class WriteSink;  // its files are memory files
  DosFile(int fd, std::string host_path, bool writing);
  static DosFile* open_for_appending(const char* dos_path, bool* existed);
  bool fill();
  size_t read_block();
  bool flush_writes();
  bool finish_stamp();

  int fd_;
  std::string host_path_;
  std::string keep_key_;  // the DOS path from a drive's root that an appending file is kept under
  bool writing_;
  bool eof_ = false;
  bool write_failed_ = false;
  bool read_failed_ = false;
  bool stamp_pending_ = false;
  Stamp pending_stamp_;
  char* buffer_;
  size_t begin_ = 0;  // reading: next unread byte; writing: unused
  size_t end_ = 0;    // reading: bytes in the buffer; writing: bytes waiting
};

/// Deletes a file; false with errno set on failure.
bool remove_file(const char* dos_path);
/// Renames a file (a relative new path is taken in the current directory).
bool rename_file(const char* old_path, const char* new_path);
/// True when something exists at the path.
bool exists(const char* dos_path);
/// The size of the regular file at the path; false when there is none.
bool file_size(const char* dos_path, long long& bytes);
/// The size of the regular file at a host path (in a run that changes no file, as it sees it).
bool host_file_size(const std::string& host_path, long long& bytes);
/// The host path of the file that the DOS path names, as an open would find it (to_host, or
/// in a run that changes no file the name it made in memory).
std::string file_host_path(const char* dos_path);
/// Puts everything written so far on the file systems that hold the given folders (each file
/// system once) on disk, file data and directory entries alike. A folder that cannot be opened
/// is passed over; false when a file system reports a write that did not reach the disk.
bool sync_file_systems(const char* dos_dir, const char* other_dos_dir);
bool is_directory(const char* dos_path);

/// Local time of a host time as a packed stamp, and back.
Stamp stamp_of(long long unix_seconds);
long long unix_seconds_of(const Stamp& stamp);

/// Replaces the six X at the end of `tmpl` with two capitals, a dot and three capitals,
/// the first combination (counting from A, last position fastest) for which no file exists
/// in the current directory. False when the template does not end in XXXXXX or no name is free.
bool make_unique_name(char* tmpl);

}  // namespace dos
