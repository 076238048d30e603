// The noted paths keep each path's marks apart from every other's, through the table's growth
// and after a path is forgotten.
#include "journal/noted_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace journal {
namespace {

std::string output(int i) { return "/home/user/logs/out/9106" + std::to_string(i) + ".1" + std::to_string(i % 7); }

TEST(NotedPaths, MarksStayWithTheirPathAsTheTableGrows) {
  NotedPaths noted;
  constexpr int kPaths = 20000;
  for (int i = 0; i < kPaths; ++i) {
    noted.add(print_of(output(i)), NotedPaths::kNoted);
    if (i % 3 == 0) noted.add(print_of(output(i)), NotedPaths::kOld);
  }
  for (int i = 0; i < kPaths; ++i) {
    uint8_t expected = NotedPaths::kNoted | (i % 3 == 0 ? NotedPaths::kOld : 0);
    ASSERT_EQ(noted.marks(print_of(output(i))), expected) << output(i);
  }
  EXPECT_EQ(noted.marks(print_of(output(kPaths))), 0);
  EXPECT_EQ(noted.marks(print_of("")), 0);
}

TEST(NotedPaths, AForgottenPathIsNewAgainAndOthersStay) {
  NotedPaths noted;
  for (int i = 0; i < 3000; ++i) noted.add(print_of(output(i)), NotedPaths::kNoted);
  noted.forget(print_of(output(7)));
  EXPECT_FALSE(noted.has(print_of(output(7)), NotedPaths::kNoted));
  EXPECT_TRUE(noted.has(print_of(output(8)), NotedPaths::kNoted));
  noted.add(print_of(output(7)), NotedPaths::kKept);
  EXPECT_EQ(noted.marks(print_of(output(7))), NotedPaths::kKept);
  for (int i = 3000; i < 6000; ++i) noted.add(print_of(output(i)), NotedPaths::kNoted);  // grows past it
  EXPECT_EQ(noted.marks(print_of(output(7))), NotedPaths::kKept);
}

// Paths that differ in one byte anywhere, or only in length, have prints of their own.
TEST(NotedPaths, PathsOneByteApartPrintApart) {
  std::string base(40, 'a');
  PathPrint first = print_of(base);
  for (size_t at = 0; at < base.size(); ++at) {
    std::string other = base;
    other[at] = 'b';
    EXPECT_FALSE(print_of(other) == first) << at;
  }
  EXPECT_FALSE(print_of(base + std::string(1, '\0')) == first);
  EXPECT_FALSE(print_of(base.substr(1)) == first);
}

}  // namespace
}  // namespace journal
