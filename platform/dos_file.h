// Text-mode files as the DOS runtime has them, read and written through large buffers.
//
// Reading drops every CR and ends the file at the first 0x1A; writing turns LF into CR LF.
// Written blocks end at a line end, so that a program reading the file, or another one
// appending to it, never meets half a line; a block that cannot be written whole is taken
// back out of the file.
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

class DosFile {
 public:
  /// Opens a DOS path with "r", "w" or "a+" (a "b" or "t" in the mode is accepted and
  /// ignored); nullptr with errno set when it cannot be opened. `existed`, when given, tells
  /// whether the file was there before.
  static DosFile* open(const char* dos_path, const char* mode, bool* existed = nullptr);
  /// Creates a file for writing that only its owner may open, under the first name that
  /// `tmpl` (a name ending in XXXXXX, filled in as make_unique_name fills it) gives in the
  /// folder `dos_dir` and that no entry there holds, ignoring case: never a file that another
  /// program made, even one making it at the same moment. nullptr with errno set on failure
  /// (EEXIST when every name is taken).
  static DosFile* create_unique(const char* dos_dir, char* tmpl);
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
  /// Where the text ended for the reader: the offset of the first 0x1A met, or -1 when none
  /// was met (the text then ends where the bytes do).
  long long end_mark_at() const { return end_mark_at_; }
  /// The bytes taken from the host file by the reads so far.
  long long bytes_taken() const { return taken_; }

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
  /// The host descriptor, for what this layer does to the file besides reading and writing
  /// (locks, ownership); it stays the file's own.
  int descriptor() const { return fd_; }
  /// How far reading has come: bytes taken from the host file so far, and its size.
  bool position(long long& taken, long long& size) const;

 private:
  DosFile(int fd, std::string host_path, bool writing);
  static DosFile* open_for_appending(const char* dos_path, bool* existed);
  bool fill();
  size_t read_block();
  bool flush_writes();
  void make_room(size_t bytes);
  bool write_out(size_t length);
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
  long long taken_ = 0;         // reading: bytes taken from the host file so far
  long long end_mark_at_ = -1;  // reading: the offset of the first 0x1A, once met
};

/// Deletes a file; false with errno set on failure.
bool remove_file(const char* dos_path);
/// Renames a file (a relative new path is taken in the current directory).
bool rename_file(const char* old_path, const char* new_path);
/// True when something exists at the path.
bool exists(const char* dos_path);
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
