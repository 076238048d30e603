#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp932, ConvertsBothWaysAndMarksWhatCannotConvert) {
  EXPECT_EQ(platform::cp932_to_utf8("\x93\xfa\x96\x7b abc"), reinterpret_cast<const char*>(u8"日本 abc"));
  EXPECT_EQ(platform::utf8_to_cp932(reinterpret_cast<const char*>(u8"日本 abc")), "\x93\xfa\x96\x7b abc");
  EXPECT_EQ(platform::cp932_to_utf8("a\x81"), "a?");       // a lead byte at the end
  // The second byte, 0x5C, is also the ASCII backslash, so it has to be consumed together with its
  // lead byte.
  EXPECT_EQ(platform::cp932_to_utf8("\x95\x5c"), reinterpret_cast<const char*>(u8"表"));
  EXPECT_TRUE(platform::is_ascii("plain"));
  EXPECT_FALSE(platform::is_ascii("\x82\xa0"));
}

}  // namespace
