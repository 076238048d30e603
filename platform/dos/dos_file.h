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
#include <string_view>

#include "platform/cache/open_outputs.h"
#include "platform/dos/dos_time.h"
#include "platform/seam/host_files.h"

namespace dos {

using FileId = host::FileId;

class WriteSink;

/// Told by create_unique of each name just before it makes the file, and of a name that
/// another program took first, so that a journal can record the file before it is there.
class UniqueNameWatch {
 public:
  virtual ~UniqueNameWatch() = default;
  virtual void creating(const char* dos_path) = 0;
  virtual void taken(const char* dos_path) = 0;
};

/// Told before a file's read block is filled again, while the texts that read_view handed out
/// of it can still be copied.
class BlockWatch {
 public:
  virtual ~BlockWatch() = default;
  virtual void block_leaving() = 0;
};

/// Told before a file that this program writes changes its size, so that a journal can say
/// what the file will be: a run killed on either side of the change then left the file at a
/// size the journal names, and any other size is another program's doing.
class SizeWatch {
 public:
  virtual ~SizeWatch() = default;
  /// `host_path` goes from `from` to `to` bytes (fewer when a final 0x1A is dropped);
  /// `destination`, when not empty, is the name the file is to take once it is written.
  virtual void resizing(const std::string& host_path, const std::string& destination, long long from,
                        long long to) = 0;
  /// Just before a change of size told of reaches the file, or a file is made: a watch that
  /// holds what it was told in memory must have put it where a killed program leaves it by the
  /// time this returns.
  virtual void writing() {}
};

/// The watch told of every written file's changes of size from now on; nullptr for none.
void set_size_watch(SizeWatch* watch);
/// Tells the watch that the file at `host_path`, of `size` bytes, is to take the name
/// `destination` (an index becoming its backup): a run killed after the rename left a file of
/// that size there.
void tell_renaming(const std::string& host_path, long long size, const std::string& destination);
/// Before a change that no write of a file makes (a file made, a rename): what the watch holds
/// goes where a killed program leaves it (SizeWatch::writing).
void before_name_change();

class DosFile final : public CachedOutput {
 public:
  /// The bytes that one read of a file opened for reading asks for.
  static constexpr size_t kReadBlockSize = 1 << 20;

  /// Opens a DOS path with "r", "w" or "a+" (a "b" or "t" in the mode is accepted and
  /// ignored); nullptr with errno set when it cannot be opened. `existed`, when given, tells
  /// whether the file was there before. With "a+" a symbolic link is followed only to a file
  /// inside its own folder (ELOOP otherwise, see folder_links.h), and only a regular file is
  /// opened (EINVAL otherwise).
  static DosFile* open(const char* dos_path, const char* mode, bool* existed = nullptr);
  /// Opens a DOS path for reading as open with "r" does, but only a regular file: a FIFO or a
  /// device, which may never end, is refused (EINVAL), and the open never waits for a writer.
  static DosFile* open_regular(const char* dos_path);
  /// Creates a file for writing that only its owner may open, under the first name that
  /// `tmpl` (a name ending in XXXXXX, filled in as make_unique_name fills it) gives in the
  /// folder `dos_dir` and that no entry there holds, ignoring case: never a file that another
  /// program made, even one making it at the same moment. nullptr with errno set on failure
  /// (EEXIST when every name is taken).
  static DosFile* create_unique(const char* dos_dir, char* tmpl, UniqueNameWatch* watch = nullptr);
  /// Makes the file at `dos_path` for appending, as an open with "a+" would, but never opens a
  /// file that is there already (nullptr with EEXIST). It is not followed.
  static DosFile* create_new(const char* dos_path);
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  /// Reads up to and including the next newline, at most size-1 bytes, and terminates the
  /// text. Returns the number of bytes stored, 0 at the end of the file.
  int read_piece(char* buffer, int size);
  /// Reads the next piece as read_piece does, and points `text` at it: into the read block
  /// where the piece lies whole in it and ends in CR LF, else at `buffer`, which then holds
  /// it. A text in the block stays valid until the block is filled again; the watch hears of
  /// that first.
  int read_view(char* buffer, int size, const char*& text);
  void watch_block(BlockWatch* watch) { block_watch_ = watch; }
  /// True once a zero byte has been read: until then no piece holds one, and a piece's
  /// length is also the length of its text as a C string.
  bool zero_seen() const { return zero_seen_; }
  /// Reads the whole of a file opened for appending from its start, as reading it with "r"
  /// would: every CR dropped, the text ended at the first 0x1A. What waits to be written is
  /// not in it. False when a read failed.
  bool read_all(std::string& text);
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
  /// Writes bytes already converted, each LF of the text as CR LF, as `write` would have
  /// written their text: in the same blocks, under the same rules. A CR LF that stands for an
  /// LF is given in one call, never parted between two.
  void write_converted(const char* data, size_t length);
  void write_text(const char* text);
  void put_char(char c);
  /// True while every write so far has reached the host file (flushes first).
  bool flush();
  bool write_failed() const { return write_failed_; }

  bool get_stamp(Stamp& stamp);
  /// Sets the stamp that the file keeps; pending output is written first so it stays.
  bool set_stamp(const Stamp& stamp);

