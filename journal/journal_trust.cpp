// The checks of a journal's file, of the folder it belongs to and of every path it names.
#include "journal/journal_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/cp932/cp932_text.h"
#include "platform/dos/short_names.h"
#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

namespace journal {
namespace {

namespace sys = platform::sys;

constexpr char kRestPrefix[] = "temp$";  // the rest of a log, made beside it

DistrustNotice distrust_notice = nullptr;

// Device and inode together name a folder, so two spellings of one folder compare equal; an inode
// number alone is unique only within its device.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

// Follows symbolic links, so a folder reached through a link has its target's identity. On false,
// `id` keeps what it held.
bool identity_of(const std::string& host, Identity& id) {
  struct stat st;
  if (sys::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

std::string name_part(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lower(std::string text) {
  for (char& c : text) c = cp932::to_lower(c);
  return text;
}

// A name without a dot is kept whole, since npos as a length means "to the end". Only the last
// extension goes: "DAY.OLD.BAK" gives "day.old", which does not match a log "DAY.LOG" with stem
// "day".
std::string stem(const std::string& name) { return lower(name.substr(0, name.find_last_of('.'))); }

// An absolute path of plain names: no empty, "." or ".." component that could lead elsewhere.
bool plain_absolute(const std::string& path) {
  if (path.size() < 2 || path[0] != '/') return false;
  // The bound includes path.size() so that a trailing slash yields one last empty part: "/a/"
  // reaches at = 3, takes "" there and is refused, while "/a" ends the loop with at = 3 past its
  // size of 2.
  for (size_t at = 1; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

// The folders a run into the output folder changes files in, with the logs each one held.
class Scope {
 public:
  Scope(const Identity& out, const JournalFile& journal) : out_(out) {
    for (const LogIdentity& log : journal.logs) {
      Identity folder;
      if (plain_absolute(log.path) && identity_of(folder_of(log.path), folder))
        log_folders_.push_back({folder, stem(name_part(log.path))});
      // Kept even when the log's folder can't be found. A log path that isn't plain gains nothing
      // by being here, as holds() refuses it before the logs are looked up.
      logs_.insert(log.path);
    }
  }

  bool is_log(const std::string& path) const { return logs_.count(path) != 0; }

  bool holds(const std::string& path) const {
    if (!plain_absolute(path)) return false;
    const Identity* folder = identity_of_folder(folder_of(path));
    if (!folder) return true;  // gone: nothing there to change
    return holds_in(*folder, path);
  }

 private:
  // A journal of many thousand outputs names a few folders: each is looked at once.
  const Identity* identity_of_folder(const std::string& folder) const {
    // A failed lookup is remembered too, so one Scope gives the same answer for a folder
    // throughout. The pointer returned stays valid as the map grows, because unordered_map doesn't
    // move its elements.
    auto [known, added] = folders_.try_emplace(folder);
    if (added) known->second.found = identity_of(folder, known->second.id);
    return known->second.found ? &known->second.id : nullptr;
  }

  // Beside a log a run makes its rest (temp$*) and the log's backup or set-aside rest
  // (NAME.bak, NAME.rst), and changes the log itself; any other file there is no run's.
  bool holds_in(const Identity& folder, const std::string& path) const {
    // Folders are compared by identity, so any plain name in the output folder passes however the
    // folder is spelled; a log is matched by its exact text.
    if (folder == out_) return true;
    if (is_log(path)) return true;
    std::string name = lower(name_part(path));
    for (const auto& [id, log_stem] : log_folders_)
      if (id == folder && ((stem(name) == log_stem && made_from_log_name(name)) || name.rfind(kRestPrefix, 0) == 0))
        return true;
    return false;
  }

  // Expects a name already in lower case, as holds_in passes it.
  static bool made_from_log_name(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (const char* beside : dos::kBesideLogExts)
      if (ext == beside) return true;
    return false;
  }

  struct KnownFolder {
    bool found = false;
    Identity id;
  };

  Identity out_;
  std::vector<std::pair<Identity, std::string>> log_folders_;
  std::set<std::string> logs_;
  mutable std::unordered_map<std::string, KnownFolder> folders_;
};

// The folders are compared as text, not by identity: `name` must spell its folder exactly as
// `path` does.
bool beside(const std::string& name, const std::string& path) {
  return plain_absolute(name) && folder_of(name) == folder_of(path);
}

Verdict outside(const std::string& path) { return {Trust::kOutside, path}; }

// The entry's own path is checked first, since the link and the moved name are judged by lying
// beside it. A link needs only the reserved prefix there, but a moved name is an ordinary one and
// must be in scope itself.
Verdict entry_scope(const Scope& scope, const JournalEntry& e) {
  if (!scope.holds(e.path)) return outside(e.path);
  // A log was there before its run read it: no run made it, and no undo may delete it as new.
  if (e.kind == JournalEntry::kNew && scope.is_log(e.path)) return outside(e.path);
  if (!e.link.empty() && (!beside(e.link, e.path) || name_part(e.link).rfind(kLinkPrefix, 0) != 0))
    return outside(e.link);
  if (!e.moved.empty() && (!beside(e.moved, e.path) || !scope.holds(e.moved))) return outside(e.moved);
  return {};
}

// Only its owner may write a journal; its group too where the folder is the owner's alone.
bool open_to_others(const struct stat& st, const std::string& path) {
  // A file of mode 0664 passes in a folder of mode 0755 but not in one of 0775; mode 0666 is
  // refused in either. A folder that can't be looked at counts as open to others.
  if (st.st_mode & S_IWOTH) return true;
  if (!(st.st_mode & S_IWGRP)) return false;
  struct stat folder;
  return sys::stat(folder_of(path).c_str(), &folder) != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Looks at the open descriptor rather than the path, so the file judged is the one read later,
// even if the name is given to another file meanwhile.
Verdict kind_of(int fd, const std::string& path) {
  struct stat st;
  if (sys::fstat(fd, &st) != 0) return {Trust::kUnreadable, {}, errno};
  if (!S_ISREG(st.st_mode)) return {Trust::kNotRegular};
  if (st.st_uid != geteuid()) return {Trust::kNotOwn};
  if (open_to_others(st, path)) return {Trust::kOpenToOthers};
  if (st.st_size > kMostJournalBytes) return {Trust::kTooLarge};
  return {};
}

// At most kMostJournalBytes, whatever the file does while it is read.
bool read_text(int fd, std::string& text) {
  char block[1 << 16];
  for (;;) {
    ssize_t n = sys::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(block, static_cast<size_t>(n));
    // The size kind_of saw may be outdated, as a run can still be appending. EFBIG lets
    // load_journal tell this case from a failed read.
    if (static_cast<long long>(text.size()) > kMostJournalBytes) return errno = EFBIG, false;
  }
}

}  // namespace

int open_journal(const std::string& path, Verdict& verdict) {
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOFOLLOW makes a link in the
  // last component fail with ELOOP, reported below as not regular. The caller owns the descriptor
  // returned and must close it.
  int fd = sys::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    verdict = errno == ELOOP ? Verdict{Trust::kNotRegular} : Verdict{Trust::kUnreadable, {}, errno};
    return -1;
  }
  verdict = kind_of(fd, path);
  if (verdict.trusted()) return fd;
  sys::close(fd);
  return -1;
}

Verdict load_journal(const std::string& path, JournalFile& journal) {
  Verdict verdict;
  int fd = open_journal(path, verdict);
  if (fd < 0) return verdict;
  std::string text;
  bool read = read_text(fd, text);
  // Saved before the close, which may change errno.
  int error = errno;
  sys::close(fd);
  if (!read) return error == EFBIG ? Verdict{Trust::kTooLarge} : Verdict{Trust::kUnreadable, {}, error};
  // Told apart from text that doesn't parse, because prune deletes a journal that never began but
  // leaves an unparsable one in place.
  if (text.find('\n') == std::string::npos) return {Trust::kNeverBegun};
  journal.path = path;
  if (!parse_journal(text, journal)) return {Trust::kNotJournal};
  return {};
}

Verdict check_scope(const JournalFile& journal, const std::string& folder) {
  Identity here;
  if (!identity_of(folder, here)) return {Trust::kUnreadable, {}, errno};
  // Compared by identity, not by path: a folder renamed on its file system still matches its
  // journal, while a copy has an inode of its own. A journal that recorded no folder skips this
  // test.
  if (journal.folder.known && !(Identity{journal.folder.device, journal.folder.inode} == here))
    return {Trust::kOtherFolder, journal.folder.path};
  // One Scope serves all entries, so that its remembered folders spare a stat per entry.
  Scope scope(here, journal);
  for (const JournalEntry& e : journal.files)
    if (Verdict v = entry_scope(scope, e); !v.trusted()) return v;
  return {};
}

Verdict trusted_journal(const std::string& path, const std::string& folder, JournalFile& journal) {
  Verdict verdict = load_journal(path, journal);
  return verdict.trusted() ? check_scope(journal, folder) : verdict;
}

bool holding_name_holds(const JournalEntry& e) {
  const std::string& name = e.link.empty() ? e.moved : e.link;
  if (name.empty()) return false;
  FileState now = state_of(name);
  // With 1000 bytes recorded, 1200 pass whatever the time, 1000 pass only with the recorded mtime,
  // and 999 fail.
  return now.regular && now.same_inode(e.before) && now.size >= e.before.size &&
         (now.size > e.before.size || now.mtime_ns == e.before.mtime_ns);
}

void remove_journal(const JournalFile& journal) {
  // Only links are removed: a moved name holds the file's own data, not a second name for it. The
  // journal goes last, so that if this is cut short it still names the links that remain.
  for (const JournalEntry& e : journal.files)
    if (!e.link.empty() && holding_name_holds(e)) sys::unlink(e.link.c_str());
  sys::unlink(journal.path.c_str());
}

std::string verdict_text(const Verdict& v) {
  switch (v.trust) {
    case Trust::kTrusted:
      return "a journal of this folder";
    case Trust::kNotRegular:
      return "not a regular file";
    case Trust::kNotOwn:
      return "another user's file";
    case Trust::kOpenToOthers:
      return "others may write to it";
    case Trust::kTooLarge:
      return "too large for a journal";
    case Trust::kUnreadable:
      return std::string("cannot be read: ") + std::strerror(v.error);
    case Trust::kNotJournal:
      return "not a journal this program can read";
    case Trust::kNeverBegun:
      return "a journal whose first line was never written";
    case Trust::kOtherFolder:
      return "the journal of another output folder, " + v.detail + " (a copy)";
    case Trust::kOutside:
      return "names " + v.detail + ", which no run into this folder changes";
  }
  // Reached only by a value outside the enum; without a default case, the compiler can warn of a
  // reason left out above.
  return {};
}

void set_distrust_notice(DistrustNotice notice) { distrust_notice = notice; }

void tell_distrust(const std::string& path, const Verdict& verdict) {
  static std::set<std::string> told;
  // The notice is tested first, so a path met while none is set isn't marked as told and can still
  // be reported later. Only the path counts: a second reason for the same path is not told.
  if (!distrust_notice || !told.insert(path).second) return;
  distrust_notice(path, verdict_text(verdict));
}

}  // namespace journal
