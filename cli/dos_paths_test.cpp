// Paths of the command line in DOS form, and host names, taken into code page 932.
#include "cli/dos_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testing/temp_prefix.h"

#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

TEST(DosPaths, TellsTheDosFormByItsDriveLetter) {
  EXPECT_TRUE(is_dos_form("C:\\LOGS"));
  EXPECT_TRUE(is_dos_form("d:x.log"));
  EXPECT_FALSE(is_dos_form("logs/A.LOG"));
  EXPECT_FALSE(is_dos_form("1:x"));
  EXPECT_FALSE(is_dos_form("C"));
}

// The terminal's UTF-8 becomes the program's code page 932; what has no such form is refused.
TEST(DosPaths, ADosFormIsTakenFromUtf8) {
  std::string error;
  EXPECT_EQ(dos_form_text(U8("C:\\出力\\表.LOG"), error), "C:\\\x8f\x6f\x97\xcd\\\x95\x5c.LOG");
  EXPECT_EQ(error, "");
  EXPECT_EQ(dos_form_text("C:\\\xE2\x82\xAC", error), "");
  EXPECT_NE(error.find("no code page 932 (Shift-JIS) form"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(dos_form_text("C:\\\x8f\x6f", error), "");  // code page 932 already: not what a terminal gives
  EXPECT_NE(error.find("not UTF-8"), std::string::npos) << error;
}

TEST(DosPaths, AHostNameWithoutACp932FormIsRefused) {
  testing_support::TempPrefix prefix;
  std::string error;
  std::string dos = dos_file(prefix.drive_c() + "/\xE2\x82\xAC.scr", error);
  EXPECT_EQ(dos, "");
  EXPECT_NE(error.find("no code page 932"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(dos_file(prefix.drive_c() + U8("/表.scr"), error), "C:\\\x95\x5c.scr");
  EXPECT_EQ(error, "");
}

}  // namespace
