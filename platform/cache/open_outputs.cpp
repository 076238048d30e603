// The followed files: a few dozen at most, looked up by a walk over them.
#include "platform/cache/open_outputs.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/cp932/cp932_text.h"
#include "platform/cache/folder_index.h"

namespace dos {
namespace {

constexpr size_t kMostCached = 32;  // buffers of 64 KiB each, well under 1024 descriptors
// Descriptors a run may still open besides its cached outputs: the next output, an index update's
// old and new file, a folder being read, and one to spare.
constexpr long kSpareDescriptors = 5;

struct Followed {
  std::string key;
  uint64_t key_fingerprint;
  std::string dir;
  std::string name;
  uint64_t name_fingerprint;
  CachedOutput* file;
  uint64_t last_used;
  bool open;                  // held by the caller, not cached
  bool stale;                 // a notice said the name may name another file now
  // Notices of this program's own still to come for the name, which say nothing new: the
  // creation of the file made there, or the departure of the file that had the name (renamed
  // or deleted) and then this file's move to it.
  bool creation_due;
  bool departure_due;
  bool move_in_due;
  // The backup of the file that this program made by renaming the file's previous version,
  // while nothing else has changed that name: empty when none is known.
  std::string backup;
  bool backup_departure_due = false;
  bool backup_move_in_due = false;
};

struct Store {
  std::vector<Followed> files;
  std::vector<std::string> watched;  // folders whose notices are known to reach on_notice
  std::string failed;                // a cached output that could not be written out
  uint64_t clock = 0;
  bool listening = false;
};

Store& store() {
  static Store s;
  return s;
}

// What tells keys and names apart before they are compared: their length and last eight
// bytes, where the names of one folder differ, the ASCII letters in capitals, so that names
// the same but for case have the same fingerprint. Cheaper than a hash of the whole path, and as
// good for a walk over a few dozen files.
uint64_t fingerprint_of(std::string_view text) {
  uint64_t tail = 0;
  size_t n = std::min<size_t>(text.size(), sizeof tail);
  for (size_t i = 0; i < n; ++i)
    tail = tail << 8 | static_cast<unsigned char>(cp932::to_upper(text[text.size() - n + i]));
  return tail ^ (static_cast<uint64_t>(text.size()) << 56);
}

// The last one takes the place: the walks over the files go from the end down, so that one
// taking a file away at i has already passed the file moved there. Closing the oldest of a
// full store is every new output's cost on a file per message, where moving the others up one
// place was a tenth of the run's instructions.
void erase_at(Store& s, size_t i) {
  if (i + 1 != s.files.size()) s.files[i] = std::move(s.files.back());
  s.files.pop_back();
}

// Only the first failure is told: the run ends with it.
bool close_at(Store& s, size_t i) {
  std::string key = std::move(s.files[i].key);
  CachedOutput* file = s.files[i].file;
  erase_at(s, i);
  bool ok = file->let_go();
  if (!ok && s.failed.empty()) s.failed = std::move(key);
  return ok;
}

// A cached output is let go at once; an open one when its holder closes it.
void let_go(Store& s, size_t i) {
  if (s.files[i].open)
    s.files[i].stale = true;
  else
    close_at(s, i);
}

// Host names in UTF-8 compare ignoring ASCII case exactly when their code page 932 forms do.
// Only the own notices, in the order they were made, are passed over; any other notice of the
// name lets the file go.
bool own_notice(Followed& f, const char* host_name, NameChange change) {
  if (!f.creation_due && !f.departure_due && !f.move_in_due) return false;
  if (f.name != host_name) return false;
  bool* due = nullptr;
  if (change == NameChange::kMade) due = &f.creation_due;
  if (change == NameChange::kGone) due = &f.departure_due;
  if (change == NameChange::kMovedIn && !f.departure_due) due = &f.move_in_due;
  if (!due || !*due) return false;
  *due = false;
  return true;
}

// The own notices of a backup, in their order: the old backup's deletion, when it was deleted
// first, and the move of the previous version to its name.
void check_backup(Followed& f, const std::string& dir, const char* host_name, NameChange change) {
  if (f.backup.empty() || f.dir != dir) return;
  if (*host_name && !cp932::equal_ignoring_ascii_case(f.backup, host_name)) return;
  bool* due = nullptr;
  if (f.backup == host_name && change == NameChange::kGone) due = &f.backup_departure_due;
  if (f.backup == host_name && change == NameChange::kMovedIn && !f.backup_departure_due) due = &f.backup_move_in_due;
  if (due && *due) {
    *due = false;
    return;
  }
  f.backup.clear();
}

void on_notice(const std::string& dir, const char* host_name, NameChange change) {
  Store& s = store();
  bool folder_dropped = !*host_name;
  if (folder_dropped) std::erase(s.watched, dir);
  uint64_t name_fingerprint = fingerprint_of(host_name);
  for (size_t i = s.files.size(); i-- > 0;) {
    Followed& f = s.files[i];
    check_backup(f, dir, host_name, change);
    // A name of another fingerprint is another name, whatever the case of its letters: the
    // folder's long path need not be compared for it.
    if (!folder_dropped && f.name_fingerprint != name_fingerprint) continue;
    if (f.dir != dir) continue;
    if (!folder_dropped && own_notice(f, host_name, change)) continue;
    if (folder_dropped || cp932::equal_ignoring_ascii_case(f.name, host_name)) let_go(s, i);
  }
}

template <typename Same>
CachedOutput* take(Same same) {
  Store& s = store();
  if (s.files.empty()) return nullptr;
  apply_pending_notices();
  for (size_t i = s.files.size(); i-- > 0;) {
    Followed& f = s.files[i];
    if (f.open || !same(f)) continue;
    f.open = true;
    return f.file;
  }
  return nullptr;
}

bool watching(Store& s, const std::string& dir) {
  for (const std::string& w : s.watched)
    if (w == dir) return true;
  if (!s.listening) {
    set_name_notice(on_notice);
    s.listening = true;
  }
  if (!watch_folder(dir)) return false;
  s.watched.push_back(dir);
  return true;
}

Followed* followed(Store& s, CachedOutput* file, size_t* index = nullptr) {
  for (size_t i = 0; i < s.files.size(); ++i) {
    if (s.files[i].file != file) continue;
    if (index) *index = i;
    return &s.files[i];
  }
  return nullptr;
}

// The descriptors open now, less the one that reads the list.
long open_descriptors() {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  long count = 0;
  while (readdir(d)) ++count;
  closedir(d);
  return count - 3;  // ".", ".." and the list's own
}

long most_measured = -1;  // most_cached's figure, once measured

// What the descriptor limit leaves for cached outputs once the run has what it holds without them,
// measured when the first file is cached (`holding` are followed then, the one being cached among
// them): under a low `ulimit -n` fewer are cached, or none, rather than an open failing.
size_t most_cached(const Store& s) {
  long& most = most_measured;
  if (most >= 0) return static_cast<size_t>(most);
  struct rlimit limit;
  long in_use = open_descriptors();
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || in_use < 0) {
    most = kMostCached;
  } else {
    long left = static_cast<long>(limit.rlim_cur) - (in_use - static_cast<long>(s.files.size())) - kSpareDescriptors;
    most = std::clamp(left, 0L, static_cast<long>(kMostCached));
  }
  return static_cast<size_t>(most);
}

size_t oldest_cached(const Store& s, size_t* cached = nullptr) {
  size_t count = 0, oldest = s.files.size();
  for (size_t i = 0; i < s.files.size(); ++i) {
    if (s.files[i].open) continue;
    ++count;
    if (oldest == s.files.size() || s.files[i].last_used < s.files[oldest].last_used) oldest = i;
  }
  if (cached) *cached = count;
  return oldest;
}

void make_room(Store& s) {
  size_t most = most_cached(s);
  if (s.files.size() <= most) return;  // however many of them are open
  size_t cached = 0;
  size_t oldest = oldest_cached(s, &cached);
  if (cached > 0 && cached >= most) close_at(s, oldest);
}

bool watched_already(const Store& s, const std::string& dir) {
  return std::find(s.watched.begin(), s.watched.end(), dir) != s.watched.end();
}

// The notices still due must not have been read yet: a file moved in is followed only in a
// folder watched already, which the follow then does not read.
void follow(const std::string& key, CachedOutput* file, bool created, bool moved_in) {
  Store& s = store();
  const std::string& host = file->host_path();
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return;
  std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  if (moved_in && !watched_already(s, dir)) return;
  if (!watching(s, dir)) return;
  s.files.push_back(
      {key, fingerprint_of(key), dir, host.substr(slash + 1), fingerprint_of(std::string_view(host).substr(slash + 1)),
       file, ++s.clock, true, false, created, moved_in, moved_in, {}, false, false});
}

}  // namespace

