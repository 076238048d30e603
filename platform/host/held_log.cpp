// The log's lock, its state at the end of reading, and the swap of its rest into its place.
//
// The swap is one rename that exchanges the two names where the file system has it, so that
// the log's name never names nothing, and a file that another program put under the name
// since the check is found under the rest's name afterwards and given its name back. The
// lock's descriptor keeps the old log open to the end: what reached it after the check can
// still be read from it, even once its name is gone.
#include "platform/host/held_log.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/seam/system_calls.h"

namespace dos {
namespace {

namespace sys = platform::sys;

constexpr size_t kCopyBlock = 1 << 16;
constexpr char kAsideSuffix[] = ".old";  // the old log beside the rest, where names cannot be exchanged
constexpr int kMostPutBacks = 16;   // a program that never stops writing is not waited for
constexpr int kMostSaveNames = 100;  // NAME.bak, then NAME.b01 to NAME.b99

struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) sys::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

bool same_file(const FileState& a, const FileState& b) { return a.same_inode(b); }

FileState named_state(const std::string& host_path) { return host::state_of(host_path, host::Links::kFollowed); }

ssize_t read_at(int fd, char* buffer, size_t size, long long at) {
  ssize_t n;
  do {
    n = sys::pread(fd, buffer, size, static_cast<off_t>(at));
  } while (n < 0 && errno == EINTR);
  return n;
}

// A byte that cannot be read counts as text: the log is then not taken for read whole.
bool only_end_marks(int fd, long long from, long long to) {
  std::string block(kCopyBlock, '\0');
  while (from < to) {
    size_t want = static_cast<size_t>(std::min<long long>(to - from, kCopyBlock));
    ssize_t n = read_at(fd, block.data(), want, from);
    if (n <= 0) return false;
    if (std::any_of(block.begin(), block.begin() + n, [](char c) { return c != host::kEndOfFile; })) return false;
    from += n;
  }
  return true;
}

// Appends the bytes from..to of `in` to `out`; the number copied.
long long copy_range(int in, long long from, long long to, int out) {
  std::string block(kCopyBlock, '\0');
  long long copied = 0;
  while (from + copied < to) {
    size_t want = static_cast<size_t>(std::min<long long>(to - from - copied, kCopyBlock));
    ssize_t n = read_at(in, block.data(), want, from + copied);
    if (n <= 0 || !host::write_all(out, block.data(), static_cast<size_t>(n))) break;
    copied += n;
  }
  return copied;
}

void set_mtime(int fd, long long mtime_ns) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(mtime_ns / 1000000000LL);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(mtime_ns % 1000000000LL);
  (void)futimens(fd, times);
}

