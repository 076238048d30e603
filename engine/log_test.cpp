// Tests of LOG: reading order, lookahead, pieces of long lines, paths and the temporary name.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;
using Line = std::optional<std::string>;

// The line `n` ahead as bytes, so that zero bytes inside a line are compared too.
Line line_at(LOG& log, int n) {
  const char* text = log.line(n);
  if (!text) return std::nullopt;
  return std::string(text, static_cast<size_t>(log.line_length(n)));
}

Line next_line(LOG& log) {
  if (!log.next()) return std::nullopt;
  return line_at(log, 0);
}

// "L01\r\n" ... as a DOS file holds them, and as LOG returns them.
std::string numbered_lines(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += format_text("L%02d\r\n", i);
  return out;
}
std::string numbered(int i) { return format_text("L%02d\n", i); }

class LogTest : public ::testing::Test {
 protected:
  // Writes C:\LOGS\A.LOG and opens it.
  void open_log(const std::string& bytes) {
    prefix.write(prefix.host("LOGS\\A.LOG"), bytes);
    log.emplace();
    ASSERT_TRUE(log->set_dir("C:\\LOGS"));
    log->open("A.LOG");
  }
  // What the log file still holds after what LOG has read of it.
  std::string rest_of_file() {
    std::string rest;
    char piece[LOG::kPieceSize];
    while (int n = log->log_file()->read_piece(piece, sizeof piece)) rest.append(piece, static_cast<size_t>(n));
    return rest;
  }

  TempPrefix prefix;
  std::optional<LOG> log;
};

struct ReadCase {
  const char* title;
  std::string bytes;
  std::vector<Line> lines;  // what successive next calls return
};

const std::string k600(600, 'x');

const ReadCase kReadCases[] = {
    {"empty log", "", {std::nullopt}},
    {"three lines, then none twice", "a\r\nb\r\nc\r\n", {"a\n", "b\n", "c\n", std::nullopt, std::nullopt}},
    {"600 bytes in pieces of 255, 255, 91",
     k600 + "\r\nz\r\n",
     {std::string(255, 'x'), std::string(255, 'x'), std::string(90, 'x') + "\n", "z\n", std::nullopt}},
    {"last line without newline", "a\r\nb", {"a\n", "b", std::nullopt}},
    {"0x1A ends the log", "a\r\n\x1A" "b\r\n", {"a\n", std::nullopt}},
    {"zero byte inside a line", std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4), std::nullopt}},
    {"empty lines", "\r\n\r\n", {"\n", "\n", std::nullopt}},
};

TEST_F(LogTest, NextReturnsTheLinesInOrderAndCountsEveryCall) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.title);
    open_log(c.bytes);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(next_line(*log), c.lines[i]) << "call " << i + 1;
    EXPECT_EQ(log->line_count, static_cast<long long>(c.lines.size()));
  }
}

TEST_F(LogTest, LookingPastTheEndFromTheSecondToLastLine) {
  open_log("1\r\n2\r\n3\r\n");
  next_line(*log);
  ASSERT_EQ(next_line(*log), "2\n");
  EXPECT_EQ(line_at(*log, 1), "3\n");
  EXPECT_EQ(line_at(*log, 2), std::nullopt);
  EXPECT_EQ(line_at(*log, 5), std::nullopt);
  EXPECT_EQ(line_at(*log, 1), "3\n");
  EXPECT_EQ(line_at(*log, 0), "2\n");
  EXPECT_EQ(next_line(*log), "3\n");
  EXPECT_EQ(next_line(*log), std::nullopt);
}

// The file is drained by hand after line(19): whatever next returns afterwards can only come
// from the slots, and the first byte left in the file shows that LOG read exactly 20 lines.
TEST_F(LogTest, LinesReadAheadAreReturnedWithoutReadingAgain) {
  open_log(numbered_lines(30));
  ASSERT_EQ(next_line(*log), numbered(1));
  ASSERT_EQ(line_at(*log, 19), numbered(20));
  EXPECT_EQ(log->lookahead(), 19);
  EXPECT_EQ(rest_of_file().substr(0, 4), "L21\n");
  for (int i = 2; i <= 20; ++i) EXPECT_EQ(next_line(*log), numbered(i));
  EXPECT_EQ(next_line(*log), std::nullopt);
  EXPECT_EQ(log->line_count, 21);
}

