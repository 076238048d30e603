#include "capture_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "text_sink.h"
#include "vocabulary.h"

namespace loggen {
namespace {

std::string generate(std::uint64_t seed, int sessions, LogKind kind = LogKind::archive) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  {
    // The block ends the sink before the file is read back. The writer refers to the sink, so it
    // is declared second and destroyed first.
    TextSink sink(file);
    CaptureWriter writer(seed, sink, kind);
    for (int i = 0; i < sessions; ++i) writer.session();
  }
  std::string bytes;
  std::rewind(file);
  char piece[65536];
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;) bytes.append(piece, n);
  std::fclose(file);
  return bytes;
}

// Lines without their CR LF; fails the test on a line end of another kind.
std::vector<std::string> lines_of(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A plain byte search is enough, because the second byte of a CP932 character is 0x40 or higher
  // and cannot be a line feed.
  for (std::size_t lf; (lf = log.find('\n', start)) != std::string::npos; start = lf + 1) {
    // For "AB" with CR LF, lf is 3, the byte before it is the CR, and the two bytes from 0 are
    // kept. Testing lf > start first keeps a bare line feed from being judged by the previous
    // line's end.
    EXPECT_TRUE(lf > start && log[lf - 1] == '\r') << "line " << lines.size() + 1;
    lines.push_back(log.substr(start, lf - start - 1));
  }
  EXPECT_EQ(start, log.size()) << "the log ends inside a line";
  return lines;
}

// First bytes of two-byte CP932 characters. The gap between the ranges holds the single-byte
// katakana.
bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

class CaptureWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!words::texts_are_cp932()) GTEST_SKIP() << "built without the CP932 execution charset";
  }
};

TEST_F(CaptureWriterTest, SameSeedGivesSameLog) {
  EXPECT_EQ(generate(7, 30), generate(7, 30));
  EXPECT_NE(generate(7, 30), generate(8, 30));
}

TEST_F(CaptureWriterTest, LinesAreWholeCp932TextEndingInCrLf) {
  std::vector<std::string> lines = lines_of(generate(1, 300));
  int long_lines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() > 254) ++long_lines;
    for (std::size_t k = 0; k < line.size(); ++k) {
      auto c = static_cast<unsigned char>(line[k]);
      // lines_of() removes just the one CR before the line feed, so one found here is a stray.
      ASSERT_NE(c, '\r') << "line " << i + 1;
      if (!is_lead(c)) continue;
      ASSERT_LT(k + 1, line.size()) << "half a character at the end of line " << i + 1;
      // Steps over the second byte as well; it may lie in the range of first bytes and would
      // otherwise be taken for the start of another character.
      auto trail = static_cast<unsigned char>(line[++k]);
      ASSERT_TRUE(trail >= 0x40 && trail <= 0xFC && trail != 0x7F) << "line " << i + 1;
    }
  }
  EXPECT_GT(long_lines, 0) << "a few lines should be longer than a line buffer";
  EXPECT_LT(long_lines * 100, static_cast<int>(lines.size()));
}

const std::string kListHeading = "=== 電子会議室一覧";
const std::string kListEnd = "=== 以上 ===";

// The lengths of the board lists, checking that each counts down in its first three columns,
// which the index updates of the benchmark's scripts rely on.
std::vector<int> board_lists(const std::vector<std::string>& lines) {
  std::vector<int> lengths;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(kListHeading)) continue;
    // Higher than any three-digit number, so the first board passes the comparison.
    int previous = 1000, boards = 0;
    // Moves the outer loop's index, so the search for the next heading goes on after this list.
    for (++i; i < lines.size() && lines[i] != kListEnd; ++i) {
      if (lines[i].starts_with("   ")) continue;  // a note under the board before
      int number = std::stoi(lines[i].substr(0, 3));
      EXPECT_LT(number, previous) << "line " << i + 1;
      EXPECT_LT(lines[i].size(), 80u) << "line " << i + 1;
      previous = number;
      ++boards;
    }
    EXPECT_LT(i, lines.size()) << "a board list without its end line";
    lengths.push_back(boards);
  }
  return lengths;
}

