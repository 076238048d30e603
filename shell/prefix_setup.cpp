// Making a new prefix. It is built in a folder beside it and renamed into place, so that a
// start that is interrupted leaves no half-made prefix, which would then lack its settings.
#include "shell/prefix_setup.h"
#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr char kInstalledSamples[] = "../share/snipex/examples";  // from the program's folder
// This and the folders below are relative to the prefix's root, so build_prefix can join them to
// the temporary folder.
constexpr char kWindowsDir[] = "drive_c/windows";
constexpr char kSettingsFile[] = "snipex.ini";
constexpr char kProgramDir[] = "drive_c/SNIPEX";
constexpr char kLogDir[] = "drive_c/SNIPEX/LOGS";
constexpr char kOutDir[] = "drive_c/SNIPEX/OUT";
constexpr char kDosDevices[] = "dosdevices";
// The order matches `sources` in copy_samples, and entry 0 is the script that default_settings
// names. The 12 bytes hold a name such as SAMPLE.SCR, 10 characters and its terminator.
constexpr char kScripts[][12] = {"SAMPLE.SCR", "PCV.SCR"};  // as the settings name them
constexpr size_t kMaxSettingText = 79;

// In order of preference: find_program looks for one name in all the folders before it tries the
// next name.
constexpr const char* kEditors[] = {"gnome-text-editor", "gedit", "mousepad", "kate", "kwrite",
                                    "pluma", "xed", "featherpad", "leafpad"};
// Opens a log in whatever viewer the desktop has for text.
constexpr const char* kViewers[] = {"xdg-open"};
// Used for the editor when none of kEditors is found, and written as a bare name when even this is
// not in the search path.
constexpr char kLastResort[] = "xdg-open";

struct CaptureDate {
  const char* log;
  int year, month, day, hour, minute, second;
};
// The sample logs are named by the script from their dates, so they keep those of their captures.
constexpr CaptureDate kCaptureDates[] = {
    {"NIF0525.LOG", 1993, 5, 25, 21, 27, 0},
    {"NIF0526.LOG", 1993, 5, 26, 22, 52, 10},
    {"PCV0601.LOG", 1993, 6, 1, 22, 33, 44},
};

// Folders usually carry the execute bit too, so access alone would accept them.
bool is_program(const fs::path& path) { return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }

std::string dos_form(const fs::path& host) {
  std::string dos = "Z:" + host.string();
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

// A value of the settings file is one word of ASCII within the program's 79 bytes.
bool fits_setting(const std::string& text) {
  // The length counts the drive prefix as well, so a host path behind "Z:" may have at most 77
  // bytes.
  if (text.empty() || text.size() > kMaxSettingText) return false;
  for (unsigned char c : text)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

std::string program_folder() {
  char self[PATH_MAX];
  // readlink adds no terminator, so one byte of the buffer is kept back for the zero set below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = 0;
  return fs::path(self).parent_path().string();
}

bool holds_samples(const fs::path& dir) { return !dir.empty() && fs::is_regular_file(dir / "sample.scr"); }

// Gives a copied log its capture time, read as local time. A log that is not in the table keeps
// the time of its copying.
void set_capture_date(const fs::path& log) {
  for (const CaptureDate& d : kCaptureDates) {
    if (log.filename() != d.log) continue;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so May 1993 is stored as 93 and 4.
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    // Lets mktime work out whether summer time applied on that date in the local zone.
    tm.tm_isdst = -1;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, log.c_str(), times, 0);
  }
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the test flushes the buffer, so a write that fails only then, as on a full
  // disk, is noticed too. The exception ends up in make_missing_prefix, which removes the
  // half-made folder.
  out.close();
  if (!out) throw fs::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
}

void copy_samples(const fs::path& samples, const fs::path& root) {
  if (samples.empty()) return;
  const char* sources[] = {"sample.scr", "pcv.scr"};
  // A script that the samples lack is skipped. The target name is the upper-case one, so the file
  // agrees with the settings text.
  for (size_t i = 0; i < std::size(sources); ++i)
    if (fs::is_regular_file(samples / sources[i])) fs::copy_file(samples / sources[i], root / kProgramDir / kScripts[i]);
  if (!fs::is_directory(samples / "logs")) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(samples / "logs")) {
    // The comparison is exact: NIF0525.LOG is copied, a name ending in .log is not.
    if (!entry.is_regular_file() || entry.path().extension() != ".LOG") continue;
    fs::path copy = root / kLogDir / entry.path().filename();
    fs::copy_file(entry.path(), copy);
    // Must follow the copy, which gives the new file a fresh modification time.
    set_capture_date(copy);
  }
}

