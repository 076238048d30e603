// An index per folder: how many of its names have each 32-bit hash, taken over the name folded
// to capitals. A missing hash proves that no name matches; a hash that two names share only
// sends the caller to read the folder, never to a wrong answer.
//
// inotify reports every name created, deleted or moved in a watched folder, by this program or
// any other, in the order it happened. The notices are applied before each answer, so an answer
// is as current as reading the folder at that moment would be. Folders on file systems whose
// changes may come from elsewhere unannounced (network file systems) get no index.
//
// Where the kernel gives one, an io_uring reads the notices into this program's memory as they
// are queued (notice_ring.h), and learning whether any has come costs no system call. The
// kernel completes that read on this thread's way back from the call that queued the notice;
// for another program's change it interrupts this thread to do so, or does it when the thread
// next leaves the kernel: by the time a call of this program's that made, renamed or deleted a
// name returns, its notice is in the ring. Were it ever later, an
// answer would still never be wrong about this program's own changes (the names it makes are
// recorded as made, and the rest are only ever looked for after their notices are applied), and
// another program's change would be seen at the first question after its notice landed, as a
// folder read at that moment would have missed one made a moment later. Elsewhere the kernel
// signals each notice it queues (count_notices), and the notices are read when one is owed.
#include "platform/cache/folder_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cache/notice_ring.h"
#include "platform/cp932/cp932.h"
#include "platform/cp932/cp932_text.h"
#include "platform/seam/system_calls.h"

namespace dos {
namespace {

constexpr size_t kMaxFolders = 8;  // a run creates files in one or two folders
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
constexpr size_t kNoticeBufferSize = 64 * 1024;
// A read that leaves this much of the buffer free took every notice there was.
constexpr size_t kLargestNotice = sizeof(inotify_event) + NAME_MAX + 1;
constexpr int kMostLinks = 40;  // as many links as the kernel follows in one path
constexpr size_t kFirstCapacity = 64;
constexpr uint8_t kMostCount = 0xFF;  // a count that reaches it is never lowered again
// File systems whose every change is made on this machine (ext2 to ext4 share one number; an
// overlay is changed only through itself while mounted).
constexpr long kLocalFileSystems[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC,  BTRFS_SUPER_MAGIC,     TMPFS_MAGIC,
                                      RAMFS_MAGIC,      F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC};

// Equal ignoring case exactly when equal after folding: ASCII letters to capitals, the two
// bytes of a double-byte character as they are.
uint32_t folded_hash(std::string_view name) {
  uint32_t h = 2166136261u;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
  for (size_t i = 0; i < name.size(); ++i) {
    if (cp932::char_size(name, i) == 2) {
      mix(static_cast<unsigned char>(name[i]));
      mix(static_cast<unsigned char>(name[++i]));
      continue;
    }
    mix(static_cast<unsigned char>(cp932::to_upper(name[i])));
  }
  return h == 0 ? 1 : h;  // 0 marks an empty slot
}

uint32_t host_name_hash(const char* host_name) {
  std::string_view name(host_name);
  return platform::is_ascii(name) ? folded_hash(name) : folded_hash(platform::utf8_to_cp932(name));
}

// Counts per hash in an open-addressed table, at most three quarters full: some 10 bytes a name
// in a folder of a hundred thousand. A count may be too high (a name created while the
// folder was being read is counted twice), which costs a folder read; it is never too low.
class NameCounts {
 public:
  NameCounts() : keys_(kFirstCapacity, 0), counts_(kFirstCapacity, 0) {}

  void add(uint32_t h) {
    size_t i = slot_of(h);
    if (keys_[i] == 0) {
      if ((used_ + 1) * 4 > keys_.size() * 3) {
        grow();
        i = slot_of(h);
      }
      keys_[i] = h;
      ++used_;
    }
    if (counts_[i] < kMostCount) ++counts_[i];
  }

  void remove(uint32_t h) {
    size_t i = slot_of(h);
    if (keys_[i] != 0 && counts_[i] > 0 && counts_[i] < kMostCount) --counts_[i];
  }

  bool may_hold(uint32_t h) const {
    size_t i = slot_of(h);
    return keys_[i] != 0 && counts_[i] > 0;
  }

