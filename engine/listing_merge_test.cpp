// ListingMerge on texts held in memory: the merged lines and the counts of a merge.
#include "engine/listing_merge.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each case merges a text held in memory under one UPDATE argument, then compares the merged lines
// and the three counts with the expected ones.
struct ListingCase {
  // Ends the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* name;
  const char* argument;
  const char* text;
  Lines merged;
  int added;
  int replaced;
  int dropped;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class MergeOfListings : public testing::TestWithParam<ListingCase> {};

TEST_P(MergeOfListings, GivesTheMergedLinesAndCounts) {
  const ListingCase& c = GetParam();
  UpdateArgument argument(c.argument);
  ListingMerge merge(argument);
  // TextLines keeps only a reference, so the text needs a named string that outlives the merge.
  std::string text = c.text;
  TextLines lines(text);
  ASSERT_TRUE(merge.merge(lines));
  Lines merged;
  merge.for_each_line([&](const char* line, size_t length) { merged.emplace_back(line, length); });
  EXPECT_EQ(merged, c.merged);
  EXPECT_EQ(merge.added(), c.added);
  EXPECT_EQ(merge.replaced(), c.replaced);
  EXPECT_EQ(merge.dropped(), c.dropped);
}

// In the first case 105, 104, 103, 107 and 106 count as added, 105 and 104 as replaced, and the
// second END drops 103; "(more)" goes uncounted, its number being below 1. In the second, 104
// passes over 105, which is dropped, and finds no stored 104, so it is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeOfListings,
    testing::Values(
        ListingCase{"ACompleteListingReplacesShownEntriesAndDropsTheRest", "END,1,3",
                    "Board list\n105 E\n104 D\n    (more)\n103 C\nEND\n"
                    "Board list 2\n107 G\n106 F\n105 E2\n104 D2\nEND\n",
                    {"Board list 2", "107 G", "106 F", "105 E2", "104 D2", "END"}, 5, 2, 1},
        ListingCase{"APartialListingKeepsTheOlderEntriesBelowIt", ",1,3",
                    "List\n105 E\n103 C\n101 A\nList\n106 F\n104 D\n",
                    {"List", "106 F", "104 D", "103 C", "101 A"}, 5, 0, 1},
        ListingCase{"AnIndexOfOneListingTakesEveryEntryIn", ",1,3", "List\n102 B\n101 A",
                    {"List", "102 B", "101 A"}, 2, 0, 0}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// Without even a newline the first read fails; a lone newline would count as a line.
TEST(MergeOfNoListing, AnEmptyTextIsNoIndex) {
  UpdateArgument argument(",1,3");
  ListingMerge merge(argument);
  std::string text;
  TextLines lines(text);
  EXPECT_FALSE(merge.merge(lines));
}

}  // namespace
