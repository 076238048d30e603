#include "platform/cp932/cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp932, ConvertsBothWaysAndMarksWhatCannotConvert) {
  EXPECT_EQ(platform::cp932_to_utf8("\x93\xfa\x96\x7b abc"), reinterpret_cast<const char*>(u8"日本 abc"));
  EXPECT_EQ(platform::utf8_to_cp932(reinterpret_cast<const char*>(u8"日本 abc")), "\x93\xfa\x96\x7b abc");
  EXPECT_EQ(platform::cp932_to_utf8("a\x81"), "a?");       // a lead byte at the end
  EXPECT_EQ(platform::cp932_to_utf8("\x95\x5c"), reinterpret_cast<const char*>(u8"表"));
  EXPECT_TRUE(platform::is_ascii("plain"));
  EXPECT_FALSE(platform::is_ascii("\x82\xa0"));
}

}  // namespace

namespace {

TEST(Cp932, TellsUtf8AndConvertsItExactly) {
  const struct {
    const char* text;
    bool utf8;
  } cases[] = {
      {"plain", true},          {"\xE6\x97\xA5\xE6\x9C\xAC", true},  // 日本
      {"\xF0\x9F\x98\x80", true},                                    // an emoji
      {"\x93\xfa\x96\x7b", false},                                   // 日本 in code page 932
      {"\xC0\xAF", false},      {"\xE0\x80\xAF", false},             // overlong
      {"\xED\xA0\x80", false},  {"\xF4\x90\x80\x80", false},         // a surrogate, beyond U+10FFFF
      {"\xE6\x97", false},      {"\x80", false},            {"\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::is_utf8(c.text), c.utf8) << c.text;
  std::string out;
  size_t failed_at = 9;
  EXPECT_TRUE(platform::utf8_to_cp932_exact("\xE6\x97\xA5 x", out, failed_at));
  EXPECT_EQ(out, "\x93\xfa x");
  EXPECT_FALSE(platform::utf8_to_cp932_exact("ab\xE2\x82\xAC", out, failed_at));  // the euro sign
  EXPECT_EQ(failed_at, 2u);
  EXPECT_EQ(platform::utf8_length_at("ab\xE2\x82\xAC", 2), 3u);
  EXPECT_EQ(platform::utf8_length_at("\xE2\x82", 0), 1u);
}

}  // namespace
