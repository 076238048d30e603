#include "engine/line_buffer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/files.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Writes the buffer into a real DOS text file and gives back the bytes on disk.
std::string written(TempPrefix& prefix, const LineBuffer& buffer, const char* format) {
  OpenFile file = open_file("C:\\OUT.TXT", "w");
  buffer.write_all(file.get(), format);
  EXPECT_TRUE(file.close());
  return prefix.read(prefix.host("OUT.TXT"));
}

void append_all(LineBuffer& buffer, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) buffer.append(line.c_str());
}

struct SeekCase {
  const char* name;
  std::vector<std::string> before;
  int seek;
  std::vector<std::string> appended;
  const char* expected;  // written with "%s\n"
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class LineBufferSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(LineBufferSeek, InsertsAfterTheCursor) {
  TempPrefix prefix;
  const SeekCase& c = GetParam();
  LineBuffer buffer;
  append_all(buffer, c.before);
  buffer.seek(c.seek);
  append_all(buffer, c.appended);
  EXPECT_EQ(written(prefix, buffer, "%s\n"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBufferSeek,
    testing::Values(
        SeekCase{"AppendsKeepTheirOrder", {}, 0, {"A", "B", "C"}, "A\r\nB\r\nC\r\n"},
        SeekCase{"SeekZeroGoesToTheTop", {"A", "B", "C"}, 0, {"X"}, "X\r\nA\r\nB\r\nC\r\n"},
        SeekCase{"SeekOneInsertsAfterTheFirstLine",
                 {"A", "B", "C"},
                 1,
                 {"Y", "Z"},
                 "A\r\nY\r\nZ\r\nB\r\nC\r\n"},
        SeekCase{
            "SeekPastTheEndStopsOnTheLastLine", {"A", "B", "C"}, 10, {"W"}, "A\r\nB\r\nC\r\nW\r\n"},
        SeekCase{"SeekToTheLastLine", {"A", "B", "C"}, 3, {"W"}, "A\r\nB\r\nC\r\nW\r\n"},
        SeekCase{"NegativeSeekIsSeekZero", {"A", "B", "C"}, -1, {"W"}, "W\r\nA\r\nB\r\nC\r\n"},
        SeekCase{"SeekInAnEmptyBuffer", {}, 5, {"A"}, "A\r\n"}),
    [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST(LineBuffer, PeekAndRemoveNext) {
  LineBuffer buffer;
  EXPECT_EQ(buffer.peek(), nullptr);
  buffer.remove_next();  // nothing to remove: no effect
  EXPECT_TRUE(buffer.empty());

  append_all(buffer, {"A", "B", "C"});
  buffer.seek(0);
  ASSERT_NE(buffer.peek(), nullptr);
  EXPECT_STREQ(buffer.peek(), "A");
  EXPECT_EQ(buffer.peek_length(), 1u);
  buffer.remove_next();
  EXPECT_STREQ(buffer.peek(), "B");  // the cursor is still on the head
  buffer.append("Q");
  EXPECT_STREQ(buffer.peek(), "B");

  buffer.seek(10);
  EXPECT_EQ(buffer.peek(), nullptr);
  EXPECT_EQ(buffer.peek_length(), 0u);
  buffer.remove_next();

  TempPrefix prefix;
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "Q\r\nB\r\nC\r\n");
}

TEST(LineBuffer, RemovingTheLastLineLeavesTheCursorAtTheEnd) {
  TempPrefix prefix;
  LineBuffer buffer;
  append_all(buffer, {"A", "B"});
  buffer.seek(1);
  buffer.remove_next();
  buffer.append("C");
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "A\r\nC\r\n");
}

TEST(LineBuffer, ClearEmptiesTheBufferAndResetsTheCursor) {
  TempPrefix prefix;
  LineBuffer buffer;
  append_all(buffer, {"A", "B", "C"});
  buffer.seek(2);
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.peek(), nullptr);
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "");
  buffer.append("N");
  buffer.append("M");
  EXPECT_FALSE(buffer.empty());
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "N\r\nM\r\n");
}

TEST(LineBuffer, PiecesOfALongLineWrittenWithPercentSFormOneLine) {
  TempPrefix prefix;
  LineBuffer buffer;
  append_all(buffer, {"first\n", std::string(255, 'x'), std::string(100, 'y') + "\n", "last\n"});
  EXPECT_EQ(written(prefix, buffer, "%s"),
            "first\r\n" + std::string(255, 'x') + std::string(100, 'y') + "\r\nlast\r\n");
  // Writing leaves the lines and the cursor as they were.
  buffer.append("after\n");
  EXPECT_EQ(written(prefix, buffer, "%s").substr(7 + 355 + 2), "last\r\nafter\r\n");
}

TEST(LineBuffer, FormatBytesAroundTheLineAreWrittenAsTheyAre) {
  TempPrefix prefix;
  LineBuffer buffer;
  buffer.append("50%");
  EXPECT_EQ(written(prefix, buffer, "[%s]%d\n"), "[50%]%d\r\n");
}

TEST(LineBuffer, LinesKeepZeroBytesAndEmptyLines) {
  TempPrefix prefix;
  LineBuffer buffer;
  buffer.append("a\0b", 3);
  buffer.append("");
  buffer.seek(0);
  EXPECT_EQ(buffer.peek_length(), 3u);
  EXPECT_EQ(written(prefix, buffer, "%s\n"), std::string("a\0b\r\n\r\n", 7));
}

// A length below 255 is kept in one byte, a longer one in five.
TEST(LineBuffer, LengthsOnBothSidesOfTheShortForm) {
  TempPrefix prefix;
  LineBuffer buffer;
  const size_t lengths[] = {0, 1, 253, 254, 255, 256, 65536};
  std::string expected;
  for (size_t length : lengths) {
    std::string line(length, static_cast<char>('a' + length % 26));
    buffer.append(line.data(), line.size());
    expected += line + "\r\n";
  }
  for (int i = 0; i < static_cast<int>(std::size(lengths)); ++i) {
    buffer.seek(i);
    ASSERT_NE(buffer.peek(), nullptr);
    EXPECT_EQ(buffer.peek_length(), lengths[i]);
    EXPECT_TRUE(std::string(buffer.peek()) == std::string(lengths[i], static_cast<char>('a' + lengths[i] % 26)));
  }
  EXPECT_EQ(written(prefix, buffer, "%s\n"), expected);
}

TEST(LineBuffer, HoldsLinesAcrossManyChunksAndVeryLongLines) {
  TempPrefix prefix;
  LineBuffer buffer;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 61), '.');
    if (i == 7000) line = std::string(300000, 'L');  // larger than any chunk
    buffer.append(line.c_str());
    expected += line + "\r\n";
  }
  EXPECT_EQ(written(prefix, buffer, "%s\n"), expected);
  buffer.seek(7000);
  EXPECT_EQ(buffer.peek_length(), 300000u);
  buffer.clear();
  buffer.append("again");
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "again\r\n");
}

}  // namespace
