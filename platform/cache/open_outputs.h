// Cached outputs: files opened for appending stay open after they are closed, for the next
// open of the same path: a script that opens the file of a board or a sender for every message read would
// otherwise open, write and close the same few files thousands of times in one log.
//
// A cached output keeps what was written to it in its buffer until the buffer is full or the
// file is let go. Only files in a folder that has an index (see folder_index.h) are cached. From its
// open on, a file is followed by the notices of its folder; once one shows that its name may
// name another file now (it was deleted, moved, or a name equal to it ignoring case was
// created), it is let go, its buffer written out, at once when it is cached, at its close when it
// is open. It is also let go when this program opens it otherwise, renames or deletes it, when
// more files are cached than descriptors can be spared (at most 32, fewer under a low limit of
// descriptors, or when an open finds none free), and when the run is done with its log.
#pragma once

#include <string>
#include <string_view>

namespace dos {

/// What the cache holds open: a file that knows its host path and how to be let go (written
/// out, closed and freed, after which it is gone).
class CachedOutput {
 public:
  virtual const std::string& host_path() const = 0;
  /// False when writing it out or closing it failed.
  virtual bool let_go() = 0;

 protected:
  ~CachedOutput() = default;
};

/// The output cached for the DOS path `key` (from a drive's root), now open again for the caller;
/// none when no file is cached for it.
CachedOutput* take_cached_output(std::string_view key);
/// The same, found by its host path.
CachedOutput* take_cached_output_at(const std::string& host);
/// Follows a file just opened for appending under `key`, so that its close can cache it.
/// `created`: the open made the file, so the notice of that creation is still to come and
/// says nothing new.
void follow_file(const std::string& key, CachedOutput* file, bool created);
/// Follows a file that this program has just renamed to the name that `key` names (its host
/// path is already that name's), over a file that it renamed or deleted away from the name
/// just before: the notices of those two, still to come, say nothing new.
void follow_file_moved_in(const std::string& key, CachedOutput* file);
/// Follows the name `backup_host` too, in the followed file's folder, which this program has
/// just renamed the file's previous version to (over whatever had the name, or after deleting
/// it, `deleted_first`): the notices of those, still to come, say nothing new; any other notice
/// of the name, or of one equal to it ignoring case, means the backup is no longer known.
/// Nothing is followed for a name elsewhere.
void follow_backup(CachedOutput* file, const std::string& backup_host, bool deleted_first);
/// True while the backup that follow_backup named for the file is followed and no notice has
/// shown another change to its name (the notices that have come are read first).
bool backup_still_known(CachedOutput* file, const std::string& backup_host);
/// True while the file, open, is followed and no notice has shown that its name may name
/// another file now (the notices that have come are read first).
bool still_names_file(CachedOutput* file);
/// Caches a followed file at its close, now found under `key`; false when it is not to be cached
/// (it is no longer followed then, and the caller closes it).
bool cache_output(const std::string& key, CachedOutput* file);
/// Stops following a file that is being closed for good.
void unfollow_file(CachedOutput* file);
/// Writes out and closes the output cached for the host path, if any.
void forget_cached_output(const std::string& host);
/// Before a file is opened that will be followed: when caching it at its close would push the
/// cached output used longest ago out, that one is written out and closed now.
void make_room_for_one();
/// Writes out and closes the cached output used longest ago, for a descriptor that an open needs;
/// false when none is cached.
bool let_go_oldest_cached_output();
/// Writes out and closes every cached output; false when the writing of any failed.
bool close_cached_outputs();
/// The DOS path of a cached output whose buffer could not be written out when it was let go, once;
/// empty when every one was.
std::string cached_output_write_failure();

}  // namespace dos
