/*
 * Gives one test its own folder tree on disk and collects message boxes in memory while the object
 * lives. The constructor builds the tree, points the DOS layer at it and installs the recorder;
 * the destructor undoes the recorder and deletes the tree. Free functions do the file work.
 */
#include "tests/testing/temp_prefix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_names.h"
#include "support/fatal_error.h"

namespace testing_support {

TempPrefix::TempPrefix() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "snipex-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer.
  char* made = mkdtemp(tmpl.data());
  if (!made) std::abort();
  root_ = made;
  make_dir(root_ + "/drive_c/windows");
  make_dir(root_ + "/dosdevices");
  dos::use_prefix(root_);
  previous_seam_ = platform::set_message_box_seam(&boxes_);
}

TempPrefix::~TempPrefix() {
  // Comes first because the installed seam points at boxes_, which dies with this object.
  platform::set_message_box_seam(previous_seam_);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempPrefix::host(const std::string& c_path) const {
  std::string out = drive_c();
  for (char c : c_path) out += c == '\\' ? '/' : c;
  // "LOGS\\A.LOG" gains a slash after drive_c; "\\LOGS" already has one, and an empty path yields
  // drive_c itself.
  if (!c_path.empty() && c_path[0] != '\\') out.insert(drive_c().size(), "/");
  return out;
}

void TempPrefix::write(const std::string& host_path, const std::string& bytes) const {
  write_host_file(host_path, bytes);
}

std::string TempPrefix::read(const std::string& host_path) const { return read_host_file(host_path); }

bool TempPrefix::exists(const std::string& host_path) const {
  struct stat st;
  // lstat doesn't follow links, so a dangling symbolic link still counts as existing.
  return lstat(host_path.c_str(), &st) == 0;
}

void TempPrefix::make_dir(const std::string& host_path) const {
  std::filesystem::create_directories(host_path);
}

void set_host_mtime(const std::string& path, int year, int month, int day, int hour, int min, int sec) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  // Lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_host_file(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace testing_support
