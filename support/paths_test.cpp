/*
 * Runs change_ext and join_path over tables of paths and expected results, then tries both at the
 * limit of the 80-byte buffer. The tables cover names with no dot, several dots or a dot in the
 * folder, and double-byte characters whose second byte equals a backslash. A result that is too
 * long must end in a FatalError, which the tests catch as an exception.
 */
#include "support/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fatal_error.h"
#include "tests/testing/temp_prefix.h"

namespace {

TEST(Paths, ChangeExt) {
  struct Case {
    const char* path;
    const char* ext;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\LOG\\DAY0525.TXT", "bak", "C:\\LOG\\DAY0525.bak"},
      {"C:\\LOG\\CAPTURE", "bak", "C:\\LOG\\CAPTURE.bak"},
      {"NAME", "bak", "NAME.bak"},
      {"A.B.C", "bak", "A.B.bak"},
      {"NAME.", "bak", "NAME.bak"},
      {"C:\\OLD.DIR\\CAPTURE", "bak", "C:\\OLD.DIR\\CAPTURE.bak"},
      {"C:NAME", "OLD", "C:NAME.OLD"},
      {"C:\\Q.\x95\x5cX", "bak", "C:\\Q.bak"},  // 0x5C here is half of a character
  };
  for (const Case& c : cases) {
    char buffer[kPathSize];
    // change_ext edits in place and may write up to kPathSize bytes, so each literal is first
    // copied into a buffer of that size.
    std::snprintf(buffer, sizeof buffer, "%s", c.path);
    EXPECT_STREQ(change_ext(buffer, c.ext), c.result) << c.path;
  }
}

TEST(Paths, JoinPath) {
  struct Case {
    const char* dir;
    const char* name;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\OUT", "A.TXT", "C:\\OUT\\A.TXT"},
      {"C:\\OUT\\", "A.TXT", "C:\\OUT\\A.TXT"},
      {"C:\\", "A.TXT", "C:\\A.TXT"},
      {"", "A.TXT", "\\A.TXT"},
      {"C:\\\x95\x5c", "A.TXT", "C:\\\x95\x5c" "A.TXT"},  // the last byte alone decides
  };
  for (const Case& c : cases) {
    char buffer[kPathSize];
    EXPECT_STREQ(join_path(buffer, c.dir, c.name), c.result) << c.dir;
  }
}

TEST(Paths, ResultsThatDoNotFitAreRefusedNotCut) {
  testing_support::TempPrefix prefix;
  // 73 bytes; with a backslash and the 8 of "NAME.TXT" that makes 82, over the 79 that fit.
  std::string dir = "C:\\" + std::string(70, 'D');
  char buffer[kPathSize];
  EXPECT_THROW(join_path(buffer, dir.c_str(), "NAME.TXT"), support::FatalError);
  // snprintf cuts these 80 bytes to 79, a full buffer. The name has no dot, so change_ext would
  // need 79 + 1 + 3 + 1 = 84 bytes.
  std::snprintf(buffer, sizeof buffer, "%s", (dir + "\\ABCDEF").c_str());
  EXPECT_THROW(change_ext(buffer, "bak"), support::FatalError);
  // 69 bytes, which give 69 + 1 + 8 = 78 and fit with one byte to spare.
  std::string fits = "C:\\" + std::string(66, 'D');
  EXPECT_STREQ(join_path(buffer, fits.c_str(), "NAME.TXT"), (fits + "\\NAME.TXT").c_str());
}

}  // namespace
