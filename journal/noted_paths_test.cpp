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
    noted.add(fingerprint_of(output(i)), NotedPaths::kNoted);
    if (i % 3 == 0) noted.add(fingerprint_of(output(i)), NotedPaths::kOld);
  }
  for (int i = 0; i < kPaths; ++i) {
    uint8_t expected = NotedPaths::kNoted | (i % 3 == 0 ? NotedPaths::kOld : 0);
    ASSERT_EQ(noted.marks(fingerprint_of(output(i))), expected) << output(i);
  }
  EXPECT_EQ(noted.marks(fingerprint_of(output(kPaths))), 0);
  EXPECT_EQ(noted.marks(fingerprint_of("")), 0);
}

TEST(NotedPaths, AForgottenPathIsNewAgainAndOthersStay) {
  NotedPaths noted;
  for (int i = 0; i < 3000; ++i) noted.add(fingerprint_of(output(i)), NotedPaths::kNoted);
  noted.forget(fingerprint_of(output(7)));
  EXPECT_FALSE(noted.has(fingerprint_of(output(7)), NotedPaths::kNoted));
  EXPECT_TRUE(noted.has(fingerprint_of(output(8)), NotedPaths::kNoted));
  noted.add(fingerprint_of(output(7)), NotedPaths::kLinked);
  EXPECT_EQ(noted.marks(fingerprint_of(output(7))), NotedPaths::kLinked);
  for (int i = 3000; i < 6000; ++i) noted.add(fingerprint_of(output(i)), NotedPaths::kNoted);  // grows past it
  EXPECT_EQ(noted.marks(fingerprint_of(output(7))), NotedPaths::kLinked);
}

// Paths that differ in one byte anywhere, or only in length, have fingerprints of their own.
TEST(NotedPaths, PathsOneByteApartPrintApart) {
  std::string base(40, 'a');
  PathFingerprint first = fingerprint_of(base);
  for (size_t at = 0; at < base.size(); ++at) {
    std::string other = base;
    other[at] = 'b';
    EXPECT_FALSE(fingerprint_of(other) == first) << at;
  }
  EXPECT_FALSE(fingerprint_of(base + std::string(1, '\0')) == first);
  EXPECT_FALSE(fingerprint_of(base.substr(1)) == first);
}

}  // namespace
}  // namespace journal
