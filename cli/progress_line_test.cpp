// When the progress line is drawn: never where its cursor codes would show as text.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLine, IsDrawnOnlyOnATerminalThatTakesCursorCodes) {
  struct Case {
    const char* what;
    bool quiet;
    bool on_terminal;
    const char* term;
    bool drawn;
  } cases[] = {
      {"a terminal", false, true, "xterm-256color", true},
      {"quiet", true, true, "xterm", false},
      {"a file or a pipe", false, false, "xterm", false},
      {"TERM=dumb", false, true, "dumb", false},
      {"TERM unset", false, true, nullptr, false},
      {"TERM empty", false, true, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_wanted(c.quiet, c.on_terminal, c.term), c.drawn) << c.what;
}

}  // namespace
