// A file that lines are added to at its end through a shared mapping of it: a record costs a
// copy, not a system call, and is in the page cache the moment it is copied, as it would be the
// moment a write of it returned. A program killed after the copy has left it to the disk as
// surely as after the write.
//
// Room is taken a chunk at a time with fallocate, so that a full disk says so then, not by a
// fault in a copy; the file is cut to its records when they end. A program killed before that
// leaves the unused room as zero bytes after the last record, and a record it cut short ends
// without its newline, which is copied last: a reader takes the text up to the last newline.
// Where the file cannot be mapped, or its room not taken, the records are written instead.
#pragma once

#include <string_view>

namespace host {

class MappedRecords {
 public:
  /// Records go into the open file `fd` (opened to read and write) from `size` on, its end.
  MappedRecords(int fd, long long size);
  ~MappedRecords();  // finish(), whatever it says
  MappedRecords(const MappedRecords&) = delete;
  MappedRecords& operator=(const MappedRecords&) = delete;

  /// Adds whole lines after those before; false with errno set when they cannot be added. The
  /// file then holds the records before them, and perhaps a cut one.
  bool append(std::string_view lines);
  /// The bytes of the records so far.
  long long size() const { return size_; }
  /// Lets the mapping go and cuts the file to its records; later ones are written. False, with
  /// errno set, when the cut failed: the room then stays, as after a kill, and no more records
  /// can be added. The same holds when mapping fails after room was taken.
  bool finish();

 private:
  bool map_room(size_t wanted);
  bool copy(std::string_view lines);
  void unmap();
  bool give_up_mapping();

  int fd_;
  long long size_;
  long long room_end_;       // the file's size: the records and the room after them
  char* window_ = nullptr;   // the file mapped from window_from_ to room_end_
  long long window_from_ = 0;
  bool mapping_ = true;      // false once the records are written instead
};

}  // namespace host
