// A log held by the run that splits it: locked from its start to its end, and remembered as
// it was when reading ended, so that its rest takes its place only while its name still
// names that file, unchanged, and so that lines that reach it while the rest takes its place
// are not lost.
#pragma once

#include <string>

#include "platform/host/file_lock.h"
#include "platform/seam/host_files.h"

namespace dos {

class DosFile;

using host::FileState;

/// How reading ended, measured against what the log holds then.
enum class ReadEnd {
  kWhole,          // the reader took every byte, or only 0x1A follow the 0x1A it stopped at
  kGrown,          // bytes came after the reader's last read: another program still writes it
  kTextAfterMark,  // text follows the 0x1A that the reader stopped at, and was never read
};

struct Replacement {
  enum Outcome {
    kReplaced,         // the rest is the log now
    kChanged,          // the name no longer names the file read, unchanged: nothing was done
    kOwnerNotCarried,  // the rest could not take the log's owner and group: nothing was done
    kFailed,           // a rename failed; the log still has its name (errno set)
    kOldSaved,         // the rest is the log, but the old one changed meanwhile: saved at saved_at
  };
  Outcome outcome = kFailed;
  std::string saved_at;    // host path
  long long put_back = 0;  // bytes that reached the old log meanwhile, now after the rest
};

class HeldLog {
 public:
  enum class Hold { kHeld, kBusy, kMoved, kInterrupted, kFailed };

  /// Locks the open log (see FileLock; `shared` for a run that leaves it as it is) and checks
  /// that its name still names it: a run waited for may have put its rest there (kMoved: open
  /// the name again).
  Hold hold(const DosFile& log, bool shared, bool wait);
  void release();
  bool held() const { return lock_.held(); }
  /// The log's host path, as it was opened.
  const std::string& host_path() const { return host_; }

  /// Once the last read is made: whether what the reader took is all the log holds. The log
  /// is remembered as it is now.
  ReadEnd end_reading(const DosFile& log);
  /// True while the log's name names the file read, as it was when reading ended.
  bool still_same() const;
  /// Gives the open file `fd` the log's permission bits, owner and group; false when the
  /// owner or group cannot be given.
  bool give_owner(int fd) const;

  /// Puts the file `rest` (a host path in the log's folder) in the log's place, checked first
  /// with still_same. With a `backup` host path the old log takes that name (which must be
  /// free); without, it goes, and `save_as` names where to save it should it change while the
  /// rest takes its place. Whatever reaches the old log meanwhile is put back after the rest.
  Replacement replace(const std::string& rest, const std::string& backup, const std::string& save_as);

 private:
  Replacement::Outcome swap_in(const std::string& rest, const std::string& backup);
  Replacement::Outcome exchange_in(const std::string& rest);
  Replacement::Outcome move_in(const std::string& rest);
  long long put_back(int rest_fd);
  std::string save_old(const std::string& save_as) const;

  FileLock lock_;
  std::string host_;  // the log's host path
  FileState at_end_;
};

/// Renames a host file to a name that nothing holds yet; false (errno EEXIST) when one does.
bool rename_no_replace(const std::string& from, const std::string& to);

}  // namespace dos
