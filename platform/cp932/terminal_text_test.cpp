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
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(platform::escape_controls(c.text), c.expected) << c.what;
}

}  // namespace
