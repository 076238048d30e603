// Tests of Settings: scanning the settings file, its name, writing it back, the dialog transfer.
#include "support/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Every value of a Settings, compared as one.
struct Values {
  // The members stand in the order of the settings file's keys; values_of and the "every key" row
  // fill them by position, so a change of order must be made there too. The defaults equal those
  // of a fresh Settings, which lets a row name only the values its lines should set.
  int LogDisp = 0;
  std::string OutDir, Script, Editor, Browser;
  int Interval = 0, Unit = 0;
  std::string LogPath;
  int Sort = 0;
  // Compares member by member; the texts are std::string so that their contents count, not the
  // addresses of arrays.
  bool operator==(const Values&) const = default;
};

// Each text array is copied up to its zero byte, so bytes left behind it do not take part in the
// comparison.
Values values_of(const Settings& s) {
  return {s.LogDisp, s.OutDir, s.Script, s.Editor, s.Browser, s.Interval, s.Unit, s.LogPath, s.Sort};
}

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Values;
// without it a failed comparison would show raw bytes.
void PrintTo(const Values& v, std::ostream* os) {
  *os << "{LogDisp=" << v.LogDisp << " OutDir=" << v.OutDir << " Script=" << v.Script
      << " Editor=" << v.Editor << " Browser=" << v.Browser << " Interval=" << v.Interval
      << " Unit=" << v.Unit << " LogPath=" << v.LogPath << " Sort=" << v.Sort << "}";
}

// The last line gets its line end too, because read_file ends the program on a line without one.
std::string dos_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// googletest makes a new fixture object for each test, so no settings file or recorded box carries
// over from one test to the next.
class SettingsTest : public ::testing::Test {
 protected:
  std::string ini_host(const std::string& name) { return prefix.host("WINDOWS\\" + name); }
  void write_ini(const std::string& name, const std::vector<std::string>& lines) {
    prefix.write(ini_host(name), dos_lines(lines));
  }
  TempPrefix prefix;
};

// A row whose `values` is left empty expects its lines to set nothing.
struct ScanCase {
  const char* title;
  std::vector<std::string> lines;  // after the section line
  Values values;
};

// These two must stay above kScanCases, which uses them while it is built: objects of one source
// file are initialised in the order of their definitions.
const std::string k200(200, 'x');
const std::string kKanji = "\x88\x9f";  // one double-byte character

// The key is compared together with its "=", so "LogDisp = 1" and "LogDispX=2" match nothing.
// 99999 is held at 32768 and then lowered to 32767, while -99999 ends at -32768. A text keeps 79
// bytes: 78 letters and a double-byte character make 80, so both bytes of the character go. A
// value with no digit or no word leaves the field as it was, which is why an empty later line
// keeps the earlier text.
const ScanCase kScanCases[] = {
    {"only the section", {}, {}},
    {"blank before =", {"LogDisp = 1"}, {}},
    {"wrong case", {"logdisp=1"}, {}},
    {"number", {"LogDisp=1"}, {.LogDisp = 1}},
    {"text after the number", {"LogDisp=1x"}, {.LogDisp = 1}},
    {"nothing after =", {"LogDisp="}, {}},
    {"no digit", {"LogDisp=x"}, {}},
    {"sign alone", {"LogDisp=-"}, {}},
    {"blanks after = and a sign", {"Interval= \t-20"}, {.Interval = -20}},
    {"beyond 16 bits", {"Interval=99999", "Unit=-99999"}, {.Interval = 32767, .Unit = -32768}},
    {"text", {"OutDir=C:\\OUT\\"}, {.OutDir = "C:\\OUT\\"}},
    {"last line wins", {"OutDir=C:\\A\\", "OutDir=C:\\B\\"}, {.OutDir = "C:\\B\\"}},
    {"empty later line keeps the value", {"OutDir=C:\\A\\", "OutDir=  "}, {.OutDir = "C:\\A\\"}},
    {"text ends at a blank", {"Editor=C:\\BIN\\EDIT.EXE -r", "Browser=\tVIEW.EXE\tx"},
     {.Editor = "C:\\BIN\\EDIT.EXE", .Browser = "VIEW.EXE"}},
    {"long text cut to 79 bytes", {"Script=" + k200}, {.Script = std::string(79, 'x')}},
    {"cut never splits a double-byte character", {"Script=" + std::string(78, 'a') + kKanji},
     {.Script = std::string(78, 'a')}},
    {"double-byte text kept whole", {"OutDir=C:\\" + kKanji + "\\"}, {.OutDir = "C:\\" + kKanji + "\\"}},
    {"unknown lines ignored", {"; note", "[Other]", "Colour=3", "LogDispX=2"}, {}},
    {"every key",
     {"LogDisp=2", "OutDir=C:\\OUT\\", "Script=C:\\S.SCR", "Editor=E.EXE", "Browser=B.EXE", "Interval=100",
      "Unit=20", "LogPath=c:\\logs\\*.log", "Sort=1"},
     {2, "C:\\OUT\\", "C:\\S.SCR", "E.EXE", "B.EXE", 100, 20, "c:\\logs\\*.log", 1}},
};