TEST_F(LogTest, DistancesBeyondNineteenDiscardNothing) {
  for (int n : {20, 21, 25, 1000}) {
    SCOPED_TRACE(n);
    open_log(numbered_lines(40));
    next_line(*log);
    EXPECT_EQ(line_at(*log, n), std::nullopt);
    EXPECT_EQ(log->lookahead(), 0);  // nothing was read for it
    ASSERT_EQ(line_at(*log, 19), numbered(20));
    EXPECT_EQ(line_at(*log, n), std::nullopt);
    EXPECT_EQ(log->lookahead(), 19);
    EXPECT_EQ(line_at(*log, 0), numbered(1));
    for (int i = 2; i <= 21; ++i) EXPECT_EQ(next_line(*log), numbered(i));
  }
}

TEST_F(LogTest, NextPieceTakesTheContinuationHeldAheadWithoutCountingIt) {
  open_log(k600 + "\r\nz\r\n");
  next_line(*log);
  ASSERT_EQ(line_at(*log, 1), std::string(255, 'x'));  // the second piece is now held
  EXPECT_EQ(std::string(log->next_piece()), std::string(255, 'x'));
  EXPECT_EQ(std::string(log->next_piece()), std::string(90, 'x') + "\n");
  EXPECT_EQ(log->line_count, 1);
  EXPECT_EQ(next_line(*log), "z\n");
  EXPECT_EQ(log->next_piece(), nullptr);
  EXPECT_EQ(log->line_count, 2);
}

TEST_F(LogTest, ReopeningStartsAfresh) {
  open_log("a\r\nb\r\n");
  next_line(*log);
  line_at(*log, 1);
  std::strcpy(log->out_name, "OUT.TXT");
  log->space = 2;
  log->open("A.LOG");
  EXPECT_EQ(log->line_count, 0);
  EXPECT_EQ(log->lookahead(), 0);
  EXPECT_EQ(next_line(*log), "a\n");
  EXPECT_STREQ(log->out_name, "OUT.TXT");
  EXPECT_EQ(log->space, 2);
}

TEST_F(LogTest, CloseEmptiesTheSlotsAndClosesTheFile) {
  open_log("a\r\nb\r\n");
  next_line(*log);
  line_at(*log, 1);
  log->close();
  EXPECT_EQ(log->log_file(), nullptr);
  EXPECT_EQ(line_at(*log, 0), std::nullopt);
  EXPECT_EQ(line_at(*log, 1), std::nullopt);
  EXPECT_EQ(next_line(*log), std::nullopt);
}

TEST_F(LogTest, AddWrapsAroundTheRing) {
  struct Case {
    int index, delta, result;
  };
  const Case cases[] = {{0, 1, 1}, {19, 1, 0}, {0, -1, 19}, {5, 19, 4}, {5, -19, 6}, {7, 0, 7}};
  LOG ring;
  for (const Case& c : cases) EXPECT_EQ(ring.add(c.index, c.delta), c.result) << c.index << " " << c.delta;
}

TEST_F(LogTest, BadDistancesAreFatal) {
  LOG ring;
  EXPECT_FATAL(prefix, ring.add(0, 20), kLogAddFailed);
  EXPECT_FATAL(prefix, ring.add(0, -20), kLogAddFailed);
  EXPECT_FATAL(prefix, ring.line(-1), kLogLineFailed);
}

