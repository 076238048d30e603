#include "platform/cp932/terminal_text.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
  const char* what;
  std::string text;
  std::string expected;
};

TEST(TerminalText, ControlCharactersAreSpeltOut) {
  const EscapeCase cases[] = {
      {"plain text stays", "C:\\OUT\\A.TXT", "C:\\OUT\\A.TXT"},
      {"an escape sequence", "A\x1b[2JB", "A\\x1B[2JB"},
      {"carriage return, bell and backspace", "a\rb\ac\bd", "a\\x0Db\\x07c\\x08d"},
      {"delete", "x\x7fy", "x\\x7Fy"},
      {"a C1 control (CSI)", "x\xc2\x9by", "x\\xC2\\x9By"},
      {"letters beyond ASCII stay", "\xc2\xa9 \xe6\x97\xa5", "\xc2\xa9 \xe6\x97\xa5"},
      {"a lone C2 at the end stays", "x\xc2", "x\xc2"},
      {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
      // Either side of each range's ends.
      {"0x1F, the last C0 control", "a\x1f" "b", "a\\x1Fb"},
      {"0x20, the space after the C0 controls, stays", "a\x20" "b", "a b"},
      {"0x7E, the last character before delete, stays", "a\x7e" "b", "a~b"},
      {"C2 80, the first C1 control", "a\xc2\x80" "b", "a\\xC2\\x80b"},
      {"C2 9F, the last C1 control", "a\xc2\x9f" "b", "a\\xC2\\x9Fb"},
      {"C2 A0, the no-break space after the C1 controls, stays", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
      {"C2 7F: delete after a lone C2", "a\xc2\x7f" "b", "a\xc2\\x7Fb"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(platform::escape_controls(c.text), c.expected) << c.what;
}

}  // namespace
