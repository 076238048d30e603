// The router's index merge on the cases where the merge rules bite: replaced and dropped
// entries, complete and partial listings, headings, blank and continuation lines.
#include "index_merge.h"

#include <gtest/gtest.h>

#include <string>

namespace router {
namespace {

// Lets the cases be written with LF alone. Both sides need it: the input to look like a real
// index, the expected text because the merge ends its lines in CR LF.
std::string crlf(std::string lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The rule holds views, so its strings must outlive the table; the literals used here do.
struct Case {
  const char* name;
  IndexRule rule;
  const char* before;
  const char* after;
};

// In the blank-line case the newer listing runs from 104 down to 103, so it drops 105 and replaces
// 103, while 101 lies below its lowest number and stays.
const Case kCases[] = {
    {"A complete listing replaces and drops the older entries",
     {"END", 0, 2, "OLD"},
     "Board list\n105 Title E\n104 Title D\n    (continued)\n103 Title C\nEND\n"
     "Board list 2\n107 Title G\n106 Title F\n105 Title E2\n104 Title D2\nEND\n",
     "Board list 2\n107 Title G\n106 Title F\n105 Title E2\n104 Title D2\nEND\n"},
    {"A listing without its key leaves the older entries below it",
     {"END", 0, 2, "OLD"},
     "Board list\n105 Title E\n104 Title D\n    (continued)\n103 Title C\nEND\n"
     "Board list 2\n107 Title G\n106 Title F\n",
     "Board list 2\n107 Title G\n106 Title F\n105 Title E\n104 Title D\n    (continued)\n103 Title C\nEND\n"},
    {"Without a key a blank line ends a listing",
     {"", 0, 2, ""},
     "List\n105 E\n103 C\n101 A\n\nList\n104 D\n103 C2\n",
     "List\n104 D\n103 C2\n101 A\n"},
    {"The last group of heading lines comes first", {"", 0, 2, ""}, "H\n105 a\nFooter\n", "Footer\n105 a\n"},
    {"A key after a blank line is a listing without entries",
     {"END", 0, 2, ""},
     "Board list\n105 Title E\n104 Title D\n\nEND\n",
     "Board list\nEND\n"},
    {"A key right after a heading is a heading line",
     {"END", 0, 2, ""},
     "Board list\n105 Title E\nBoard list 2\nEND\n",
     "Board list 2\nEND\n105 Title E\n"},
    {"The key matches in either case where it has capitals",
     {"END", 0, 2, ""},
     "L\n105 a\n104 b\nL\n105 a2\nend of list\n",
     "L\n105 a2\nEND\n"},
};

// ASSERT guards the dereference and ends the whole test when a merge gives nothing; EXPECT lets
// the remaining cases run after a mismatch.
TEST(RouterIndexMerge, MergesAsTheEngineDoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> merged = merge_index(crlf(c.before), c.rule);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(*merged, crlf(c.after));
  }
}

// No value differs from an empty text: update_index returns on it before it makes or renames a
// file.
TEST(RouterIndexMerge, LeavesAnEmptyFileAlone) { EXPECT_FALSE(merge_index("", {"END", 0, 2, ""}).has_value()); }

}  // namespace
}  // namespace router