TEST_F(LogTest, FullPathJoinsTheLogDirectory) {
  struct Case {
    const char* dir;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\LOGS", "C:\\LOGS\\A.LOG"}, {"C:\\LOGS\\", "C:\\LOGS\\A.LOG"}, {"C:\\", "C:\\A.LOG"}, {"", "\\A.LOG"}};
  LOG names;
  for (const Case& c : cases) {
    ASSERT_TRUE(names.set_dir(c.dir));
    EXPECT_STREQ(names.full_path("A.LOG"), c.path) << c.dir;
  }
}

TEST_F(LogTest, FullPathRefusesWhatDoesNotFitThePathBuffer) {
  LOG names;
  std::string dir = "C:\\" + std::string(66, 'D');  // 69 bytes, a backslash and 12 are 82
  ASSERT_TRUE(names.set_dir(dir.c_str()));
  prefix.boxes().clear();
  EXPECT_THROW(names.full_path("ABCDEFGH.LOG"), support::FatalError);
  ASSERT_EQ(prefix.boxes().boxes().size(), 1u);
  EXPECT_EQ(prefix.boxes().boxes()[0].caption, kFatalCaption);
  dir.resize(66);  // 66, a backslash and 12 are 79: fits
  ASSERT_TRUE(names.set_dir(dir.c_str()));
  EXPECT_EQ(std::string(names.full_path("ABCDEFGH.LOG")), dir + "\\ABCDEFGH.LOG");
}

TEST_F(LogTest, ADirectoryThatDoesNotFitIsRefusedAndTheOldOneKept) {
  LOG names;
  ASSERT_TRUE(names.set_dir("C:\\LOGS"));
  std::string longest = "C:\\" + std::string(76, 'D');  // 79 bytes
  EXPECT_TRUE(names.set_dir(longest.c_str()));
  EXPECT_EQ(names.dir(), longest);
  EXPECT_FALSE(names.set_dir((longest + "E").c_str()));
  EXPECT_EQ(names.dir(), longest);
}

TEST_F(LogTest, NamesOfTwelveBytesOpenAndLongerOnesAreFatal) {
  prefix.write(prefix.host("LOGS\\ABCDEFGH.LOG"), "a\r\n");
  prefix.write(prefix.host("LOGS\\ABCDEFGHI.LOG"), "a\r\n");
  LOG reader;
  ASSERT_TRUE(reader.set_dir("C:\\LOGS"));
  reader.open("ABCDEFGH.LOG");
  EXPECT_STREQ(reader.name, "ABCDEFGH.LOG");
  EXPECT_STREQ(reader.next(), "a\n");
  EXPECT_FATAL(prefix, reader.open("ABCDEFGHI.LOG"), "name(ABCDEFGHI.LOG) is too long. At LOG::open.");
}

TEST_F(LogTest, AMissingLogIsFatalWithItsPathAndMode) {
  LOG reader;
  ASSERT_TRUE(reader.set_dir("C:\\LOGS"));
  EXPECT_FATAL(prefix, reader.open("NONE.LOG"), format_text(kOpenFailed, "C:\\LOGS\\NONE.LOG", "r"));
}

TEST_F(LogTest, TheRestIsMadeUnderTheFirstFreeNameInTheLogFolder) {
  struct Case {
    const char* title;
    std::vector<std::string> existing;  // paths on C:
    const char* current_dir;
    const char* temp_name;
  };
  const Case cases[] = {
      {"nothing there", {}, "C:\\", "temp$AA.AAA"},
      {"first two taken", {"LOGS\\temp$AA.AAA", "LOGS\\temp$AA.AAB"}, "C:\\", "temp$AA.AAC"},
      {"taken in the current directory only", {"temp$AA.AAA"}, "C:\\", "temp$AA.AAA"},
      {"taken in the log folder", {"LOGS\\temp$AA.AAA"}, "C:\\LOGS", "temp$AA.AAB"},
      {"taken ignoring case", {"LOGS\\TEMP$aa.aaa"}, "C:\\", "temp$AA.AAB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempPrefix fresh;
    fresh.make_dir(fresh.host("LOGS"));
    for (const std::string& p : c.existing) fresh.write(fresh.host(p), "an earlier rest");
    ASSERT_TRUE(dos::change_dir(c.current_dir));
    LOG made;
    EXPECT_STREQ(made.temp_name, "temp$XXXXXX");
    ASSERT_TRUE(made.set_dir("C:\\LOGS"));
    OpenFile rest = made.create_rest();
    EXPECT_STREQ(made.temp_name, c.temp_name);
    EXPECT_EQ(made.space, 0);
    rest.close();
    for (const std::string& p : c.existing) EXPECT_EQ(fresh.read(fresh.host(p)), "an earlier rest");
  }
}

// The pieces a DOS reader makes of `bytes`, the plain way: every CR dropped, the text ended
// at the first 0x1A, then cut after each LF and after every 255 bytes.
std::vector<std::string> text_mode_pieces(const std::string& bytes) {
  std::string text;
  for (char c : bytes.substr(0, bytes.find('\x1A')))
    if (c != '\r') text += c;
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    size_t end = std::min({nl == std::string::npos ? text.size() : nl + 1, at + LOG::kPieceSize - 1, text.size()});
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// Lines of 100 bytes with CR LF, up to `before` bytes short of the first read block's end.
std::string filler_up_to_block_end(size_t before) {
  const std::string line = std::string(98, 'f') + "\r\n";
  std::string bytes;
  size_t end = dos::DosFile::kReadBlockSize - before;
  while (bytes.size() + line.size() <= end) bytes += line;
  return bytes + std::string(end - bytes.size(), 'g');
}

struct BoundaryCase {
  const char* title;
  std::string at_boundary;  // what follows the filler; its first `before` bytes end the block
  size_t before;
};

const BoundaryCase kBoundaryCases[] = {
    {"a line split across two blocks", "\r\nsplit across\r\nnext\r\n", 8},
    {"CR LF split across the blocks", "\r\nab\r\ncd\r\n", 1 + 6},
    {"LF first in the second block", "\r\nabc\r\nnext\r\n", 6},
    {"a lone CR inside lines", "\r\na\rb\r\nc\r\r\nd\re\n", 4},
    {"a line of 254 bytes", "\r\n" + std::string(254, 'a') + "\r\nb\r\n", 300},
    {"a line of 255 bytes", "\r\n" + std::string(255, 'a') + "\r\nb\r\n", 300},
    {"a line of 256 bytes", "\r\n" + std::string(256, 'a') + "\r\nb\r\n", 300},
    {"a long line across the blocks", "\r\n" + std::string(700, 'a') + "\r\nb\r\n", 300},
    {"lines without CR across the blocks", "\nab\ncd\ne\r\n", 4},
    {"a line of only CRs before its LF", "\r\n" + std::string(600, '\r') + "\nx\r\n", 300},
    {"0x1A inside the second block", "\r\nab\r\ncd\x1A" "ef\r\n", 4},
    {"0x1A inside the first block", "\r\nab\x1A" "cd\r\n" + std::string(100, 'h'), 200},
    {"the last line without a newline", "\r\nab\r\ncd", 4},
    {"a zero byte in a line in place", std::string("\r\na\0b\r\nc\r\n", 10), 40},
};

// Each line is read with 19 lines held ahead of it, so that around the block's end the slots
// hold lines of both blocks, read in place and copied, while the block is read into again.
// The second block is a full one, so that it overwrites every byte of the first.
TEST_F(LogTest, LinesHeldAheadStayWhatTheyWereWhenTheBlockIsReadAgain) {
  const std::string second_block(dos::DosFile::kReadBlockSize, 's');
  for (const BoundaryCase& c : kBoundaryCases) {
    SCOPED_TRACE(c.title);
    std::string bytes = filler_up_to_block_end(c.before) + c.at_boundary + numbered_lines(25) + second_block;
    std::vector<std::string> pieces = text_mode_pieces(bytes);
    open_log(bytes);
    for (size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_NE(log->next(), nullptr) << "piece " << i;
      line_at(*log, LOG::kMaxAhead);
      size_t window = i + LOG::kMaxAhead < pieces.size() ? LOG::kMaxAhead : pieces.size() - 1 - i;
      for (size_t n = 0; n <= window; ++n)
        ASSERT_EQ(line_at(*log, static_cast<int>(n)), pieces[i + n]) << "piece " << i << " + " << n;
      if (window < LOG::kMaxAhead) {
        ASSERT_EQ(line_at(*log, static_cast<int>(window) + 1), std::nullopt);
      }
    }
    EXPECT_EQ(log->next(), nullptr);
  }
}

// Every text LOG hands out ends with a zero byte, as the engine reads it; in place or copied.
TEST_F(LogTest, EveryLineIsFollowedByAZeroByte) {
  std::string bytes = filler_up_to_block_end(5) + "\r\nab\r\ncd\nef\r\n" + std::string(300, 'x') + "\r\n";
  open_log(bytes);
  while (const char* text = log->next()) {
    line_at(*log, LOG::kMaxAhead);
    ASSERT_EQ(text[log->line_length(0)], 0) << std::string(text, static_cast<size_t>(log->line_length(0)));
  }
}

TEST_F(LogTest, LineTextStopsAtTheFirstZeroByteOnceOneWasRead) {
  open_log(std::string("ab\r\nc\0d\r\ne\r\n", 13));
  int length = -1;
  ASSERT_NE(log->next(), nullptr);
  EXPECT_STREQ(log->line_text(0, length), "ab\n");
  EXPECT_EQ(length, 3);  // the block holds a zero byte: every line is measured
  EXPECT_EQ(std::string(log->line_text(1, length)), "c");
  EXPECT_EQ(length, 1);
  EXPECT_EQ(log->line_length(1), 4);
  EXPECT_EQ(log->line_text(5, length), nullptr);
  EXPECT_EQ(length, 0);
}

}  // namespace
