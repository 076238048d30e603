// Settings for snipex-split. The disposition comes from -d or from a settings file named on
// the command line, never from the prefix's own file alone: that one is written by the desktop
// program's dialog, and a batch must not start deleting logs because a radio button changed.
#include "cli/split_settings.h"

#include <sys/stat.h>

#include <cstring>

#include "cli/dos_paths.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_names.h"
#include "support/text.h"
#include "platform/seam/host_files.h"

namespace {

constexpr const char kPrefixSettings[] = "\\snipex.ini";

bool copy_setting(char (&field)[kPathSize], const std::string& value) {
  if (value.size() >= kPathSize) return false;
  std::strcpy(field, value.c_str());
  return true;
}

// The folder part of a DOS path, without its last backslash.
std::string dos_folder_of(const char* path) {
  size_t end = 0;
  for (size_t i = 0; path[i]; ++i) {
    if (is_lead_byte(path[i]) && path[i + 1])
      ++i;
    else if (path[i] == '\\')
      end = i;
  }
  return std::string(path, end);
}

bool is_absolute_dos(const char* path) { return is_dos_form(path) && path[2] == '\\'; }

// A relative path of a settings file, taken in the file's folder; "\OUT" on its drive and
// "D:OUT" at the root of D:, where every drive's current folder still stands.
std::string beside(const char* value, const std::string& folder) {
  if (is_dos_form(value)) return dos::absolute(value);
  if (value[0] == '\\') return folder.substr(0, 2) + value;
  return dos::absolute((folder + "\\" + value).c_str());
}

// A relative Script or OutDir is resolved here once: the checks before the run and the run
// itself, which makes each log's folder the current one, then mean the same place.
std::string resolve_beside_settings(char (&field)[kPathSize], const char* key, const Settings& settings) {
  if (!field[0] || is_absolute_dos(field)) return {};
  std::string resolved = beside(field, dos_folder_of(settings.ini_path));
  if (copy_setting(field, resolved)) return {};
  return platform::cp932_to_utf8(settings.ini_path) + ": " + key + "=" + platform::cp932_to_utf8(field) +
         " is too long once it is taken in the settings file's folder";
}

// Settings from --settings, or the Windows directory's snipex.ini when there is one.
std::string read_settings(const SplitOptions& options, Settings& settings) {
  std::string dos;
  if (!options.settings_file.empty()) {
    std::string error;
    dos = dos_file(options.settings_file, error);
    if (dos.empty()) return error;
    if (!host::is_regular_file(dos::to_host(dos.c_str()))) return options.settings_file + ": no such settings file";
  } else if (!host::is_regular_file(dos::to_host((dos::windows_directory() + kPrefixSettings).c_str()))) {
    return {};
  }
  if (dos.empty())
    settings.read_settings();
  else
    settings.read_settings_file(dos.c_str());
  std::string error = resolve_beside_settings(settings.Script, "Script", settings);
  if (error.empty()) error = resolve_beside_settings(settings.OutDir, "OutDir", settings);
  return error;
}

std::string apply_options(const SplitOptions& options, Settings& settings) {
  std::string error;
  if (!options.script.empty()) {
    std::string dos = dos_file(options.script, error);
    if (dos.empty()) return error;
    if (!copy_setting(settings.Script, dos)) return options.script + ": the path is too long";
  }
  if (!options.out_dir.empty()) {
    std::string dos = dos_dir(options.out_dir, error);
    if (dos.empty()) return error;
    if (!copy_setting(settings.OutDir, dos)) return options.out_dir + ": the path is too long";
  }
  if (options.disp)
    settings.LogDisp = static_cast<int16_t>(*options.disp);
  else if (options.settings_file.empty())
    settings.LogDisp = kLeaveLog;
  return {};
}

// A path in a message is the user's: as given on the command line, else as the setting has it.
std::string shown(const std::string& given, const char* setting) {
  return given.empty() ? platform::cp932_to_utf8(setting) : given;
}

std::string check_out_dir(const SplitOptions& options, const Settings& settings) {
  if (!settings.OutDir[0]) return "no output folder: give --out-dir or an OutDir setting";
  if (!dos::is_directory(settings.OutDir)) return shown(options.out_dir, settings.OutDir) + ": no such output folder";
  return {};
}

std::string check_places(const SplitOptions& options, const Settings& settings, bool for_check) {
  if (!settings.Script[0]) return "no script: give --script or a Script setting";
  if (!host::is_regular_file(dos::to_host(settings.Script))) return shown(options.script, settings.Script) + ": no such script";
  if (for_check) return {};
  return check_out_dir(options, settings);
}

}  // namespace

std::string prepare_settings(const SplitOptions& options, Settings& settings, bool for_check) {
  std::string error = read_settings(options, settings);
  if (error.empty()) error = apply_options(options, settings);
  if (error.empty()) error = check_places(options, settings, for_check);
  return error;
}

std::string prepare_out_dir(const SplitOptions& options, Settings& settings) {
  std::string error = read_settings(options, settings);
  if (error.empty()) error = apply_options(options, settings);
  if (error.empty()) error = check_out_dir(options, settings);
  return error;
}
