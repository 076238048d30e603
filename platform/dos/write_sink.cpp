// The files of a run that changes none, held as memory files (memfd) named by host path.
#include "platform/dos/write_sink.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_names.h"

namespace dos {
namespace {

constexpr char kMemoryName[] = "snipex-dry-run";
using host::kEndOfFile;
constexpr size_t kCopyBlock = 1 << 16;

// Set by the constructor and cleared by the destructor; write_sink() hands it out without giving
// up ownership.
WriteSink* installed = nullptr;

// Folds ASCII letters only. Bytes from 0x80 up must match exactly, which keeps UTF-8 sequences
// whole.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The final slash is kept: "/a/b.log" gives "/a/". Without a slash, npos + 1 wraps to 0 and the
// result is empty.
std::string folder_of(const std::string& host) { return host.substr(0, host.find_last_of('/') + 1); }

// A descriptor of its own (offset and flags) on the memory file, as a fresh open would give.
int reopen(int memory, int flags) {
  // Opening the /proc link makes a new open file description, whereas a duplicated descriptor
  // would share its offset with the original.
  int fd = ::open(("/proc/self/fd/" + std::to_string(memory)).c_str(), flags | O_CLOEXEC);
  if (fd >= 0) return fd;
  fd = fcntl(memory, F_DUPFD_CLOEXEC, 0);  // without /proc: one file at a time shares it
  if (fd >= 0) lseek(fd, 0, SEEK_SET);
  return fd;
}

// Copies exactly count bytes or fails; a source that ends early is a failure. pread leaves the
// source's offset alone, and a count of 0 succeeds without touching the source, so a descriptor of
// -1 is fine then.
bool copy_bytes(int from, off_t offset, long long count, int to) {
  char block[kCopyBlock];
  while (count > 0) {
    size_t want = count < static_cast<long long>(sizeof block) ? static_cast<size_t>(count) : sizeof block;
    ssize_t n = pread(from, block, want, offset);
    if (n <= 0) return false;
    if (::write(to, block, static_cast<size_t>(n)) != n) return false;
    offset += n;
    count -= n;
  }
  return true;
}

long long memory_size(int memory) {
  struct stat st;
  return memory >= 0 && fstat(memory, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// The disk's own refusals, so that a run that would fail fails here too.
bool may_write(const std::string& host, bool exists) {
  // An existing file must itself be writable; a new one needs a folder that can be written and
  // searched. access leaves the reason in errno for the caller.
  return access(exists ? host.c_str() : folder_of(host).c_str(), exists ? W_OK : W_OK | X_OK) == 0;
}

}  // namespace

WriteSink::WriteSink() { installed = this; }

WriteSink::~WriteSink() {
  for (auto& [key, entry] : entries_) drop(entry);
  installed = nullptr;
}

WriteSink* write_sink() { return installed; }

// A name made in memory is found in either case, as the disk finds its own names.
std::string WriteSink::key_of(const char* dos_path) {
  std::string host = to_host(dos_path);
  // An exact match comes first, even an entry for a deleted file, so that such a file keeps its
  // key. Only then are the names made in memory searched without regard to case.
  if (entries_.count(host) || exists_on_host(dos_path)) return host;
  std::string folder = folder_of(host);
  for (const auto& [key, entry] : entries_)
    if (entry.present && folder_of(key) == folder && same_ignoring_case(key, host)) return key;
  return host;
}

// nullptr means that the disk still decides; an entry with present false means that the file is
// gone for this run, whatever the disk holds.
WriteSink::Entry* WriteSink::entry_of(const std::string& key) {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

// The entry that stands for the file from now on, made from the disk the first time.
WriteSink::Entry& WriteSink::take_over(const std::string& key, bool& existed) {
  if (Entry* entry = entry_of(key)) {
    existed = entry->present;
    return *entry;
  }
  Entry entry;
  struct stat st;
  existed = stat(key.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (existed) {
    entry.present = true;
    entry.base = key;
    entry.base_size = st.st_size;
  }
  // The reference stays valid while other entries are added, as std::map does not move its
  // elements.
  return entries_[key] = entry;
}

int WriteSink::memory_of(Entry& entry) {
  if (entry.memory < 0) entry.memory = memfd_create(kMemoryName, MFD_CLOEXEC);
  return entry.memory;
}

// Turns an entry into one memory file with all its bytes: 100 from the base and 20 added become
// 120, and the base is dropped. On failure the entry stays as it was.
bool WriteSink::read_whole(Entry& entry) {
  if (entry.base.empty()) return memory_of(entry) >= 0;
  int whole = memfd_create(kMemoryName, MFD_CLOEXEC);
  int base = ::open(entry.base.c_str(), O_RDONLY | O_CLOEXEC);
  // The base has to be copied before the added bytes, since both are written one after the other
  // into the new file.
  bool ok = whole >= 0 && base >= 0 && copy_bytes(base, 0, entry.base_size, whole) &&
            copy_bytes(entry.memory, 0, memory_size(entry.memory), whole);
  if (base >= 0) ::close(base);
  if (!ok) {
    if (whole >= 0) ::close(whole);
    return false;
  }
  if (entry.memory >= 0) ::close(entry.memory);
  entry.memory = whole;
  entry.base.clear();
  entry.base_size = 0;
  return true;
}

// Leaves the entry in the state that marks a deleted file; a caller that goes on to write must set
// present again.
void WriteSink::drop(Entry& entry) {
  if (entry.memory >= 0) ::close(entry.memory);
  entry = Entry();
}

// True means that the sink has dealt with the open, even when it failed: file is then nullptr and
// errno tells why.
bool WriteSink::open(const char* dos_path, const char* mode, bool* existed, DosFile*& file) {
  file = nullptr;
  std::string key = key_of(dos_path);
  Entry* held = entry_of(key);
  if (mode[0] == 'r') {
    if (!held) return false;
    if (!held->present) return errno = ENOENT, true;
    if (existed) *existed = true;
    // Reading needs one descriptor over the whole text, so the base and the added bytes are joined
    // first.
    int fd = read_whole(*held) ? reopen(held->memory, O_RDONLY) : -1;
    if (fd >= 0) file = new DosFile(fd, key, false);
    return true;
  }
  if (mode[0] != 'w' && mode[0] != 'a') return errno = EINVAL, true;
  struct stat st;
  if (!held && stat(key.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return errno = EISDIR, true;
  // Asked only for a file not held yet; once an entry exists, the disk's permissions no longer
  // matter to it.
  if (!held && !may_write(key, exists_on_host(dos_path))) return true;
  bool was_there = false;
  Entry& entry = take_over(key, was_there);
  if (existed) *existed = was_there;
  // Opening with "w", or appending to a deleted file, starts from nothing: base and memory are
  // both let go, while the disk file stays untouched.
  if (mode[0] == 'w' || !entry.present) drop(entry);
  entry.present = true;
  // A file ended with 0x1A loses the mark when it is opened for appending (see dos_file.cpp).
  char last = 0;
  // The base is looked at only while no memory file exists, because afterwards its last byte is no
  // longer the end of the text. With 101 bytes ending in the mark, base_size becomes 100 and the
  // disk keeps all 101.
  int base = entry.base.empty() || entry.memory >= 0 ? -1 : ::open(entry.base.c_str(), O_RDONLY | O_CLOEXEC);
  if (base >= 0 && entry.base_size > 0 && pread(base, &last, 1, entry.base_size - 1) == 1 && last == kEndOfFile)
    --entry.base_size;
  if (base >= 0) ::close(base);
  int memory = memory_of(entry);
  // O_APPEND puts each write after the bytes added by earlier opens. The entry keeps its own
  // descriptor, so they outlive the DosFile.
  int fd = memory < 0 ? -1 : reopen(memory, O_RDWR | O_APPEND);
  if (fd >= 0) file = new DosFile(fd, key, true);
  return true;
}

bool WriteSink::remove(const char* dos_path) {
  std::string key = key_of(dos_path);
  if (Entry* entry = entry_of(key)) {
    if (!entry->present) return errno = ENOENT, false;
    drop(*entry);
    return true;
  }
  struct stat st;
  // lstat looks at a symbolic link itself, as unlink would remove the link and not its target.
  if (lstat(key.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return errno = EISDIR, false;
  // The empty entry hides the disk file from later opens and tests; erasing it would bring the
  // file back.
  entries_[key] = Entry();
  return true;
}

bool WriteSink::rename(const char* old_path, const char* new_path) {
  std::string from = key_of(old_path);
  std::string to = key_of(new_path);
  // Names that differ only in case can give one key; the rename then changes nothing and succeeds
  // if the file exists.
  if (from == to) return exists(old_path) || (errno = ENOENT, false);
  if (exists(new_path)) return errno = EEXIST, false;  // DOS never renames over a file
  Entry moved;
  if (Entry* entry = entry_of(from)) {
    if (!entry->present) return errno = ENOENT, false;
    // The copy takes over the memory descriptor, so the old entry is reset without drop, which
    // would close it.
    moved = *entry;
    *entry = Entry();  // the memory file goes with the name
  } else {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return false;
    moved.present = true;
    // No bytes are copied: the new name's base is the file still lying under the old path on disk.
    moved.base = from;
    moved.base_size = st.st_size;
    entries_[from] = Entry();
  }
  if (Entry* old = entry_of(to)) drop(*old);
  entries_[to] = moved;
  return true;
}

// An entry answers before the disk does, so a file deleted in this run is missing even though the
// disk still has it.
bool WriteSink::exists(const char* dos_path) {
  std::string key = key_of(dos_path);
  if (Entry* entry = entry_of(key)) return entry->present;
  return exists_on_host(dos_path);
}

bool WriteSink::size_at(const std::string& key, long long& bytes) {
  if (Entry* entry = entry_of(key)) {
    // Adds the two parts without joining them, so asking for the size reads no file contents.
    bytes = entry->base_size + memory_size(entry->memory);
    return entry->present;
  }
  struct stat st;
  if (stat(key.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bytes = st.st_size;
  return true;
}

}  // namespace dos