void follow_file(const std::string& key, CachedOutput* file, bool created) { follow(key, file, created, false); }

void follow_file_moved_in(const std::string& key, CachedOutput* file) { follow(key, file, false, true); }

void follow_backup(CachedOutput* file, const std::string& backup_host, bool deleted_first) {
  Followed* f = followed(store(), file);
  if (!f) return;
  size_t slash = backup_host.find_last_of('/');
  std::string_view dir = std::string_view(backup_host).substr(0, slash == 0 ? 1 : slash);
  bool here = slash != std::string::npos && dir == f->dir;
  f->backup = here ? backup_host.substr(slash + 1) : std::string();
  f->backup_departure_due = here && deleted_first;
  f->backup_move_in_due = here;
}

bool backup_still_known(CachedOutput* file, const std::string& backup_host) {
  Store& s = store();
  apply_pending_notices();
  Followed* f = followed(s, file);
  if (!f || f->backup.empty() || f->stale) return false;
  size_t slash = backup_host.find_last_of('/');
  return slash != std::string::npos && backup_host.compare(slash + 1, std::string::npos, f->backup) == 0 &&
         std::string_view(backup_host).substr(0, slash == 0 ? 1 : slash) == f->dir;
}

bool still_names_file(CachedOutput* file) {
  Store& s = store();
  apply_pending_notices();
  Followed* f = followed(s, file);
  return f && f->open && !f->stale;
}

