/*
 * Checks the text functions against small tables of input and expected result, on ASCII,
 * half-width and double-byte characters of code page 932. The cases include places where a plain
 * byte loop goes wrong: a second byte that looks like a capital, a lead byte with nothing after
 * it, and a copy that would cut a character in two.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Text, LeadBytesAreThoseOfCodePage932) {
  for (int b = 0; b < 256; ++b) {
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(is_lead_byte(static_cast<unsigned char>(b)), lead ? 1 : 0) << b;
  }
  EXPECT_FALSE(is_letter('\xB1'));  // half-width katakana are not letters
  EXPECT_FALSE(is_digit('\xB1'));
}

TEST(Text, MatchPrefix) {
  struct Case {
    const char* prefix;
    const char* text;
    int result;
  };
  // A full-width capital in the prefix, \x82\x60, does not match its small form \x82\x81, and a
  // lone lead byte gives 0 even against the same byte.
  const Case cases[] = {
      {"UPDATE ", "UPDATE x", 1},       {"UPDATE ", "update ,1,3", 1},
      {"UPDATE ", "UpDaTe ", 1},        {"UPDATE ", "UPDATEX", 0},
      {"UPDATE ", "UPDATE", 0},         {"update", "UPDATE", 0},
      {"", "anything", 1},              {"\x93\xfa", "\x93\xfa\x96\x7b", 1},
      {"\x93\xfa", "\x93\xfb", 0},      {"\x82\x60", "\x82\x81", 0},
      {"A1-", "a1-x", 1},               {"\x81", "\x81", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(match_prefix(c.prefix, c.text), c.result) << c.prefix << "|" << c.text;
}

TEST(Text, LowerCase) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"C:\\LOG\\*.TXT", "c:\\log\\*.txt"},
      {"\x82\x60\x82\x61\x82\x62", "\x82\x81\x82\x82\x82\x83"},  // full-width ABC
      {"\x83\x41Z", "\x83\x41z"},  // a katakana whose second byte looks like a capital
      {"\xB1\xB2 09", "\xB1\xB2 09"},
      {"AB\x82", "ab\x82"},  // a lead byte at the end stands alone
      {"\x82\x79\x82\x7a", "\x82\x9a\x82\x7a"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    lower_case(s.data());
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(Text, WildcardsSpacesAndBoundedCopies) {
  EXPECT_EQ(has_wildcard("*.TXT"), 1);
  EXPECT_EQ(has_wildcard("LOG?"), 1);
  EXPECT_EQ(has_wildcard("C:\\LOG"), 0);
  char spaced[] = "  a b  c ";
  remove_spaces(spaced);
  EXPECT_STREQ(spaced, "abc");
  char small[4];
  EXPECT_TRUE(copy_text(small, sizeof small, "abc"));
  // Four bytes leave room for three and the terminator; the third would be \x93, half of \x93\xfa,
  // so it is dropped too.
  EXPECT_FALSE(copy_text(small, sizeof small, "ab\x93\xfa"));
  EXPECT_STREQ(small, "ab");  // never half a character
}

}  // namespace
