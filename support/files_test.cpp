#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fatal_error.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

TEST(Files, ReadFileTakesLinesOfAtMost254Bytes) {
  TempPrefix prefix;
  std::string ok(254, 'a');
  prefix.write(prefix.host("OK.TXT"), ok + "\r\n\r\nlast\r\n");
  File* f = open_file("C:\\OK.TXT", "r");
  char buffer[256];
  ASSERT_EQ(read_file(buffer, sizeof buffer, f), 1);
  EXPECT_EQ(std::string(buffer), ok);
  ASSERT_EQ(read_file(buffer, sizeof buffer, f), 1);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(read_file(buffer, sizeof buffer, f), 1);
  EXPECT_STREQ(buffer, "last");
  EXPECT_EQ(read_file(buffer, sizeof buffer, f), 0);
  close_file(f);

  for (const std::string& bad : {std::string(255, 'a') + "\r\n", std::string("no newline")}) {
    prefix.write(prefix.host("BAD.TXT"), bad);
    f = open_file("C:\\BAD.TXT", "r");
    EXPECT_FATAL(prefix, read_file(buffer, sizeof buffer, f), kReadFailed);
    close_file(f);
  }
}

TEST(Files, TextWrittenAndReadBackGivesTheBytesPutIn) {
  TempPrefix prefix;
  const std::string lines[] = {"\x93\xfa\x96\x7b\x8c\xea", "tab\there", "", "\x95\x5c end"};
  File* out = open_file("C:\\ROUND.TXT", "w");
  for (const std::string& l : lines) out->write_text((l + "\n").c_str());
  ASSERT_TRUE(close_file(out));
  File* in = open_file("c:\\round.txt", "r");
  char buffer[256];
  for (const std::string& l : lines) {
    ASSERT_EQ(read_file(buffer, sizeof buffer, in), 1);
    EXPECT_EQ(std::string(buffer), l);
  }
  EXPECT_EQ(read_file(buffer, sizeof buffer, in), 0);
  close_file(in);
}

TEST(Files, FailuresAreFatalWithTheirTexts) {
  TempPrefix prefix;
  EXPECT_FATAL(prefix, open_file("C:\\WINDOWS\\snipex.ini", "r"),
               format_text(kOpenFailed, "C:\\WINDOWS\\snipex.ini", "r"));
  EXPECT_EQ(prefix.boxes().boxes().back().owner, nullptr);
  EXPECT_EQ(prefix.boxes().boxes().back().style, platform::MB_OK);
  EXPECT_FATAL(prefix, rename_file("C:\\NONE", "C:\\OTHER"), kRenameFailed);
  EXPECT_FATAL(prefix, delete_file("C:\\NONE"), kDeleteFailed);
  try {
    open_file("C:\\NONE", "r");
  } catch (const support::FatalError& e) {
    EXPECT_EQ(e.status, 1);
  }
}

TEST(Files, RenameExtKeepsThePathAndExistenceIsTested) {
  TempPrefix prefix;
  prefix.write(prefix.host("LOG/DAY.TXT"), "x");
  const char path[] = "C:\\LOG\\DAY.TXT";
  EXPECT_EQ(file_exists(path), 1);
  rename_ext(path, "bak");
  EXPECT_EQ(file_exists(path), 0);
  EXPECT_EQ(file_exists("C:\\LOG\\DAY.bak"), 1);
  EXPECT_EQ(file_exists("C:\\LOG"), 1);
}

}  // namespace