CachedOutput* take_cached_output(std::string_view key) {
  uint64_t fingerprint = fingerprint_of(key);
  return take([&key, fingerprint](const Followed& f) { return f.key_fingerprint == fingerprint && f.key == key; });
}

CachedOutput* take_cached_output_at(const std::string& host) {
  return take([&host](const Followed& f) { return f.file->host_path() == host; });
}

bool cache_output(const std::string& key, CachedOutput* file) {
  Store& s = store();
  size_t i = 0;
  Followed* f = followed(s, file, &i);
  if (!f) return false;
  if (f->stale) {
    erase_at(s, i);
    return false;
  }
  if (f->key != key) {
    f->key = key;
    f->key_fingerprint = fingerprint_of(key);
  }
  f->open = false;
  f->last_used = ++s.clock;
  make_room(s);
  return true;
}

void unfollow_file(CachedOutput* file) {
  Store& s = store();
  size_t i = 0;
  if (followed(s, file, &i)) erase_at(s, i);
}

void forget_cached_output(const std::string& host) {
  Store& s = store();
  for (size_t i = s.files.size(); i-- > 0;)
    if (s.files[i].file->host_path() == host) let_go(s, i);
}

// As make_room at the next close would, once every file open now is cached with the new one
// open: only once the limit is measured, which the first cached output does.
void make_room_for_one() {
  Store& s = store();
  if (most_measured < 0 || s.files.size() < static_cast<size_t>(most_measured)) return;
  size_t cached = 0;
  size_t oldest = oldest_cached(s, &cached);
  if (cached > 0) close_at(s, oldest);
}

bool let_go_oldest_cached_output() {
  Store& s = store();
  size_t oldest = oldest_cached(s);
  if (oldest == s.files.size()) return false;
  close_at(s, oldest);
  return true;
}

bool close_cached_outputs() {
  Store& s = store();
  bool ok = true;
  for (size_t i = s.files.size(); i-- > 0;)
    if (!s.files[i].open) ok = close_at(s, i) && ok;
  return ok;
}

std::string cached_output_write_failure() {
  std::string failed;
  failed.swap(store().failed);
  return failed;
}

}  // namespace dos
