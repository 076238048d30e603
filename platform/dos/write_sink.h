// A run that changes no file: while a WriteSink is installed, whatever the DOS file services
// would create, write, rename or delete is done in memory instead, and every later open,
// existence test, rename or delete sees it there. Files never touched are read where they lie.
//
// A file that is only appended to is kept as its part on disk, which stays untouched, and the
// bytes added in memory; it is read whole only when it is opened for reading (an index that
// UPDATE merges), and a file renamed is only a name moved.
#pragma once

#include <map>
#include <string>

namespace dos {

class DosFile;

class WriteSink {
 public:
  /// Installs the sink for its lifetime; one at a time.
  WriteSink();
  ~WriteSink();
  WriteSink(const WriteSink&) = delete;
  WriteSink& operator=(const WriteSink&) = delete;

  /// An open of the DOS path with "r", "w" or "a+", as DosFile::open has it; false when the
  /// sink leaves the open to the disk (a file it holds nothing of, opened for reading).
  bool open(const char* dos_path, const char* mode, bool* existed, DosFile*& file);
  bool remove(const char* dos_path);
  bool rename(const char* old_path, const char* new_path);
  bool exists(const char* dos_path);
  /// The size of the file as the run sees it; false when there is none.
  bool size(const char* dos_path, long long& bytes) { return size_at(key_of(dos_path), bytes); }
  /// The same for a host path that key_of gave.
  bool size_at(const std::string& key, long long& bytes);
  /// The host path that the DOS path names for the run: a name made in memory is found in
  /// either case, as the disk finds its own.
  std::string key_of(const char* dos_path);

 private:
  struct Entry {
    bool present = false;
    std::string base;         // the host file whose first base_size bytes begin it, if any
    long long base_size = 0;
    int memory = -1;          // a memory file with the rest of its bytes, or -1 for none yet
  };

  Entry* entry_of(const std::string& key);
  Entry& take_over(const std::string& key, bool& existed);
  int memory_of(Entry& entry);
  bool read_whole(Entry& entry);
  static void drop(Entry& entry);

  std::map<std::string, Entry> entries_;
};

/// The sink installed, or nullptr: the files are then written as always.
WriteSink* write_sink();

}  // namespace dos
