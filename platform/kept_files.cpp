// The kept files: a few dozen at most, looked up by a walk over them.
#include "platform/kept_files.h"

#include <cstdint>
#include <vector>

#include "platform/dos_file.h"
#include "platform/folder_index.h"

namespace dos {
namespace {

constexpr size_t kMostKept = 32;  // buffers of 64 KiB each, well under 1024 descriptors

// An entry holds its file open until take hands the pointer back or close_at closes it. The host
// path is also held cut at its last slash, since notices come as a folder and a name.
struct Kept {
  std::string key;
  std::string dir;
  std::string name;
  DosFile* file;
  // Set once, when the file is kept. Taking a file removes its entry, so the lowest number marks
  // the file kept longest ago.
  uint64_t last_used;
  bool creation_notice_due;
};

struct Store {
  std::vector<Kept> files;
  std::vector<std::string> watched;  // folders whose notices are known to reach on_notice
  std::string failed;                // a kept file that could not be written out
  uint64_t clock = 0;
  bool listening = false;
};

Store& store() {
  static Store s;
  return s;
}

// Folds only a to z, so bytes from 0x80 up must match exactly. "Ab.TXT" equals "aB.txt", but "AB"
// and "ABC" differ, as both strings must end together.
bool same_ignoring_case(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// Only the first failure is told: the run ends with it.
bool close_at(Store& s, size_t i) {
  // The entry leaves the list before its file is closed, so the list never holds a closed file;
  // the moved copy still has the key for the failure.
  Kept kept = std::move(s.files[i]);
  s.files.erase(s.files.begin() + static_cast<std::ptrdiff_t>(i));
  bool ok = DosFile::close_for_good(kept.file);
  if (!ok && s.failed.empty()) s.failed = kept.key;
  return ok;
}

// Host names in UTF-8 compare ignoring ASCII case exactly when their code page 932 forms do.
void on_notice(const std::string& dir, const char* host_name, bool created) {
  Store& s = store();
  // An empty name stands for the whole folder: its kept files are all closed, and the next
  // keep_file there has to watch it anew.
  bool folder_dropped = !*host_name;
  if (folder_dropped) std::erase(s.watched, dir);
  // Backwards, because close_at erases entry i: the entries still to be visited keep their places.
  for (size_t i = s.files.size(); i-- > 0;) {
    Kept& k = s.files[i];
    if (k.dir != dir) continue;
    // Excuses one creation notice of exactly this name. The flag is then cleared, so a second one
    // closes the file.
    if (!folder_dropped && created && k.creation_notice_due && k.name == host_name) {
      k.creation_notice_due = false;  // the file this program made itself
      continue;
    }
    if (folder_dropped || same_ignoring_case(k.name, host_name)) close_at(s, i);
  }
}

template <typename Same>
DosFile* take(Same same) {
  // Notices are applied before the search, as they may close the very file asked for. A match
  // leaves the list still open and belongs to the caller from then on.
  Store& s = store();
  if (s.files.empty()) return nullptr;
  apply_pending_notices();
  for (size_t i = 0; i < s.files.size(); ++i) {
    if (!same(s.files[i])) continue;
    DosFile* file = s.files[i].file;
    s.files.erase(s.files.begin() + static_cast<std::ptrdiff_t>(i));
    return file;
  }
  return nullptr;
}

bool watching(Store& s, const std::string& dir) {
  for (const std::string& w : s.watched)
    if (w == dir) return true;
  // The listener is set before the first folder is watched, so that no notice can come without
  // one. A folder is listed only once its watch succeeded, so a failed one is tried again next
  // time.
  if (!s.listening) {
    set_name_notice(on_notice);
    s.listening = true;
  }
  if (!watch_folder(dir)) return false;
  s.watched.push_back(dir);
  return true;
}

}  // namespace

DosFile* take_kept_file(const std::string& key) {
  return take([&key](const Kept& k) { return k.key == key; });
}

DosFile* take_kept_file_at(const std::string& host) {
  return take([&host](const Kept& k) { return k.file->host_path() == host; });
}

// On false the file was not taken in and is still the caller's to close. "/a/b.txt" is split into
// "/a" and "b.txt", and "/b.txt" into "/" and "b.txt".
bool keep_file(const std::string& key, DosFile* file, bool created) {
  Store& s = store();
  const std::string& host = file->host_path();
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return false;
  std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  if (!watching(s, dir)) return false;
  // With 32 files kept, the oldest is closed to make room. If that close fails, the new file is
  // kept all the same, and the failure waits for kept_write_failure.
  if (s.files.size() >= kMostKept) {
    size_t oldest = 0;
    for (size_t i = 1; i < s.files.size(); ++i)
      if (s.files[i].last_used < s.files[oldest].last_used) oldest = i;
    close_at(s, oldest);
  }
  s.files.push_back({key, dir, host.substr(slash + 1), file, ++s.clock, created});
  return true;
}

void forget_kept_file(const std::string& host) {
  Store& s = store();
  for (size_t i = s.files.size(); i-- > 0;)
    if (s.files[i].file->host_path() == host) close_at(s, i);
}

bool close_kept_files() {
  Store& s = store();
  // close_at stands left of the && below, so the remaining files are still closed after one has
  // failed.
  bool ok = true;
  while (!s.files.empty()) ok = close_at(s, s.files.size() - 1) && ok;
  return ok;
}

std::string kept_write_failure() {
  std::string failed;
  // The swap empties the stored key, so a failure is told once and a later one can be recorded.
  failed.swap(store().failed);
  return failed;
}

}  // namespace dos
