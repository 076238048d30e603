// The byte helpers of code page 932 text: double-byte characters are never split, whatever
// their second byte looks like.
#include "platform/cp932/cp932_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp932Text, LeadBytesAreTheTwoRangesOnly) {
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(cp932::is_lead_byte(static_cast<unsigned char>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
        << b;
  EXPECT_EQ(cp932::char_size("\x83"), 1);  // a lead byte that ends the text stands alone
  EXPECT_EQ(cp932::char_size("\x83\x41"), 2);
}

TEST(Cp932Text, CaseIsIgnoredForAsciiLettersOnly) {
  struct Case {
    std::string a, b;
    bool equal;        // as code page 932
    bool equal_utf8;   // byte by byte, as UTF-8 host names compare
  };
  const Case cases[] = {
      {"Mail.Txt", "MAIL.TXT", true, true},
      {"\x83\x41", "\x83\x61", false, true},  // two characters whose second bytes are A and a
      {"\x83\x41" "b", "\x83\x41" "B", true, true},
      {"\xC3\x81" "b", "\xC3\x81" "B", false, true},  // UTF-8 \xc3\x81 is no lead byte there
      {"ab", "abc", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp932::equal_ignoring_case(c.a, c.b), c.equal) << c.a;
    EXPECT_EQ(cp932::equal_ignoring_ascii_case(c.a, c.b), c.equal_utf8) << c.a;
  }
}

TEST(Cp932Text, TheNameStartsAfterTheLastBackslashThatIsOne) {
  struct Case {
    const char* path;
    size_t start;
    size_t start_after_colon;
  };
  const Case cases[] = {
      {"C:\\LOGS\\A.LOG", 8, 8},
      {"C:A.LOG", 0, 2},
      {"A.LOG", 0, 0},
      {"C:\\\x95\x5c", 3, 3},  // 表 ends in the byte of a backslash
      {"C:\\\x95\x5c\\A", 6, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp932::name_start(c.path, false), c.start) << c.path;
    EXPECT_EQ(cp932::name_start(c.path, true), c.start_after_colon) << c.path;
  }
}

TEST(Cp932Text, NumbersWrapOrStayAtTheirLimit) {
  struct Case {
    const char* text;
    uint64_t limit;
    cp932::Overflow overflow;
    int64_t value;
    const char* rest;
    bool digits;
  };
  const Case cases[] = {
      {"123x", 1000, cp932::Overflow::kStays, 123, "x", true},
      {"70000", 1 << 16, cp932::Overflow::kWraps, 4464, "", true},
      {"-70000", 1 << 16, cp932::Overflow::kWraps, -4464, "", true},
      {"99999999999999999999", 32768, cp932::Overflow::kStays, 32768, "", true},
      {"+", 10, cp932::Overflow::kStays, 0, "", false},
      {"abc", 10, cp932::Overflow::kStays, 0, "abc", false},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    bool digits = false;
    EXPECT_EQ(cp932::read_signed(cursor, c.limit, c.overflow, &digits), c.value) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
    EXPECT_EQ(digits, c.digits) << c.text;
  }
}

}  // namespace