  /// Flushes, closes and frees the file; false when any write or the close failed. A file
  /// opened for appending may instead be cached, with what is still to be written, for the
  /// next open of its path (see open_outputs.h).
  static bool close(DosFile* file);
  /// Flushes, closes and frees the file, cached or not.
  static bool close_for_good(DosFile* file);
  /// As close_for_good: the cache lets a cached output go so.
  bool let_go() override { return close_for_good(this); }

  const std::string& host_path() const override { return host_path_; }
  /// The name under which an appending file would be cached at its close; empty for none.
  const std::string& cache_key() const { return cache_key_; }
  /// Tells a file made by create_new that this program has just renamed it to `host_path`,
  /// over the file cached under `key` that it renamed or deleted away from there; it is followed
  /// from now on, so that its close may cache it for the next open of that name.
  void moved_in(const std::string& key, const std::string& host_path);
  /// The file is written to become `host_path` once whole (a merged index, a rest): the size
  /// watch is told so.
  void will_become(const std::string& host_path) { destination_ = host_path; }
  /// The bytes this program wrote waiting in the buffer, not yet in the file.
  std::string_view waiting() const { return writing_ ? std::string_view(buffer_, end_) : std::string_view(); }
  /// tell_renaming for this file as it will be once what waits in the buffer is written.
  void tell_renaming(const std::string& destination) const;
  /// Tells the size watch now of the write of what waits in the buffer, which then goes out
  /// without telling it again: several files' changes told before the first of them is made.
  void announce_waiting();
  /// Throws away what waits in the buffer, as though it had never been written: for bytes that
  /// would leave the file as it is once an index update has run.
  void drop_waiting() {
    if (!writing_) return;
    end_ = 0;
    announced_to_ = -1;
  }
  /// Every byte the file holds, when this program made it and knows it so (see know_bytes):
  /// only its own writes through this file have changed it since. Nullptr when not known.
  const std::string* known_bytes() const { return bytes_known_ ? &known_bytes_ : nullptr; }
  /// The file, just made and written by this program, holds `bytes` and nothing else: what is
  /// written through it from now on is added to them, up to kMostKnownBytes; anything else
  /// that changes it (an end mark taken off, a write that failed) forgets them.
  void know_bytes(std::string bytes);
  static constexpr size_t kMostKnownBytes = 1 << 20;
  /// What this program left in the backup of the index that this file is, while it knows it:
  /// the backup's DOS and host paths and its bytes. Whether another program has changed it since
  /// is the cache's to say (backup_still_known in open_outputs.h).
  struct KnownBackup {
    std::string dos_path;
    std::string host_path;
    std::string bytes;
    uint64_t checked_for = 0;  // the caller's mark of what it checked the backup against
  };
  void know_backup(KnownBackup backup) { backup_ = std::move(backup); }
  const KnownBackup& known_backup() const { return backup_; }

  /// The host descriptor, for what this layer does to the file besides reading and writing
  /// (locks, ownership); it stays the file's own.
  int descriptor() const { return fd_; }
  /// Which file an appending open found there; none for a file it made or another mode.
  const FileId& id() const { return id_; }
  /// How far reading has come: bytes taken from the host file so far, and its size.
  bool position(long long& taken, long long& size) const;

 private:
  friend class WriteSink;  // its files are memory files
  DosFile(int fd, std::string host_path, bool writing);
  static DosFile* open_for_appending(const char* dos_path, bool* existed);
  static DosFile* open_through_link(const std::string& link, bool* existed);
  void take_found(const FileId& id, long long end_mark, long long size);
  void tell_resizing(long long to);
  void drop_end_mark();
  bool fill();
  size_t read_block();
  int view_in_place(size_t room, const char*& text);
  int copy_piece(char* buffer, size_t room);
  bool flush_writes();
  void make_room(size_t bytes);
  bool write_out(size_t length);
  void add_known(size_t length);
  bool finish_stamp();

  int fd_;
  std::string host_path_;
  std::string destination_;  // the host path the file is to take once written, if any
  std::string cache_key_;  // the DOS path from a drive's root that an appending file is cached under
  FileId id_;
  long long end_mark_ = -1;  // where a final 0x1A still to be dropped stands
  long long size_;           // writing: the file's size as this program's writes left it
  bool writing_;
  bool eof_ = false;
  bool write_failed_ = false;
  bool read_failed_ = false;
  bool zero_seen_ = false;
  bool stamp_pending_ = false;
  Stamp pending_stamp_;
  char* buffer_;
  BlockWatch* block_watch_ = nullptr;
  size_t begin_ = 0;  // reading: next unread byte; writing: unused
  size_t end_ = 0;    // reading: bytes in the buffer; writing: bytes waiting
  long long taken_ = 0;         // reading: bytes taken from the host file so far
  long long end_mark_at_ = -1;  // reading: the offset of the first 0x1A, once met
  long long announced_to_ = -1;  // writing: the size that announce_waiting told of, if any
  bool bytes_known_ = false;
  std::string known_bytes_;
  KnownBackup backup_;
};

}  // namespace dos