 private:
  // The slot that holds `h`, or the empty slot where it would go.
  size_t slot_of(uint32_t h) const {
    size_t mask = keys_.size() - 1;
    size_t i = h & mask;
    while (keys_[i] != 0 && keys_[i] != h) i = (i + 1) & mask;
    return i;
  }

  // Hashes whose names are all gone are dropped on the way.
  void grow() {
    std::vector<uint32_t> old_keys;
    std::vector<uint8_t> old_counts;
    old_keys.swap(keys_);
    old_counts.swap(counts_);
    size_t live = 0;
    for (uint8_t c : old_counts) live += c > 0;
    size_t capacity = kFirstCapacity;
    while (capacity < (live + 1) * 2) capacity *= 2;
    keys_.assign(capacity, 0);
    counts_.assign(capacity, 0);
    used_ = 0;
    for (size_t i = 0; i < old_keys.size(); ++i) {
      if (old_keys[i] == 0 || old_counts[i] == 0) continue;
      size_t j = slot_of(old_keys[i]);
      keys_[j] = old_keys[i];
      counts_[j] = old_counts[i];
      ++used_;
    }
  }

  std::vector<uint32_t> keys_;
  std::vector<uint8_t> counts_;
  size_t used_ = 0;
};

/// A folder that the path of an indexed folder passes through, and the name it takes there.
struct WayStep {
  int watch;
  std::string name;
};

struct Folder {
  std::string path;
  int watch;
  dev_t device;
  ino_t inode;
  NameCounts names;
  uint64_t last_used = 0;
  /// While the notices of the time the folder was read are applied: a name removed then may
  /// already have been missed by the read, so removals are not counted.
  bool settling = true;
  /// Every folder on the way to this one, links followed, once watch_folder has asked for it.
  std::vector<WayStep> way;
  bool way_watched = false;
};

// A name this program has just made in an indexed folder, whose notice is still to come.
struct OwnMade {
  int watch;
  std::string name;
};

struct Indexes {
  int notices = -1;
  bool started = false;
  NoticeRing ring;  // while it runs, the notices are taken from it, and never read here
  NameNotice tell = nullptr;
  std::vector<Folder> folders;
  std::vector<std::pair<int, int>> watch_users;  // a watch and how many folders and ways use it
  uint64_t clock = 0;
  bool announced = false;  // the kernel signals each notice it queues (see announce_notices)
  int notice_flags = 0;    // the notices' file status flags, signalling included
  int batches = 0;         // NoticeBatch objects alive
  bool notices_due = true;  // within a batch: whether the notices are to be read again
  bool quiet = false;       // an OwnChanges lives: the kernel sends no signal
  // With a counted signal (see count_notices): the signals that the notices read so far, or
  // the own creations still to come in own_made, account for.
  bool counting = false;
  unsigned long long accounted = 0;
  std::deque<OwnMade> own_made;
  bool forked = false;  // in a child made by fork, until it takes notices of its own
};

// Set by the kernel's SIGIO each time it queues a notice, cleared just before each read; set
// at the start, so that the first answer reads whatever there is.
volatile sig_atomic_t notice_signalled = 1;

void on_notice_signal(int) { notice_signalled = 1; }

// Asked to (F_SETSIG), the kernel sends a real-time signal per notice instead, which is queued,
// not merged: each notice sends exactly one, and the signals are counted here. Where one cannot
// be queued the kernel sends SIGIO, which has every notice read.
std::atomic<unsigned long long> notice_signals{0};
static_assert(std::atomic<unsigned long long>::is_always_lock_free);

void on_counted_signal(int, siginfo_t*, void*) { notice_signals.fetch_add(1, std::memory_order_relaxed); }

// The notice of a name this program makes is one signal, which comes back before the call that
// made it returns: counted, the program knows that no other program's notice waits while the
// signals are as many as the notices read and its own creations still to come, and reads only
// when one is more. The own creations' notices are read, and dropped, later, with another's or
// once kMostOwnMade wait.
constexpr size_t kMostOwnMade = 1024;

bool count_notices(int notices) {
  int signal = SIGRTMIN + 3;
  struct sigaction old {};
  if (signal > SIGRTMAX || sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return false;
  struct sigaction action {};
  action.sa_sigaction = on_counted_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  return sigaction(signal, &action, nullptr) == 0 && fcntl(notices, F_SETSIG, signal) == 0;
}

// Most answers find that nothing changed; a read to learn that costs a system call at every
// OPEN. Asked to, the kernel sends SIGIO each time it queues a notice (a notice merged into
// one still unread sends none, and needs none), to the thread that asked, which is the
// engine's. SA_RESTART keeps the signal from cutting short any call it arrives in. Where
// SIGIO is already someone else's, or the kernel refuses, every answer reads as before.
bool announce_notices(int notices, int& flags) {
  struct sigaction old {};
  if (sigaction(SIGIO, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return false;
  struct sigaction action {};
  action.sa_handler = on_notice_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGIO, &action, nullptr) != 0) return false;
  f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(syscall(SYS_gettid))};
  flags = fcntl(notices, F_GETFL) | O_ASYNC;
  return fcntl(notices, F_SETOWN_EX, &owner) == 0 && flags >= 0 && fcntl(notices, F_SETFL, flags) == 0;
}

// A child made by fork shares the parent's notices, which the parent's ring reads as they come
// and whose watches are the parent's: it forgets them, watches nothing of the parent's away,
// and opens notices of its own at its first question.
void start_afresh_after_fork(Indexes& s) {
  if (s.notices >= 0) close(s.notices);  // the child's copy
  s.notices = -1;
  s.folders.clear();
  s.watch_users.clear();
  s.own_made.clear();
  s.started = false;
  s.announced = false;
  s.counting = false;
  s.notices_due = true;
  s.forked = false;
}

// The seam tells of every name this program changes: the notices of those are then read before
// the next answer.
Indexes& indexes() {
  static Indexes s;
  static const bool listening = (platform::sys::set_name_change_listener(names_changed_here), true);
  (void)listening;
  if (s.forked) start_afresh_after_fork(s);
  return s;
}

bool on_local_file_system(const std::string& dir) {
  struct statfs fs;
  if (statfs(dir.c_str(), &fs) != 0) return false;
  for (long magic : kLocalFileSystems)
    if (static_cast<long>(fs.f_type) == magic) return true;
  return false;
}

// One inotify watch serves every user of a folder (the kernel gives the same one for the same
// folder): an index, and the ways of other indexed folders through it.
int add_watch(Indexes& s, const std::string& dir) {
  int watch = inotify_add_watch(s.notices, dir.c_str(), kWatchedEvents);
  if (watch < 0) return watch;
  for (auto& [w, users] : s.watch_users) {
    if (w != watch) continue;
    ++users;
    return watch;
  }
  s.watch_users.push_back({watch, 1});
  return watch;
}

void release_watch(Indexes& s, int watch) {
  for (size_t i = 0; i < s.watch_users.size(); ++i) {
    if (s.watch_users[i].first != watch) continue;
    if (--s.watch_users[i].second == 0) {
      s.watch_users.erase(s.watch_users.begin() + static_cast<std::ptrdiff_t>(i));
      inotify_rm_watch(s.notices, watch);
    }
    return;
  }
}

// The kernel took the watch away itself (its folder is gone): nobody is to release it.
void forget_watch(Indexes& s, int watch) {
  std::erase_if(s.watch_users, [watch](const auto& entry) { return entry.first == watch; });
}

void release_way(Indexes& s, Folder& f) {
  for (const WayStep& step : f.way) release_watch(s, step.watch);
  f.way.clear();
  f.way_watched = false;
}

void drop_folder(Indexes& s, size_t index) {
  Folder& f = s.folders[index];
  if (s.tell) s.tell(f.path, "", NameChange::kGone);
  // The creations that it recorded whose notices are still to come: one made after a change that
  // led the path elsewhere sends none, and would stand for ever in front of the later ones.
  std::erase_if(s.own_made, [watch = f.watch](const OwnMade& made) { return made.watch == watch; });
  release_watch(s, f.watch);
  release_way(s, f);
  s.folders.erase(s.folders.begin() + static_cast<std::ptrdiff_t>(index));
}

Folder* folder_of_watch(Indexes& s, int watch) {
  for (Folder& f : s.folders)
    if (f.watch == watch) return &f;
  return nullptr;
}

void drop_all(Indexes& s) {
  while (!s.folders.empty()) drop_folder(s, s.folders.size() - 1);
}

// A notice in a folder on the way that may make the path lead elsewhere: the folder itself
// moved or went, or a name that the path takes there (or one equal to it ignoring case, which
// DOS names may find instead) was made, removed or moved.
bool changes_way(const Folder& f, const inotify_event& e) {
  for (const WayStep& step : f.way) {
    if (step.watch != e.wd) continue;
    if (e.mask & kFolderGone) return true;
    if (e.len > 0 && cp932::equal_ignoring_ascii_case(step.name, e.name)) return true;
  }
  return false;
}

NameChange change_of(uint32_t mask) {
  if (mask & IN_CREATE) return NameChange::kMade;
  return (mask & IN_MOVED_TO) ? NameChange::kMovedIn : NameChange::kGone;
}

// Notices come in the order of the changes: the next own creation's, when it is next.
bool is_own_creation(Indexes& s, const inotify_event& e) {
  if (s.own_made.empty() || !(e.mask & IN_CREATE) || e.len == 0) return false;
  const OwnMade& next = s.own_made.front();
  if (next.watch != e.wd || next.name != e.name) return false;
  s.own_made.pop_front();
  return true;
}

void apply(Indexes& s, const inotify_event& e) {
  if (e.mask & IN_Q_OVERFLOW) {
    drop_all(s);
    return;
  }
  if (e.mask & IN_IGNORED) forget_watch(s, e.wd);
  bool own = is_own_creation(s, e);
  for (size_t i = s.folders.size(); i-- > 0;)
    if (changes_way(s.folders[i], e)) drop_folder(s, i);
  if (own) return;  // recorded when it was made
  for (size_t i = 0; i < s.folders.size(); ++i) {
    Folder& f = s.folders[i];
    if (f.watch != e.wd) continue;
    if (e.mask & kFolderGone) {
      drop_folder(s, i);
    } else if (e.len > 0) {
      uint32_t h = host_name_hash(e.name);
      if (s.tell) s.tell(f.path, e.name, change_of(e.mask));
      if (e.mask & (IN_CREATE | IN_MOVED_TO)) f.names.add(h);
      if ((e.mask & (IN_DELETE | IN_MOVED_FROM)) && !f.settling) f.names.remove(h);
    }
    return;
  }
}

// A signal that neither the notices read nor the own creations still to come account for is
// another program's notice; so many own creations waiting are read too.
bool others_signalled(const Indexes& s) {
  if (!s.counting) return false;
  unsigned long long signals = notice_signals.load(std::memory_order_relaxed);
  return signals - s.accounted > s.own_made.size() || s.own_made.size() >= kMostOwnMade;
}

// The kernel's reads end at a notice's end; a length that runs past the bytes read ends the
// buffer all the same.
void apply_buffer(Indexes& s, const char* buffer, size_t size) {
  for (size_t at = 0; at + sizeof(inotify_event) <= size;) {
    inotify_event e;
    std::memcpy(&e, buffer + at, sizeof e);
    size_t length = sizeof(inotify_event) + e.len;
    if (length > size - at) break;
    apply(s, *reinterpret_cast<const inotify_event*>(buffer + at));
    at += length;
  }
}

void take_from_ring(Indexes& s) {
  auto each = [](void* context, const char* notices, size_t size) {
    apply_buffer(*static_cast<Indexes*>(context), notices, size);
  };
  if (s.ring.take(each, &s) == NoticeRing::Taken::kSomeMayBeLost) drop_all(s);
}

void apply_notices(Indexes& s) {
  alignas(inotify_event) static char buffer[kNoticeBufferSize];
  if (s.batches > 0 && !s.notices_due) return;
  s.notices_due = false;
  if (s.ring.running()) {
    take_from_ring(s);
    // A ring that the kernel would not arm again leaves the rest to be read below, each time.
    if (s.ring.running()) return;
  }
  if (s.announced && !notice_signalled && !others_signalled(s)) return;
  notice_signalled = 0;  // a notice queued from here on signals again
  // Every notice whose signal has come by now is read below; those that signal later are
  // read at the next question.
  unsigned long long signalled = notice_signals.load(std::memory_order_relaxed);
  for (;;) {
    ssize_t n = platform::sys::read(s.notices, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) drop_all(s);  // notices lost: no index can be trusted
    if (n <= 0) break;
    apply_buffer(s, buffer, static_cast<size_t>(n));
    // What comes after this read comes after the question too: no second read to learn that
    // nothing is left.
    if (static_cast<size_t>(n) + kLargestNotice <= sizeof buffer) break;
  }
  s.accounted = signalled;
  s.own_made.clear();  // all read: one not found was lost with the others (an overflow)
}

// The watch comes first, so that whatever changes while the folder is read is also noticed.
Folder* build(Indexes& s, const std::string& dir) {
  if (!on_local_file_system(dir)) return nullptr;
  if (s.folders.size() >= kMaxFolders) {
    size_t oldest = 0;
    for (size_t i = 1; i < s.folders.size(); ++i)
      if (s.folders[i].last_used < s.folders[oldest].last_used) oldest = i;
    drop_folder(s, oldest);
  }
  int watch = add_watch(s, dir);
  if (watch < 0) return nullptr;
  // Another path to a folder that has an index: its notices are already that index's.
  if (folder_of_watch(s, watch)) {
    release_watch(s, watch);
    return nullptr;
  }
  struct stat st = {};
  DIR* d = stat(dir.c_str(), &st) == 0 ? opendir(dir.c_str()) : nullptr;
  if (!d) {
    release_watch(s, watch);
    return nullptr;
  }
  Folder folder{dir, watch, st.st_dev, st.st_ino, NameCounts()};
  while (dirent* e = readdir(d)) folder.names.add(host_name_hash(e->d_name));
  closedir(d);
  s.folders.push_back(std::move(folder));
  s.notices_due = true;  // what changed while the folder was read
  apply_notices(s);
  Folder* built = folder_of_watch(s, watch);
  if (built) built->settling = false;
  return built;
}

// A folder whose way is watched still is the one its path leads to while its index stands:
// any change that could lead the path elsewhere has dropped the index. Others are looked at.
Folder* current_index(Indexes& s, const std::string& dir) {
  for (Folder& f : s.folders)
    if (f.way_watched && f.path == dir) return &f;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  for (size_t i = 0; i < s.folders.size(); ++i) {
    Folder& f = s.folders[i];
    if (f.path != dir) continue;
    if (f.device == st.st_dev && f.inode == st.st_ino) return &f;
    drop_folder(s, i);  // the path names another folder now
    break;
  }
  return build(s, dir);
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string join_name(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Walks the path as the kernel does, from the root, a link's target taking its place, and
// watches each folder before it looks at the name taken in it, so that no change on the way
// goes unnoticed from then on. `at` only ever holds folders reached without a link, so ".."
// is its parent by name. False for a way that does not lead to a folder.
bool watch_way(Indexes& s, Folder& f) {
  std::vector<std::string> pending = components(f.path);
  std::reverse(pending.begin(), pending.end());
  std::string at = "/";
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      at = at.substr(0, std::max<size_t>(at.find_last_of('/'), 1));
      continue;
    }
    int watch = add_watch(s, at);
    if (watch < 0) return false;
    f.way.push_back({watch, name});
    std::string next = join_name(at, name);
    struct stat st;
    if (lstat(next.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      ssize_t length = readlink(next.c_str(), target, sizeof target - 1);
      if (length <= 0 || ++links > kMostLinks) return false;
      std::vector<std::string> more = components(std::string(target, static_cast<size_t>(length)));
      pending.insert(pending.end(), more.rbegin(), more.rend());
      if (target[0] == '/') at.assign(1, '/');  // not = "/": g++ 12 warns of a restrict overlap
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    at = std::move(next);
  }
  f.way_watched = true;
  return true;
}

// The notices, opened on first use; false when the kernel gives none.
bool started(Indexes& s) {
  if (!s.started) {
    s.started = true;
    // Non-blocking for the ring too: the kernel completes a read of it in the task that
    // queued the notice only when the descriptor may not block; else nothing would ever come.
    s.notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool ringed = s.notices >= 0 && s.ring.start(s.notices);
    s.announced = s.notices >= 0 && !ringed && announce_notices(s.notices, s.notice_flags);
    s.counting = s.announced && count_notices(s.notices);
    // A child made by fork shares the notices, but their signals still go to the parent, and
    // the ring's memory is the parent's. Only system calls here, as fork asks of a child.
    static const bool once = (pthread_atfork(nullptr, nullptr, [] {
                                Indexes& child = indexes();
                                child.ring.abandon();
                                child.announced = false;
                                child.counting = false;
                                child.forked = true;
                              }),
                              true);
    (void)once;
  }
  return s.notices >= 0;
}

}  // namespace

Presence find_ignoring_case(const std::string& dir, const std::string& wanted) {
  Indexes& s = indexes();
  if (!started(s)) return Presence::kUnknown;
  apply_notices(s);
  Folder* f = current_index(s, dir);
  if (!f) return Presence::kUnknown;
  f->last_used = ++s.clock;
  return f->names.may_hold(folded_hash(wanted)) ? Presence::kPossible : Presence::kAbsent;
}

void forget_folder_indexes() {
  Indexes& s = indexes();
  if (s.notices >= 0) drop_all(s);
}

void set_name_notice(NameNotice notice) { indexes().tell = notice; }

bool watch_folder(const std::string& dir) {
  Indexes& s = indexes();
  if (!started(s)) return false;
  apply_notices(s);
  Folder* f = current_index(s, dir);
  if (!f) return false;
  if (f->way_watched) return true;
  if (watch_way(s, *f)) {
    // A change made while the way was being walked may have led it elsewhere already.
    s.notices_due = true;
    apply_notices(s);
    Folder* again = current_index(s, dir);
    return again && again->way_watched;
  }
  release_way(s, *f);
  return false;
}

void apply_pending_notices() {
  Indexes& s = indexes();
  if (s.notices >= 0) apply_notices(s);
}

NoticeBatch::NoticeBatch() {
  Indexes& s = indexes();
  if (s.batches++ == 0) s.notices_due = true;
}

NoticeBatch::~NoticeBatch() { --indexes().batches; }

void names_changed_here() { indexes().notices_due = true; }

unsigned long long notice_mark() { return notice_signals.load(std::memory_order_relaxed); }

// Only a name made in an indexed folder whose way is watched, and, with counted signals, only
// when a signal came back from the call that made it: a folder that the path no longer led to
// sent none. With the ring no count is needed: a change that led the path elsewhere before the
// name was made has its notice before the name's would be, and applied it drops the index
// with the record of the name.
bool made_here(const std::string& host_path, unsigned long long mark) {
  Indexes& s = indexes();
  bool noticed = s.ring.running() || (s.counting && !s.quiet && notice_mark() != mark);
  if (!noticed) return false;
  size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == host_path.size()) return false;
  std::string_view dir = std::string_view(host_path).substr(0, slash == 0 ? 1 : slash);
  for (Folder& f : s.folders) {
    if (!f.way_watched || f.path != dir) continue;
    std::string name = host_path.substr(slash + 1);
    f.names.add(host_name_hash(name.c_str()));
    s.own_made.push_back({f.watch, std::move(name)});
    return true;
  }
  return false;
}

// One call before and one after cost less than the signals that several changes in a row
// would send, each taken with a call of its own to return from it. The ring sends no signal:
// nothing to quiet.
OwnChanges::OwnChanges() {
  Indexes& s = indexes();
  quiet_ = s.announced && fcntl(s.notices, F_SETFL, s.notice_flags & ~O_ASYNC) == 0;
  s.quiet = quiet_;
}

OwnChanges::~OwnChanges() {
  if (!quiet_) return;
  Indexes& s = indexes();
  s.quiet = false;
  notice_signalled = 1;  // whatever came while quiet is read at the next question
  // Failing to signal again, every question reads the notices, as without signals.
  if (fcntl(s.notices, F_SETFL, s.notice_flags) != 0) s.announced = false;
}

}  // namespace dos