TEST_F(SettingsTest, LinesAreScannedByTheKeyRules) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> lines = {"[Snipex]"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    write_ini("snipex.ini", lines);
    Settings s;
    s.read_settings();
    EXPECT_EQ(values_of(s), c.values);
    // Reading must not mark the settings changed, or every run would rewrite the file at its end.
    EXPECT_EQ(s.changed, 0);
  }
}

TEST_F(SettingsTest, TheCommandLineNamesTheFileInTheWindowsDirectory) {
  struct Case {
    const char* command_line;
    const char* path;
  };
  // "abcdefgh.ini" has 12 bytes, the longest name taken; "abcdefghi.ini" has 13 and gives the
  // default name.
  const Case cases[] = {
      {"work.ini", "C:\\WINDOWS\\work.ini"},
      {"w o r k . i n i", "C:\\WINDOWS\\work.ini"},
      {"abcdefgh.ini", "C:\\WINDOWS\\abcdefgh.ini"},
      {"abcdefghi.ini", "C:\\WINDOWS\\snipex.ini"},
      {"", "C:\\WINDOWS\\snipex.ini"},
      {"   ", "C:\\WINDOWS\\snipex.ini"},
  };
  write_ini("snipex.ini", {"[Snipex]", "Unit=1"});
  write_ini("work.ini", {"[Snipex]", "Unit=2"});
  write_ini("abcdefgh.ini", {"[Snipex]", "Unit=3"});
  // This file exists so that taking the 13-byte name would show as Unit 4 instead of passing
  // unnoticed or ending in a missing file.
  write_ini("abcdefghi.ini", {"[Snipex]", "Unit=4"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    Settings s;
    // Written past set_command_line, so that the spaces are still there and read_settings has to
    // remove them itself.
    std::strcpy(s.ini_path, c.command_line);
    s.read_settings();
    EXPECT_STREQ(s.ini_path, c.path);
    int expected_unit = std::string(c.path).ends_with("\\work.ini")       ? 2
                        : std::string(c.path).ends_with("\\abcdefgh.ini") ? 3
                                                                          : 1;
    EXPECT_EQ(s.Unit, expected_unit);
  }
}

TEST_F(SettingsTest, SetCommandLineDropsSpacesAndWhatCannotBeAName) {
  struct Case {
    std::string command_line;
    const char* stored;
  };
  // The spaces go before the length is checked, so 100 of them in front of a name do no harm. A
  // hundred letters do not fit the 80 bytes, and the result is empty rather than a cut name.
  const Case cases[] = {
      {" work.ini ", "work.ini"}, {std::string(100, ' ') + "work.ini", "work.ini"}, {std::string(100, 'w'), ""}};
  for (const Case& c : cases) {
    Settings s;
    s.set_command_line(c.command_line.c_str());
    EXPECT_STREQ(s.ini_path, c.stored);
  }
}

TEST_F(SettingsTest, AMissingSettingsFileIsFatalWithItsPathAndModeR) {
  Settings s;
  EXPECT_FATAL(prefix, s.read_settings(), format_text(kOpenFailed, "C:\\WINDOWS\\snipex.ini", "r"));
  Settings again;
  try {
    again.read_settings();
    ADD_FAILURE() << "no fatal error";
  } catch (const support::FatalError& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(prefix.boxes().boxes().back().owner, nullptr);
}

// "Script=" and 248 letters make 255 bytes, which fill the line buffer before the newline is
// reached. The reading fails there, before the value could be cut to its field.
TEST_F(SettingsTest, ALongLineIsFatal) {
  write_ini("snipex.ini", {"[Snipex]", "Script=" + std::string(248, 'x')});  // 255 bytes
  Settings s;
  EXPECT_FATAL(prefix, s.read_settings(), kReadFailed);
}

TEST_F(SettingsTest, ASettingsFileGivenByPathIsRead) {
  prefix.write(prefix.host("CONF\\MY.INI"), dos_lines({"[Snipex]", "LogDisp=2"}));
  Settings s;
  // The path is used whole: neither the Windows directory nor the 12-byte limit on names applies
  // here.
  s.read_settings_file("C:\\CONF\\MY.INI");
  EXPECT_EQ(s.LogDisp, 2);
  EXPECT_STREQ(s.ini_path, "C:\\CONF\\MY.INI");
  Settings missing;
  EXPECT_FATAL(prefix, missing.read_settings_file("C:\\CONF\\NONE.INI"),
               format_text(kOpenFailed, "C:\\CONF\\NONE.INI", "r"));
}

// The file holds a note, a foreign section and only two of the keys, so any rewrite would alter
// its bytes. Both setters are given what is already stored; "C:\LOGS" and "*.LOG" are joined and
// put in lower case before the comparison.
TEST_F(SettingsTest, NothingChangedLeavesTheFileAlone) {
  const std::string bytes = dos_lines({"; kept", "[Snipex]", "Sort=1", "LogPath=c:\\logs\\*.log", "[Other]"});
  prefix.write(ini_host("snipex.ini"), bytes);
  Settings s;
  s.read_settings();
  s.set_sort(1);
  EXPECT_EQ(s.set_log_path("C:\\LOGS", "*.LOG"), 0);
  s.write_settings();
  EXPECT_EQ(prefix.read(ini_host("snipex.ini")), bytes);
}

// store_transfer marks the settings changed although no value differs, so the file is written anew
// from the key table: the section line and nine keys. Lines the table does not know are lost, and
// keys that were absent appear with their empty or zero values.
TEST_F(SettingsTest, AConfirmedDialogRewritesExactlyTheTenLines) {
  write_ini("snipex.ini", {"; dropped", "[Snipex]", "LogDisp=1", "OutDir=C:\\OUT\\", "Interval=100", "Unit=-5",
                           "[Other]", "Colour=3"});
  Settings s;
  s.read_settings();
  SettingsTransfer transfer;
  s.load_transfer(transfer);
  s.store_transfer(transfer);
  s.write_settings();
  EXPECT_EQ(prefix.read(ini_host("snipex.ini")),
            dos_lines({"[Snipex]", "LogDisp=1", "OutDir=C:\\OUT\\", "Script=", "Editor=", "Browser=", "Interval=100",
                       "Unit=-5", "LogPath=", "Sort=0"}));
}

TEST_F(SettingsTest, AFailedWriteIsFatal) {
  // On Linux this device can be opened, but every write to it fails for lack of space, so the
  // error comes out when the file is closed.
  if (!prefix.exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(dos::map_drive('F', "/dev"));
  Settings s;
  std::strcpy(s.ini_path, "F:\\full");
  // Without this, write_settings would return before opening anything.
  s.changed = 1;
  EXPECT_FATAL(prefix, s.write_settings(), format_text(kWriteFailed, "F:\\full"));
}

TEST_F(SettingsTest, SetLogPathStoresLowerCaseAndMarksOnlyChanges) {
  struct Case {
    const char* before;
    const char* dir;
    const char* pattern;
    const char* after;
    bool changes;
  };
  // Named here because the table keeps only a pointer to its text, which must outlive the loop.
  const std::string too_long(75, 'D');
  const Case cases[] = {
      {"", "C:\\LOGS", "*.LOG", "c:\\logs\\*.log", true},
      {"c:\\logs\\*.log", "C:\\LOGS\\", "*.log", "c:\\logs\\*.log", false},
      {"c:\\logs\\*.log", "C:\\", "*.TXT", "c:\\*.txt", true},
      {"", "", "*.LOG", "\\*.log", true},
      {"c:\\*.txt", too_long.c_str(), "*.LOG", "c:\\*.txt", false},  // 81 bytes: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    Settings s;
    std::strcpy(s.LogPath, c.before);
    int result = s.set_log_path(c.dir, c.pattern);
    EXPECT_STREQ(s.LogPath, c.after);
    // The result comes from strcmp, so only zero or nonzero has a meaning, not the number itself.
    EXPECT_EQ(result != 0, c.changes);
    EXPECT_EQ(s.changed, c.changes ? 1 : 0);
  }
}

TEST_F(SettingsTest, SetSortMarksOnlyAChange) {
  Settings s;
  s.set_sort(0);
  EXPECT_EQ(s.changed, 0);
  s.set_sort(1);
  EXPECT_EQ(s.Sort, 1);
  EXPECT_EQ(s.changed, 1);
}

TEST_F(SettingsTest, LoadTransferChecksOneButtonAndWritesTheNumbers) {
  struct Case {
    int16_t LogDisp, Interval;
    int16_t states[3];
    const char* interval_text;
  };
  // LogDisp 3 belongs to no button, so none is checked. -10000 would need six characters where the
  // field has room for five and the zero byte, so -9999 is shown.
  const Case cases[] = {
      {1, 100, {0, 1, 0}, "100"},     {0, 0, {1, 0, 0}, "0"},
      {3, 32767, {0, 0, 0}, "32767"}, {2, -10000, {0, 0, 1}, "-9999"},  // 5 characters at most
  };
  for (const Case& c : cases) {
    Settings s;
    s.LogDisp = c.LogDisp;
    s.Interval = c.Interval;
    std::strcpy(s.OutDir, "C:\\OUT\\");
    SettingsTransfer t;
    s.load_transfer(t);
    EXPECT_EQ(std::vector<int16_t>(t.disp_states, t.disp_states + 3), std::vector<int16_t>(c.states, c.states + 3));
    EXPECT_STREQ(t.interval_text, c.interval_text);
    EXPECT_STREQ(t.unit_text, "0");
    EXPECT_STREQ(t.out_dir_text, "C:\\OUT\\");
  }
}

TEST_F(SettingsTest, StoreTransferTakesTheDialogsValues) {
  struct Case {
    int16_t states[3];
    const char* number_text;
    int LogDisp, number;
  };
  // With no button checked, LogDisp keeps its earlier 7. A number is read as in the settings file,
  // so " -12a" gives -12; a text without digits gives 0, not the value held before.
  const Case cases[] = {
      {{0, 0, 1}, "250", 2, 250}, {{0, 0, 0}, " -12a", 7, -12}, {{1, 0, 0}, "ab", 0, 0}, {{0, 1, 0}, "", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number_text);
    Settings s;
    s.LogDisp = 7;
    SettingsTransfer t;
    std::memcpy(t.disp_states, c.states, sizeof t.disp_states);
    std::strcpy(t.interval_text, c.number_text);
    std::strcpy(t.unit_text, c.number_text);
    std::strcpy(t.editor_text, "EDIT.EXE");
    s.store_transfer(t);
    EXPECT_EQ(s.LogDisp, c.LogDisp);
    EXPECT_EQ(s.Interval, c.number);
    EXPECT_EQ(s.Unit, c.number);
    EXPECT_STREQ(s.Editor, "EDIT.EXE");
    EXPECT_EQ(s.changed, 1);
  }
}

TEST_F(SettingsTest, StoreTransferStaysInsideUnterminatedTexts) {
  Settings s;
  SettingsTransfer t;
  // Fills all 80 bytes and leaves no zero byte, so the copy must stop at the field's size; it
  // keeps 79 and adds the zero.
  std::memset(t.script_text, 'x', sizeof t.script_text);
  // Copies six digits without the literal's zero byte. unit_text is the record's last field, so a
  // scan that ran on would leave the record; 123456 is then held at 32767.
  std::memcpy(t.unit_text, "123456", sizeof t.unit_text);
  s.store_transfer(t);
  EXPECT_EQ(std::string(s.Script), std::string(79, 'x'));
  EXPECT_EQ(s.Unit, 32767);
}

}  // namespace