// Folders come first, since neither copying nor writing a file creates them. An error in any step
// leaves as an exception, for make_missing_prefix to clean up after.
void build_prefix(const fs::path& root, const fs::path& samples) {
  for (const char* dir : {kWindowsDir, kProgramDir, kLogDir, kOutDir, kDosDevices}) fs::create_directories(root / dir);
  copy_samples(samples, root);
  write_text(root / kWindowsDir / kSettingsFile, default_settings(default_editor(), default_browser()));
}

std::string first_found(const std::vector<std::string>& candidates) {
  const char* path = std::getenv("PATH");
  return find_program(candidates, path ? path : "/usr/bin:/bin");
}

}  // namespace

std::string find_samples() {
  std::string here = program_folder();
  // Samples beside the running program win over the folders fixed at build time, so an
  // installation that was moved still finds its own.
  if (!here.empty() && holds_samples(fs::path(here) / kInstalledSamples))
    return fs::weakly_canonical(fs::path(here) / kInstalledSamples).string();
  for (const char* dir : {SNIPEX_EXAMPLES_INSTALLED, SNIPEX_EXAMPLES_SOURCE})
    if (holds_samples(dir)) return dir;
  return {};
}

// The order of candidates outranks the order of folders: an earlier name in the last folder beats
// a later name in the first.
std::string find_program(const std::vector<std::string>& candidates, const std::string& search_path) {
  for (const std::string& name : candidates) {
    size_t begin = 0;
    // With "/a:/b", begin goes 0, 3, 6 and the loop stops at 6 > 5. An empty search path gives one
    // empty folder, which is skipped.
    while (begin <= search_path.size()) {
      size_t end = search_path.find(':', begin);
      if (end == std::string::npos) end = search_path.size();
      std::string dir = search_path.substr(begin, end - begin);
      begin = end + 1;
      if (dir.empty() || dir[0] != '/') continue;  // only absolute folders name the same place later
      fs::path program = fs::path(dir) / name;
      std::string dos = dos_form(program);
      // A program whose DOS path is too long or not plain ASCII is passed over, and the search
      // goes on.
      if (is_program(program) && fits_setting(dos)) return dos;
    }
  }
  return {};
}

std::string default_editor() {
  std::string found = first_found(std::vector<std::string>(std::begin(kEditors), std::end(kEditors)));
  if (found.empty()) found = first_found({kLastResort});
  return found.empty() ? kLastResort : found;
}

std::string default_browser() {
  std::string found = first_found(std::vector<std::string>(std::begin(kViewers), std::end(kViewers)));
  // Without a viewer the browser becomes whatever default_editor gives, so the result is never
  // empty.
  return found.empty() ? default_editor() : found;
}

std::string default_settings(const std::string& editor, const std::string& browser) {
  const std::string lines[] = {
      "[Snipex]",
      "LogDisp=0",
      "OutDir=C:\\SNIPEX\\OUT\\",
      std::string("Script=C:\\SNIPEX\\") + kScripts[0],
      "Editor=" + editor,
      "Browser=" + browser,
      // A tick ends after 30000 lines or 50 ms, whichever comes first, and the next follows a
      // millisecond later: the window answers within a twentieth of a second, and a log is
      // split at nearly the command line's pace.
      "Interval=1",
      "Unit=30000",
      "LogPath=c:\\snipex\\logs\\*.log",
      "Sort=0",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool make_missing_prefix(const std::string& prefix, const std::string& samples, std::string& error) {
  if (host::state_of(prefix).exists) return true;
  fs::path target = fs::absolute(prefix);
  std::string tmpl = target.string() + ".new-XXXXXX";
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (!mkdtemp(tmpl.data())) {
    error = "cannot make " + prefix + ": " + std::strerror(errno);
    return false;
  }
  try {
    build_prefix(tmpl, samples);
  } catch (const std::exception& e) {
    fs::remove_all(tmpl, ec);
    error = "cannot make " + prefix + ": " + e.what();
    return false;
  }
  if (platform::sys::rename(tmpl.c_str(), target.c_str()) != 0) {
    int failure = errno;
    fs::remove_all(tmpl, ec);
    // Another start made it meanwhile: that one is used.
    if (host::state_of(prefix).exists) return true;
    error = "cannot make " + prefix + ": " + std::strerror(failure);
    return false;
  }
  return true;
}
