// Opening, reading, renaming and deleting files, each reporting its own failures; open files as
// handles that close themselves.
#pragma once

#include <string>

#include "platform/dos/dos_file.h"

using File = dos::DosFile;

/// An open file, which only this handle holds: it is closed by `close`, which tells whether
/// everything written reached the file, or else when the handle goes (an error is unwinding
/// the run, which has failed already: what the file holds is written out, and nothing told).
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(File* file) : file_(file) {}
  OpenFile(OpenFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  File* get() const { return file_; }
  File* operator->() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }

  /// Closes the file; false when a write or the close failed. A file opened with "a+" may be
  /// cached open and written later (see platform/cache/open_outputs.h): a failure then is fatal
  /// with its path, from whichever call of this program lets it go. Nothing is held afterwards.
  bool close();

 private:
  File* file_ = nullptr;
};

/// A file written under a name of its own, to take the place of another file (`persist`) or to
/// go (`discard`). A TempFile that goes with neither closes and deletes its file, so that a run
/// that fails half way leaves no half-written file behind; until then it is a scratch file
/// (platform/scratch_file.h), which a program ended at once by a signal still removes.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  /// Creates or empties the file `path` for writing; fatal when it cannot be opened.
  void create(const std::string& path);
  /// Takes the file `file` that the caller has just made at `path`.
  void take(OpenFile file, const std::string& path);
  /// The open file, nullptr once it is closed (or before it is made).
  File* file() const { return file_.get(); }
  const std::string& path() const { return path_; }
  /// Closes the file as OpenFile::close does; it is still to be persisted or discarded.
  bool close();
  /// From now on the file stays where it is, whatever happens.
  void persist();
  /// Closes and deletes the file; fatal when it cannot be deleted.
  void discard();
  /// Persists the file where it is and hands over the open file, still open.
  OpenFile release();

 private:
  OpenFile file_;
  std::string path_;
  bool pending_ = false;  // made, and neither persisted nor discarded yet
  int scratch_ = -1;      // as a scratch file, which a signal that ends the program removes
};

/// Opens `path` in text mode with "r", "w" or "a+"; a failure is fatal with the path and mode,
/// or for "a+" through a link that leads out of its folder, with the path and why.
/// `existed`, when given, tells whether the file was there before.
OpenFile open_file(const char* path, const char* mode, bool* existed = nullptr);
/// Opens `path` with "r" as open_file does, but only a regular file (a script, read to its
/// end): a FIFO or a device is fatal as a file that cannot be opened, and the open never waits.
OpenFile open_regular_file(const char* path);
/// Writes out and closes the outputs cached open after their close; a failure is fatal.
void close_cached_outputs();
/// Reads the next line into `buffer` of `size` bytes without its newline: 1, or 0 at the end.
/// A line that has no newline (too long, or the last line of the file) is fatal, and so is a
/// read error.
int read_file(char* buffer, int size, File* file);

enum class LineRead { kLine, kEnd, kTooLong, kNoNewline, kReadError };
/// Reads the next line as read_file does, but tells what is wrong with it instead of ending
/// the program. `length` is the number of bytes stored (with the newline, for kLine; zero bytes
/// inside a line count).
LineRead read_line(char* buffer, int size, File* file, int& length);
void rename_file(const char* old_path, const char* new_path);
void delete_file(const char* path);
/// delete_file for a file that may not be there: nothing is done then. True when one went.
bool delete_file_if_there(const char* path);
/// Renames `path` to the same path with the extension `ext`; `path` is not changed.
void rename_ext(const char* path, const char* ext);
int file_exists(const char* path);

constexpr const char kOpenFailed[] = "ファイル(%s mode=%s)をオープンできません.";
constexpr const char kReadFailed[] = "read_file";
/// An output file that is a symbolic link to a file outside its folder, or to nothing.
constexpr const char kLinkRefused[] = "ファイル(%s)はフォルダ内のファイルを指さないリンクです.";
/// A write or the close of a file written failed (the disk is full, the file too large...).
constexpr const char kWriteFailed[] = "ファイル(%s)に書き込めません.";
/// A read failed part way through a file (a disk or network error), which then read as ended.
constexpr const char kReadError[] = "ファイル(%s)を読み込めません.";
constexpr const char kRenameFailed[] = "Aborted at rename_file()";
constexpr const char kDeleteFailed[] = "Aborted at delete_file()";
