/*
 * Tests the file helpers on real files in a temporary folder that stands in for drive C:, so each
 * test makes its TempPrefix before it names a path. Files are written or read through OpenFile and
 * TempFile handles, and the results are checked from the host side: bytes, existence and open
 * descriptors. Fatal paths are checked by the text of their box, and where unwinding matters by
 * catching the FatalError.
 */
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "support/fatal_error.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// The descriptors open now. The first file opened in a folder also opens the notices of the
// folder index (see platform/folder_index.h), which stay: tests open one before they count.
int open_descriptors() {
  int count = 0;
  // On Linux the iterator itself holds a descriptor on this folder, so the count includes it.
  // Callers only compare two counts, and the extra one cancels out.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
       ++it)
    ++count;
  return count;
}

// With 256 bytes, read_line stores at most 255 and a zero. A line of 254 fits with its newline,
// while one of 255 fills the buffer before the newline comes and is fatal.
TEST(Files, ReadFileTakesLinesOfAtMost254Bytes) {
  TempPrefix prefix;
  std::string ok(254, 'a');
  prefix.write(prefix.host("OK.TXT"), ok + "\r\n\r\nlast\r\n");
  OpenFile f = open_file("C:\\OK.TXT", "r");
  char buffer[256];
  ASSERT_EQ(read_file(buffer, sizeof buffer, f.get()), 1);
  EXPECT_EQ(std::string(buffer), ok);
  ASSERT_EQ(read_file(buffer, sizeof buffer, f.get()), 1);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(read_file(buffer, sizeof buffer, f.get()), 1);
  EXPECT_STREQ(buffer, "last");
  EXPECT_EQ(read_file(buffer, sizeof buffer, f.get()), 0);
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(f);

  for (const std::string& bad : {std::string(255, 'a') + "\r\n", std::string("no newline")}) {
    prefix.write(prefix.host("BAD.TXT"), bad);
    // The assignment closes the file that the handle held from the round before.
    f = open_file("C:\\BAD.TXT", "r");
    EXPECT_FATAL(prefix, read_file(buffer, sizeof buffer, f.get()), kReadFailed);
  }
}

TEST(Files, TextWrittenAndReadBackGivesTheBytesPutIn) {
  TempPrefix prefix;
  // The last text has byte 5c, the code of a backslash, after a high byte; neither writing nor
  // reading may treat it as an escape.
  const std::string lines[] = {"\x93\xfa\x96\x7b\x8c\xea", "tab\there", "", "\x95\x5c end"};
  OpenFile out = open_file("C:\\ROUND.TXT", "w");
  for (const std::string& l : lines) out->write_text((l + "\n").c_str());
  ASSERT_TRUE(out.close());
  // The path is in lower case on purpose: it must find the file created in upper case.
  OpenFile in = open_file("c:\\round.txt", "r");
  char buffer[256];
  for (const std::string& l : lines) {
    ASSERT_EQ(read_file(buffer, sizeof buffer, in.get()), 1);
    EXPECT_EQ(std::string(buffer), l);
  }
  EXPECT_EQ(read_file(buffer, sizeof buffer, in.get()), 0);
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

// Called before the first count, so that the descriptors which stay open are in both counts.
void open_a_file_first() { EXPECT_TRUE(open_file("C:\\FIRST.TXT", "w").close()); }

TEST(Files, AFileThatGoesUnclosedIsWrittenOutAndClosed) {
  TempPrefix prefix;
  open_a_file_first();
  int descriptors = open_descriptors();
  {
    OpenFile out = open_file("C:\\DROP.TXT", "w");
    out->write_text("held\n");
    // After the move only `moved` owns the file, so the end of the block closes it once and writes
    // out the held text.
    OpenFile moved = std::move(out);
    EXPECT_FALSE(out);
  }
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(prefix.read(prefix.host("DROP.TXT")), "held\r\n");
}

TEST(Files, ATemporaryFileStaysOnlyWhenPersisted) {
  TempPrefix prefix;
  struct Case {
    const char* what;
    // Runs on the open file; the TempFile's destructor follows, whether this returns or throws.
    void (*end)(TempFile& file);
    bool stays;
  };
  const Case cases[] = {
      {"dropped open", [](TempFile&) {}, false},
      {"dropped closed", [](TempFile& f) { EXPECT_TRUE(f.close()); }, false},
      {"dropped by an error unwinding", [](TempFile&) { fatal_error("unwinding"); }, false},
      {"persisted", [](TempFile& f) { f.persist(); }, true},
      {"closed and persisted", [](TempFile& f) { EXPECT_TRUE(f.close()); f.persist(); }, true},
      {"discarded", [](TempFile& f) { f.discard(); }, false},
  };
  open_a_file_first();
  int descriptors = open_descriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Declared inside the try, so that the destructor has run before the checks below, even when
      // the case throws.
      TempFile file;
      file.create("C:\\TEMP.TXT");
      file.file()->write_text("part\n");
      c.end(file);
    } catch (const support::FatalError&) {
    }
    EXPECT_EQ(prefix.exists(prefix.host("TEMP.TXT")), c.stays);
    EXPECT_EQ(open_descriptors(), descriptors);
    // Removes what a persisted case left, so that it cannot be taken for the next case's file.
    std::remove(prefix.host("TEMP.TXT").c_str());
  }
}

TEST(Files, RenameExtKeepsThePathAndExistenceIsTested) {
  TempPrefix prefix;
  prefix.write(prefix.host("LOG/DAY.TXT"), "x");
  const char path[] = "C:\\LOG\\DAY.TXT";
  EXPECT_EQ(file_exists(path), 1);
  // The new name is built in a copy, so `path` still names the old file for the check below.
  rename_ext(path, "bak");
  EXPECT_EQ(file_exists(path), 0);
  EXPECT_EQ(file_exists("C:\\LOG\\DAY.bak"), 1);
  EXPECT_EQ(file_exists("C:\\LOG"), 1);
}

}  // namespace