TEST_F(CaptureWriterTest, BoardListsCountDownInTheFirstThreeColumns) {
  // About 180 lists are expected, at nine sessions in ten; the bound guards against a check that
  // passes because it found none.
  EXPECT_GT(board_lists(lines_of(generate(3, 200))).size(), 100u);
}

// A list at every session, as long at the end as at the start; only the 5 followed boards read.
TEST_F(CaptureWriterTest, TheListsKindStartsEverySessionFromAListOfSteadyLength) {
  const int sessions = 2000;
  std::vector<std::string> lines = lines_of(generate(3, sessions, LogKind::lists));
  std::vector<int> lengths = board_lists(lines);
  ASSERT_EQ(lengths.size(), static_cast<std::size_t>(sessions));
  // The first new board comes only in session 160, so the first list has the starting length.
  EXPECT_EQ(lengths.front(), 18);
  // Twelve boards open in 2000 sessions, which would make 30 without closings. The small margin
  // over 18 allows for boards waiting to be closed.
  for (int boards : lengths) EXPECT_LE(boards, 20);
  std::set<std::string> read;
  // The bracket takes two bytes in CP932, so index 2 is the first byte after it.
  for (const std::string& line : lines)
    if (line.starts_with("【") && std::isdigit(static_cast<unsigned char>(line[2])))  // not 【お知らせ】
      read.insert(line.substr(0, line.find("】")));
  EXPECT_EQ(read.size(), 5u);
}

// The text of each board list, from its heading to its end line.
std::vector<std::string> board_list_texts(const std::vector<std::string>& lines) {
  std::vector<std::string> lists;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(kListHeading)) continue;
    std::string text;
    for (; i < lines.size() && lines[i] != kListEnd; ++i) text += lines[i] + "\n";
    lists.push_back(text);
  }
  return lists;
}

// Every list of the steady kind the same text, heading included, from the first session on.
TEST_F(CaptureWriterTest, TheSteadyKindShowsTheSameBoardListAtEverySession) {
  const int sessions = 500;
  std::vector<std::string> lines = lines_of(generate(3, sessions, LogKind::steady));
  std::vector<std::string> lists = board_list_texts(lines);
  ASSERT_EQ(lists.size(), static_cast<std::size_t>(sessions));
  for (const std::string& list : lists) ASSERT_EQ(list, lists.front());
  EXPECT_EQ(board_lists(lines).front(), 18);
}

// One-line messages numbered 1, 2, 3... through the whole log, in 8 digits, each a header and
// one line, some 90 bytes a message with the sessions around them.
TEST_F(CaptureWriterTest, TheMessagesKindNumbersEveryMessageOnceThroughTheLog) {
  std::string log = generate(3, 40, LogKind::messages);
  std::vector<std::string> lines = lines_of(log);
  const std::string header = "番号 ";
  long expected = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(header)) continue;
    ASSERT_EQ(lines[i].substr(header.size(), 8), std::to_string(100000000 + expected).substr(1)) << "line " << i + 1;
    ASSERT_LT(i + 1, lines.size());
    EXPECT_FALSE(lines[i + 1].starts_with(header) || lines[i + 1].empty()) << "line " << i + 2;
    ++expected;
  }
  long messages = expected - 1;
  EXPECT_GE(messages, 40 * 200);
  EXPECT_LE(messages, 40 * 400);
  EXPECT_GT(static_cast<long>(log.size()) / messages, 80);
  EXPECT_LT(static_cast<long>(log.size()) / messages, 100);
}

TEST_F(CaptureWriterTest, EverySessionEndsWithTheLostCarrier) {
  std::vector<std::string> lines = lines_of(generate(5, 50));
  int dials = 0, carriers = 0;
  for (const std::string& line : lines) {
    dials += line.starts_with("ATDT");
    carriers += line == "NO CARRIER";
  }
  EXPECT_EQ(dials, 50);
  EXPECT_EQ(carriers, 50);
}

}  // namespace
}  // namespace loggen
