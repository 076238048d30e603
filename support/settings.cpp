// Reading and writing the settings file, and the transfer to and from the settings dialog.
//
// A line is scanned the way the runtime's scanner takes "Key=%d" and "Key=%s": the key and
// its "=" exactly at the start, blanks after the "=" skipped, then a number or a word. The
// scan here is bounded by the value fields, so no line can write past one of them.
#include "support/settings.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos/dos_names.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "support/text.h"

namespace {

constexpr int kLineSize = 256;
constexpr int kTransferMin = -9999;  // the lowest number whose text fits 5 characters

// The runtime's scanner skips every white-space byte before a value and ends a word at one.
// A line holds no newline: it was cut off with the line.
const char* skip_blanks(const char* p) {
  while (is_c_space(*p)) ++p;
  return p;
}

// A decimal number with an optional sign; false without a digit. A number beyond 16 bits is
// held at the nearest end of the range rather than wrapped into some unrelated value.
bool scan_number(const char* p, int16_t& value) {
  p = skip_blanks(p);
  bool digits = false;
  int64_t n = cp932::read_signed(p, INT16_MAX + 1, cp932::Overflow::kStays, &digits);
  if (!digits) return false;
  value = static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
  return true;
}

// The word after the blanks, cut to the field without splitting a double-byte character.
bool scan_word(const char* p, char* field) {
  p = skip_blanks(p);
  const char* end = p;
  while (*end && !is_c_space(*end)) ++end;
  if (end == p) return false;
  copy_text(field, kPathSize, std::string(p, end).c_str());
  return true;
}

// A text of the dialog, which need not be terminated within its field.
void copy_field(char* dest, const char* src, size_t size) {
  copy_text(dest, kPathSize, std::string(src, strnlen(src, size)).c_str());
}

void number_text(char* dest, int16_t value) {
  int shown = value < kTransferMin ? kTransferMin : value;
  copy_text(dest, kNumberTextSize, std::to_string(shown).c_str());
}

int16_t text_number(const char* text, size_t size) {
  int16_t value = 0;
  scan_number(std::string(text, strnlen(text, size)).c_str(), value);
  return value;
}

// The part of a key format before its "%": the key and "=".
size_t key_length(const SettingsKey& k) { return static_cast<size_t>(std::strchr(k.format, '%') - k.format); }

}  // namespace

const SettingsKey Settings::key_table[kSettingsKeyCount] = {
    {"LogDisp=%d", &Settings::LogDisp, nullptr},   {"OutDir=%s", nullptr, &Settings::OutDir},
    {"Script=%s", nullptr, &Settings::Script},     {"Editor=%s", nullptr, &Settings::Editor},
    {"Browser=%s", nullptr, &Settings::Browser},   {"Interval=%d", &Settings::Interval, nullptr},
    {"Unit=%d", &Settings::Unit, nullptr},         {"LogPath=%s", nullptr, &Settings::LogPath},
    {"Sort=%d", &Settings::Sort, nullptr},
};

void Settings::set_command_line(const char* command_line) {
  std::string text;
  for (const char* p = command_line; *p; ++p)
    if (*p != ' ') text += *p;
  if (!copy_text(ini_path, sizeof ini_path, text.c_str())) ini_path[0] = 0;
}

void Settings::read_settings() {
  ini_path[sizeof ini_path - 1] = 0;
  remove_spaces(ini_path);
  size_t length = std::strlen(ini_path);
  char file_name[kPathSize];
  std::strcpy(file_name, length >= 1 && length <= kSettingsNameMax ? ini_path : kDefaultSettingsName);
  join_path(ini_path, dos::windows_directory().c_str(), file_name, sizeof ini_path);
  read_ini_path();
}

void Settings::read_settings_file(const char* dos_path) {
  if (std::strlen(dos_path) >= sizeof ini_path) fatal_error(format_text(kOpenFailed, dos_path, "r").c_str());
  std::strcpy(ini_path, dos_path);
  read_ini_path();
}

void Settings::read_ini_path() {
  OpenFile file = open_file(ini_path, "r");
  char line[kLineSize];
  while (read_file(line, sizeof line, file.get())) scan_line(line);
  file.close();
}

void Settings::scan_line(const char* line) {
  for (const SettingsKey& k : key_table) {
    size_t length = key_length(k);
    if (std::strncmp(line, k.format, length) != 0) continue;
    if (k.number)
      scan_number(line + length, this->*k.number);
    else
      scan_word(line + length, this->*k.text);
  }
}

void Settings::write_settings() {
  if (!changed) return;
  OpenFile file = open_file(ini_path, "w");
  file->write_text(kSettingsSection);
  file->put_char('\n');
  for (const SettingsKey& k : key_table) {
    std::string line(k.format, key_length(k));
    line += k.number ? std::to_string(this->*k.number) : std::string(this->*k.text);
    line += '\n';
    file->write_text(line.c_str());
  }
  // Losing the values silently would leave an emptied file behind without a word.
  if (!file.close()) fatal_error(format_text(kWriteFailed, ini_path).c_str());
}

int Settings::set_log_path(const char* dir, const char* pattern) {
  std::string value = dir;
  if (value.empty() || value.back() != '\\') value += '\\';
  value += pattern;
  if (value.size() >= sizeof LogPath) return 0;  // a cut path would name another place
  char old[kPathSize];
  std::strcpy(old, LogPath);
  std::strcpy(LogPath, value.c_str());
  lower_case(LogPath);
  int result = std::strcmp(old, LogPath);
  if (result != 0) changed = 1;
  return result;
}

void Settings::set_sort(int16_t value) {
  if (value != Sort) changed = 1;
  Sort = value;
}

void Settings::load_transfer(SettingsTransfer& transfer) const {
  for (int i = 0; i < 3; ++i) transfer.disp_states[i] = LogDisp == i ? 1 : 0;
  copy_text(transfer.out_dir_text, kPathSize, OutDir);
  copy_text(transfer.script_text, kPathSize, Script);
  copy_text(transfer.editor_text, kPathSize, Editor);
  copy_text(transfer.browser_text, kPathSize, Browser);
  number_text(transfer.interval_text, Interval);
  number_text(transfer.unit_text, Unit);
}

void Settings::store_transfer(const SettingsTransfer& transfer) {
  for (int i = 0; i < 3; ++i)
    if (transfer.disp_states[i] == 1) LogDisp = static_cast<int16_t>(i);
  copy_field(OutDir, transfer.out_dir_text, kPathSize);
  copy_field(Script, transfer.script_text, kPathSize);
  copy_field(Editor, transfer.editor_text, kPathSize);
  copy_field(Browser, transfer.browser_text, kPathSize);
  Interval = text_number(transfer.interval_text, kNumberTextSize);
  Unit = text_number(transfer.unit_text, kNumberTextSize);
  changed = 1;
}