bool no_exchange_here(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// NAME.bak, then NAME.b01 and on: the n-th name to save an old log under.
std::string save_name(const std::string& first, int n) {
  if (n == 0 || first.size() < 2) return first;
  char digits[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
  return first.substr(0, first.size() - 2) + digits;
}

}  // namespace

bool rename_no_replace(const std::string& from, const std::string& to) {
  if (sys::renameat2(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (!no_exchange_here(errno)) return false;
  if (host::state_of(to).exists) {
    errno = EEXIST;
    return false;
  }
  return sys::rename(from.c_str(), to.c_str()) == 0;
}

HeldLog::Hold HeldLog::hold(const DosFile& log, bool shared, bool wait) {
  release();
  switch (lock_.lock_file(log, shared, wait)) {
    case LockResult::kBusy:
      return Hold::kBusy;
    case LockResult::kInterrupted:
      return Hold::kInterrupted;
    case LockResult::kFailed:
      return Hold::kFailed;
    case LockResult::kLocked:
      break;
  }
  host_ = log.host_path();
  if (same_file(host::state_of(lock_.descriptor()), named_state(host_))) return Hold::kHeld;
  release();
  return Hold::kMoved;
}

void HeldLog::release() { lock_.release(); }

ReadEnd HeldLog::end_reading(const DosFile& log) {
  int fd = lock_.held() ? lock_.descriptor() : log.descriptor();
  at_end_ = host::state_of(fd);
  if (!at_end_.exists) return ReadEnd::kGrown;
  if (log.end_mark_at() >= 0)
    return only_end_marks(fd, log.end_mark_at(), at_end_.size) ? ReadEnd::kWhole : ReadEnd::kTextAfterMark;
  return at_end_.size == log.bytes_taken() ? ReadEnd::kWhole : ReadEnd::kGrown;
}

bool HeldLog::still_same() const {
  FileState named = named_state(host_);
  return same_file(named, at_end_) && named.size == at_end_.size &&
         named.mtime_ns == at_end_.mtime_ns;
}

bool HeldLog::give_owner(int fd) const {
  FileState log = host::state_of(lock_.descriptor()), file = host::state_of(fd);
  if (!log.exists || !file.exists) return false;
  if ((file.owner != log.owner || file.group != log.group) && fchown(fd, log.owner, log.group) != 0) return false;
  return file.mode == log.mode || fchmod(fd, log.mode) == 0;  // some file systems have no modes to set
}

Replacement HeldLog::replace(const std::string& rest, const std::string& backup, const std::string& save_as) {
  Replacement r;
  if (!still_same()) {
    r.outcome = Replacement::kChanged;
    return r;
  }
  Descriptor out(sys::open(rest.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (out.fd < 0) return r;
  if (!give_owner(out.fd)) {
    r.outcome = Replacement::kOwnerNotCarried;
    return r;
  }
  r.outcome = swap_in(rest, backup);
  if (r.outcome != Replacement::kReplaced) return r;
  FileState old = host::state_of(lock_.descriptor());
  if (!old.exists) return r;
  if (old.size > at_end_.size) {
    r.put_back = put_back(out.fd);
  } else if (backup.empty() && (old.size != at_end_.size || old.mtime_ns != at_end_.mtime_ns)) {
    r.saved_at = save_old(save_as);
    r.outcome = Replacement::kOldSaved;
  }
  return r;
}

// With a backup, the backup is made first as a second name of the log, so that the log keeps
// its own name until the rest takes it. Where there are no hard links the log is renamed, and
// its name names nothing for a moment.
Replacement::Outcome HeldLog::swap_in(const std::string& rest, const std::string& backup) {
  if (backup.empty()) return exchange_in(rest);
  if (sys::link(host_.c_str(), backup.c_str()) == 0) {
    Replacement::Outcome outcome = exchange_in(rest);
    if (outcome == Replacement::kFailed) (void)sys::unlink(backup.c_str());
    return outcome;
  }
  if (errno == EEXIST || !rename_no_replace(host_, backup)) return Replacement::kFailed;
  if (rename_no_replace(rest, host_)) return Replacement::kReplaced;
  int error = errno;
  (void)rename_no_replace(backup, host_);
  errno = error;
  return Replacement::kFailed;
}

Replacement::Outcome HeldLog::exchange_in(const std::string& rest) {
  if (sys::renameat2(rest.c_str(), host_.c_str(), RENAME_EXCHANGE) != 0) {
    if (!no_exchange_here(errno)) return Replacement::kFailed;
    return move_in(rest);
  }
  if (same_file(named_state(rest), at_end_)) {
    (void)sys::unlink(rest.c_str());  // the old log: a backup, or nothing that was not read
    return Replacement::kReplaced;
  }
  (void)sys::renameat2(rest.c_str(), host_.c_str(), RENAME_EXCHANGE);
  return Replacement::kChanged;
}

// Where names cannot be exchanged, the log is moved aside first, beside the rest, and looked at
// there: a file that another program put under the log's name since the check is then the one
// moved, and gets its name back, as the exchange gives it back.
Replacement::Outcome HeldLog::move_in(const std::string& rest) {
  std::string aside = rest + kAsideSuffix;
  if (!rename_no_replace(host_, aside)) return Replacement::kFailed;
  if (!same_file(named_state(aside), at_end_)) {
    (void)rename_no_replace(aside, host_);
    return Replacement::kChanged;
  }
  if (!rename_no_replace(rest, host_)) {
    int error = errno;
    (void)rename_no_replace(aside, host_);
    errno = error;
    return Replacement::kFailed;
  }
  (void)sys::unlink(aside.c_str());  // the old log: a backup, or nothing that was not read
  return Replacement::kReplaced;
}

// The rest keeps the log's date and time, which the appending would change.
long long HeldLog::put_back(int rest_fd) {
  FileState rest = host::state_of(rest_fd);
  if (!rest.exists) return 0;
  long long total = 0;
  FileState old;
  for (int i = 0; i < kMostPutBacks && (old = host::state_of(lock_.descriptor())).exists && old.size > at_end_.size;
       ++i) {
    long long copied = copy_range(lock_.descriptor(), at_end_.size, old.size, rest_fd);
    if (copied <= 0) break;
    at_end_.size += copied;
    total += copied;
  }
  if (total > 0) {
    set_mtime(rest_fd, rest.mtime_ns);
    (void)sys::fsync(rest_fd);
  }
  return total;
}

// A copy of the old log as it is now, made from the descriptor that still holds it; empty when
// none could be made.
std::string HeldLog::save_old(const std::string& save_as) const {
  FileState old = host::state_of(lock_.descriptor());
  if (!old.exists) return {};
  for (int n = 0; n < kMostSaveNames; ++n) {
    std::string name = save_name(save_as, n);
    Descriptor out(sys::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    if (copy_range(lock_.descriptor(), 0, old.size, out.fd) != old.size) {
      (void)sys::unlink(name.c_str());
      return {};
    }
    (void)give_owner(out.fd);
    set_mtime(out.fd, old.mtime_ns);
    (void)sys::fsync(out.fd);
    return name;
  }
  return {};
}

}  // namespace dos
