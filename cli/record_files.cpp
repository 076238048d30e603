// Checking the file a record names against the run's own files, then opening the file checked.
//
// A name is checked in the folder that holds it, which stays open, and opened there: a new
// file is made with O_EXCL, never one that appeared since; an existing one is opened without
// following a link and without waiting (a FIFO put there meanwhile), taken only while it is
// still the file checked, and emptied only once both records are open.
#include "cli/record_files.h"
#include "platform/cp932/cp932_text.h"
#include "platform/dos/short_names.h"
#include "platform/seam/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

namespace sys = platform::sys;

constexpr char kStandardOutput[] = "-";
constexpr char kRestPrefix[] = "temp$";
// Beside a log the run leaves its backup and its rest (dos::kBesideLogExts); an old log that
// changed while its rest took its place is saved as NAME.b01 and on.

constexpr char kNotRegular[] =
    "names something that is not a regular file (a folder, a FIFO, a device...): give a regular file, or - for "
    "standard output";
constexpr char kLinkToNothing[] = "names a symbolic link that leads to no file";
constexpr char kALog[] = "names a log of this run, which it would empty before the log is read";
constexpr char kReadByRun[] = "names a file this run reads (its script or settings)";
constexpr char kInOutputFolder[] =
    "names a file in the output folder, where the run writes its outputs: name a file elsewhere";
constexpr char kBesideLog[] =
    "names a file the run keeps beside a log (its backup NAME.bak, its rest NAME.rst or temp$...): name another file";

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

using cp932::to_lower;

// DOS names are the same in either case.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

std::string base_of(const std::string& name) { return name.substr(0, name.rfind('.')); }

bool is_beside_log_extension(const std::string& ext) {
  for (const char* beside : dos::kBesideLogExts)
    if (same_name(ext, beside)) return true;
  return ext.size() == 3 && to_lower(ext[0]) == 'b' && std::isdigit(static_cast<unsigned char>(ext[1])) &&
         std::isdigit(static_cast<unsigned char>(ext[2]));
}

bool left_beside_log(const std::string& name, const std::string& log) {
  if (same_name(name, log) || same_name(name.substr(0, std::strlen(kRestPrefix)), kRestPrefix)) return true;
  size_t dot = name.rfind('.');
  return dot != std::string::npos && same_name(name.substr(0, dot), base_of(log)) &&
         is_beside_log_extension(name.substr(dot + 1));
}

/// A name in a folder, the folder known by its identity.
struct Place {
  struct stat folder {};
  std::string name;
};

void split_path(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = path.substr(slash == std::string::npos ? 0 : slash + 1);
}

bool place_of(const std::string& path, Place& place) {
  std::string folder;
  split_path(path, folder, place.name);
  return sys::stat(folder.c_str(), &place.folder) == 0;
}

/// The run's own files, as the host knows them.
struct OwnFiles {
  std::vector<struct stat> logs;
  std::vector<Place> log_places;
  std::vector<struct stat> read;
  std::string out_dir;
  struct stat out_dir_id {};
  bool has_out_dir = false;
};

OwnFiles own_files(const RunFiles& run) {
  OwnFiles own;
  struct stat st;
  for (const std::string& log : run.logs) {
    if (sys::stat(log.c_str(), &st) == 0) own.logs.push_back(st);
    Place place;
    if (place_of(log, place)) own.log_places.push_back(place);
  }
  for (const std::string& file : run.read)
    if (sys::stat(file.c_str(), &st) == 0) own.read.push_back(st);
  own.out_dir = run.out_dir;
  own.has_out_dir = sys::stat(run.out_dir.c_str(), &own.out_dir_id) == 0;
  return own;
}

// A second name of a file of the output folder is that file too.
bool output_folder_holds(const OwnFiles& own, const struct stat& file) {
  if (!own.has_out_dir) return false;
  DIR* dir = opendir(own.out_dir.c_str());
  if (!dir) return false;
  bool found = false;
  struct stat st;
  while (const dirent* entry = readdir(dir))
    if (sys::fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, file)) found = true;
  closedir(dir);
  return found;
}

