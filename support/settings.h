// Settings: the nine values that outlast the program, kept in a settings file in the Windows
// directory, and their exchange with the settings dialog.
#pragma once

#include <cstdint>

#include "support/paths.h"

constexpr const char kDefaultSettingsName[] = "snipex.ini";
constexpr const char kSettingsSection[] = "[Snipex]";
constexpr int kSettingsNameMax = 12;  // a command line longer than an 8.3 name gives the default
constexpr int kSettingsKeyCount = 9;
constexpr int kNumberTextSize = 6;    // 5 characters of a number and the zero byte

/// What becomes of a log once it is split: the LogDisp setting, which the settings file stores
/// as its number.
enum LogDisposition : int16_t {
  kLeaveLog = 0,    // the log stays as it was; its rest is dropped
  kBackupLog = 1,   // the rest takes the log's place, the old log kept as NAME.bak
  kReplaceLog = 2,  // the rest takes the log's place, the old log is deleted
};

/// The transfer record of the settings dialog, one field per control.
struct SettingsTransfer {
  int16_t disp_states[3] = {};  // one per LogDisposition, by its number: 1 checked, 0 not
  char out_dir_text[kPathSize] = {};
  char script_text[kPathSize] = {};
  char editor_text[kPathSize] = {};
  char browser_text[kPathSize] = {};
  char interval_text[kNumberTextSize] = {};
  char unit_text[kNumberTextSize] = {};
};

class Settings;

/// One key of the settings file: its format ("LogDisp=%d" or "OutDir=%s") and the value it
/// belongs to, a 16-bit number or an 80-byte text.
struct SettingsKey {
  const char* format;
  int16_t Settings::*number;
  char (Settings::*text)[kPathSize];
};

class Settings {
 public:
  /// The keys in the order of the file.
  static const SettingsKey key_table[kSettingsKeyCount];

  /// Stores the program's command line in `ini_path`, without its spaces; a command line
  /// that does not fit there is kept as empty, which gives the default name.
  void set_command_line(const char* command_line);
  /// Reads the settings file named by the command line in `ini_path` ("snipex.ini" unless it
  /// names 1 to 12 bytes) in the Windows directory; a missing file is fatal.
  void read_settings();
  /// Reads the settings file at `dos_path`, which `ini_path` then holds; missing is fatal.
  void read_settings_file(const char* dos_path);
  /// Writes the file back, exactly the section line and the nine keys, if a value changed.
  void write_settings();

  /// LogPath becomes `dir`, a backslash unless `dir` ends with one, and `pattern`, in lower
  /// case; nonzero when that changed it. A value longer than 79 bytes is not stored (0).
  int set_log_path(const char* dir, const char* pattern);
  void set_sort(int16_t value);

  void load_transfer(SettingsTransfer& transfer) const;
  /// Takes the dialog's values and marks the settings changed, whether or not one differs.
  void store_transfer(const SettingsTransfer& transfer);

  int16_t changed = 0;
  char ini_path[kPathSize] = {};
  int16_t LogDisp = 0;
  char OutDir[kPathSize] = {};
  char Script[kPathSize] = {};
  char Editor[kPathSize] = {};
  char Browser[kPathSize] = {};
  int16_t Interval = 0;
  int16_t Unit = 0;
  char LogPath[kPathSize] = {};
  int16_t Sort = 0;

 private:
  void read_ini_path();
  void scan_line(const char* line);
};