/// A record's file as checked: the folder it is opened in (held open), its name there, and
/// the file that name holds now, if any; `places` are the names checked, that one and, for a
/// symbolic link, the link's own.
struct Target {
  Target() = default;
  ~Target() {
    if (folder >= 0) sys::close(folder);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  std::string shown;
  std::string option;
  int folder = -1;
  Place place;
  std::vector<Place> places;
  bool exists = false;
  struct stat file {};
};

bool same_target(const Target& a, const Target& b) {
  if (a.exists || b.exists) return a.exists && b.exists && same_file(a.file, b.file);
  return same_file(a.place.folder, b.place.folder) && a.place.name == b.place.name;
}

const char* refusal_of_file(const Target& t, const OwnFiles& own) {
  if (!S_ISREG(t.file.st_mode)) return kNotRegular;
  for (const struct stat& log : own.logs)
    if (same_file(log, t.file)) return kALog;
  for (const struct stat& read : own.read)
    if (same_file(read, t.file)) return kReadByRun;
  return output_folder_holds(own, t.file) ? kInOutputFolder : nullptr;
}

const char* refusal_of_place(const Place& p, const OwnFiles& own) {
  if (own.has_out_dir && same_file(p.folder, own.out_dir_id)) return kInOutputFolder;
  for (const Place& log : own.log_places)
    if (same_file(p.folder, log.folder) && left_beside_log(p.name, log.name)) return kBesideLog;
  return nullptr;
}

std::string refused(const Target& t, const std::string& why) { return t.shown + ": " + t.option + " " + why; }

std::string cannot_write(const Target& t) {
  return t.shown + ": " + t.option + " cannot be written: " + std::strerror(errno);
}

// Where the name leads: a symbolic link is checked as a name too, and then followed.
std::string locate(const std::string& path, Target& t) {
  std::string target = path;
  struct stat st;
  if (sys::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    Place link;
    if (place_of(path, link)) t.places.push_back(link);
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return refused(t, kLinkToNothing);
    target = real;
    std::free(real);
  }
  std::string folder;
  split_path(target, folder, t.place.name);
  if (t.place.name.empty() || t.place.name == "." || t.place.name == "..") return refused(t, kNotRegular);
  t.folder = sys::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (t.folder < 0 || sys::fstat(t.folder, &t.place.folder) != 0) return cannot_write(t);
  t.places.push_back(t.place);
  t.exists = sys::fstatat(t.folder, t.place.name.c_str(), &t.file, AT_SYMLINK_NOFOLLOW) == 0;
  return t.exists || errno == ENOENT ? std::string() : cannot_write(t);
}

std::string check(const std::string& path, const char* option, const OwnFiles& own, const Target* other, Target& t) {
  t.shown = path;
  t.option = option;
  std::string error = locate(path, t);
  if (!error.empty()) return error;
  const char* why = t.exists ? refusal_of_file(t, own) : nullptr;
  for (const Place& place : t.places)
    if (!why) why = refusal_of_place(place, own);
  if (why) return refused(t, why);
  if (other && same_target(t, *other)) return refused(t, "names the file that " + other->option + " writes");
  return {};
}

bool names_a_file(const std::string& path) { return !path.empty() && path != kStandardOutput; }

// The file checked, not emptied yet: a new one made, never one that appeared since; an
// existing one only while it is still the file checked, whatever was put in its place.
std::string open_checked(const Target& t, RecordFile& record) {
  int flags = t.exists ? O_WRONLY | O_NOFOLLOW | O_NONBLOCK : O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = sys::openat(t.folder, t.place.name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return cannot_write(t);
  struct stat now;
  int status = fcntl(fd, F_GETFL);
  bool still = sys::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && (!t.exists || same_file(now, t.file));
  if (!still || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    sys::close(fd);
    return still ? cannot_write(t) : t.shown + ": changed while " + t.option + " checked it; nothing was written";
  }
  FILE* file = fdopen(fd, "w");
  if (!file) {
    sys::close(fd);
    return cannot_write(t);
  }
  record = RecordFile(file, false);
  return {};
}

std::string open_record(const std::string& path, const Target& t, RecordFile& record) {
  if (path == kStandardOutput) record = RecordFile(stdout, true);
  return names_a_file(path) ? open_checked(t, record) : std::string();
}

// A record given up before the run: a file made for it goes again.
void give_up(const Target& t, RecordFile& record) {
  if (!record) return;
  record.close();
  if (t.folder >= 0 && !t.exists) sys::unlinkat(t.folder, t.place.name.c_str(), 0);
}

std::string empty_existing(const Target& t, RecordFile& record) {
  if (!t.exists || sys::ftruncate(fileno(record.get()), 0) == 0) return {};
  return cannot_write(t);
}

}  // namespace

RecordFile::RecordFile(RecordFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), standard_output_(other.standard_output_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    standard_output_ = other.standard_output_;
  }
  return *this;
}

bool RecordFile::close() {
  if (!file_) return true;
  FILE* file = std::exchange(file_, nullptr);
  bool ok = !std::ferror(file);
  return (standard_output_ ? std::fflush(file) : std::fclose(file)) == 0 && ok;
}

std::string open_record_files(const std::string& trace_path, const std::string& report_path, const RunFiles& run,
                              RecordFile& trace, RecordFile& report) {
  OwnFiles own = own_files(run);
  Target t, r;
  std::string error;
  if (names_a_file(trace_path)) error = check(trace_path, "--trace", own, nullptr, t);
  if (error.empty() && names_a_file(report_path))
    error = check(report_path, "--report", own, names_a_file(trace_path) ? &t : nullptr, r);
  if (error.empty()) error = open_record(trace_path, t, trace);
  if (error.empty()) error = open_record(report_path, r, report);
  if (error.empty()) error = empty_existing(t, trace);
  if (error.empty()) error = empty_existing(r, report);
  if (error.empty()) return {};
  give_up(t, trace);
  give_up(r, report);
  return error;
}
