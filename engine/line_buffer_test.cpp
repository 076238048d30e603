/*
 * Checks a buffer's behaviour both when it holds plain lines and when it is held for a text file.
 * The first tests append, seek, remove and clear by hand, then compare the bytes of a DOS text
 * file the buffer was written to. The later ones run one script of steps on a buffer of each kind
 * and treat the plain one as the reference, so no expected text is spelled out. They compare
 * before any further seek as well as after, since a seek changes how the lines are held.
 */
#include "engine/line_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "support/files.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Writes the buffer into a real DOS text file and gives back the bytes on disk.
std::string written(TempPrefix& prefix, const LineBuffer& buffer, const char* format) {
  // Text mode writes each LF as CR LF, which is why the expected strings hold "\r\n" where the
  // format has "\n". Mode "w" starts the file anew, so a test may call this several times.
  OpenFile file = open_file("C:\\OUT.TXT", "w");
  buffer.write_all(file.get(), format);
  EXPECT_TRUE(file.close());
  return prefix.read(prefix.host("OUT.TXT"));
}

void append_all(LineBuffer& buffer, const std::vector<std::string>& lines) {
  // Without a length the text ends at its first zero byte; lines that hold zero bytes must be
  // appended with their length instead.
  for (const std::string& line : lines) buffer.append(line.c_str());
}

struct SeekCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters and
  // digits.
  const char* name;
  std::vector<std::string> before;
  int seek;
  std::vector<std::string> appended;
  const char* expected;  // written with "%s\n"
};

// GoogleTest finds this by argument lookup and shows the name on a failure; without it the raw
// bytes of the struct would be printed.
void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class LineBufferSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(LineBufferSeek, InsertsAfterTheCursor) {
  TempPrefix prefix;
  const SeekCase& c = GetParam();
  for (LineBuffer::Held held : {LineBuffer::Held::kAsLines, LineBuffer::Held::kForTextFile}) {
    // In the second round the lines of `before` are held converted until the seek, so the
    // insertion in the middle also tests turning them back into lines.
    LineBuffer buffer(held);
    append_all(buffer, c.before);
    buffer.seek(c.seek);
    append_all(buffer, c.appended);
    EXPECT_EQ(written(prefix, buffer, "%s\n"), c.expected);
  }
}

// Each append moves the cursor, so a run of appends keeps its order: with A, B, C and seek 1 the
// cursor is on A, Y goes after A, Z after Y, giving A Y Z B C.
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

class LineBufferKinds : public testing::TestWithParam<LineBuffer::Held> {};

std::string held_name(const testing::TestParamInfo<LineBuffer::Held>& info) {
  return info.param == LineBuffer::Held::kAsLines ? "AsLines" : "ForTextFile";
}

INSTANTIATE_TEST_SUITE_P(Both, LineBufferKinds,
                         testing::Values(LineBuffer::Held::kAsLines, LineBuffer::Held::kForTextFile), held_name);

TEST_P(LineBufferKinds, PeekAndRemoveNext) {
  LineBuffer buffer(GetParam());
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
  // Goes between the head and B and takes the cursor along, so the next line is still B.
  buffer.append("Q");
  EXPECT_STREQ(buffer.peek(), "B");

  // Three lines are left, Q, B and C, so the seek stops on C and nothing follows it.
  buffer.seek(10);
  EXPECT_EQ(buffer.peek(), nullptr);
  EXPECT_EQ(buffer.peek_length(), 0u);
  buffer.remove_next();

  TempPrefix prefix;
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "Q\r\nB\r\nC\r\n");
}

TEST_P(LineBufferKinds, RemovingTheLastLineLeavesTheCursorAtTheEnd) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  append_all(buffer, {"A", "B"});
  buffer.seek(1);
  // Takes out B, the last line, so A has to become the end of the list; the next append must link
  // after A and not after the dropped line.
  buffer.remove_next();
  buffer.append("C");
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "A\r\nC\r\n");
}

TEST_P(LineBufferKinds, ClearEmptiesTheBufferAndResetsTheCursor) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  append_all(buffer, {"A", "B", "C"});
  // Leaves the cursor on B, so that `clear` has a cursor to bring back to the head as well as
  // lines to drop.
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

TEST_P(LineBufferKinds, PiecesOfALongLineWrittenWithPercentSFormOneLine) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  append_all(buffer, {"first\n", std::string(255, 'x'), std::string(100, 'y') + "\n", "last\n"});
  EXPECT_EQ(written(prefix, buffer, "%s"),
            "first\r\n" + std::string(255, 'x') + std::string(100, 'y') + "\r\nlast\r\n");
  // Writing leaves the lines and the cursor as they were.
  buffer.append("after\n");
  // Skips "first\r\n" (7 bytes), the joined 255 + 100 bytes and their CR LF (2).
  EXPECT_EQ(written(prefix, buffer, "%s").substr(7 + 355 + 2), "last\r\nafter\r\n");
}

TEST_P(LineBufferKinds, FormatBytesAroundTheLineAreWrittenAsTheyAre) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  buffer.append("50%");
  // Neither the percent sign in the line nor the "%d" in the format is taken as a conversion; only
  // "%s" is replaced.
  EXPECT_EQ(written(prefix, buffer, "[%s]%d\n"), "[50%]%d\r\n");
}

TEST_P(LineBufferKinds, LinesKeepZeroBytesAndEmptyLines) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  buffer.append("a\0b", 3);
  buffer.append("");
  buffer.seek(0);
  EXPECT_EQ(buffer.peek_length(), 3u);
  // Seven bytes: a, zero, b, CR LF, then the CR LF of the empty line, which still counts as a
  // line.
  EXPECT_EQ(written(prefix, buffer, "%s\n"), std::string("a\0b\r\n\r\n", 7));
}

// A length below 255 is kept in one byte, a longer one in five.
TEST_P(LineBufferKinds, LengthsOnBothSidesOfTheShortForm) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  const size_t lengths[] = {0, 1, 253, 254, 255, 256, 65536};
  std::string expected;
  for (size_t length : lengths) {
    // The letter depends on the length, so neighbouring lines differ and a line found at the wrong
    // place shows.
    std::string line(length, static_cast<char>('a' + length % 26));
    buffer.append(line.data(), line.size());
    expected += line + "\r\n";
  }
  for (int i = 0; i < static_cast<int>(std::size(lengths)); ++i) {
    // The cursor stands on line `i` counted from 1, so `peek` gives the one at index `i` counted
    // from 0; `seek(0)` gives the first.
    buffer.seek(i);
    ASSERT_NE(buffer.peek(), nullptr);
    EXPECT_EQ(buffer.peek_length(), lengths[i]);
    // Reading the text as a C string also checks the zero byte after it. Comparing inside
    // EXPECT_TRUE keeps a failure from printing up to 65536 bytes.
    EXPECT_TRUE(std::string(buffer.peek()) == std::string(lengths[i], static_cast<char>('a' + lengths[i] % 26)));
  }
  EXPECT_EQ(written(prefix, buffer, "%s\n"), expected);
}

TEST_P(LineBufferKinds, HoldsLinesAcrossManyChunksAndVeryLongLines) {
  TempPrefix prefix;
  LineBuffer buffer(GetParam());
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    // The varying number of dots, 0 to 60, makes lines meet the ends of chunks at different
    // places.
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 61), '.');
    if (i == 7000) line = std::string(300000, 'L');  // larger than any chunk
    buffer.append(line.c_str());
    expected += line + "\r\n";
  }
  EXPECT_EQ(written(prefix, buffer, "%s\n"), expected);
  buffer.seek(7000);
  EXPECT_EQ(buffer.peek_length(), 300000u);
  buffer.clear();
  // The buffer must be usable again after `clear` has dropped many chunks and the one very long
  // line.
  buffer.append("again");
  EXPECT_EQ(written(prefix, buffer, "%s\n"), "again\r\n");
}

// A text file's buffer holds the lines appended at its end in their converted form; whatever
// is done to it, it must give back exactly what a buffer of lines gives.
struct Step {
  // `kPiece` goes through `append_piece`, so its text may hold an LF only as its last byte;
  // `kAppend` takes any bytes.
  enum Kind { kAppend, kPiece, kSeek, kClear } kind;
  std::string text;
  int n = 0;
};

Step add(std::string text) { return {Step::kAppend, std::move(text)}; }
Step piece(std::string text) { return {Step::kPiece, std::move(text)}; }
Step seek(int n) { return {Step::kSeek, "", n}; }
Step clear() { return {Step::kClear, ""}; }

// The number in each line makes a lost or misplaced one show, and the 0 to 46 dashes vary the
// lengths. The single LF at the end meets the condition of `append_piece`.
std::vector<Step> many_lines(int count, const std::string& tag) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i)
    steps.push_back(piece(tag + std::to_string(i) + std::string(static_cast<size_t>(i % 47), '-') + "\n"));
  return steps;
}

std::vector<Step> joined(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const std::vector<Step>& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

struct HeldCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

// What `newline_count` and `text_size` should give, worked out from the steps alone.
struct Counts {
  long long newlines = 0;
  long long bytes = 0;
};

Counts run_steps(LineBuffer& buffer, const std::vector<Step>& steps) {
  Counts counts;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kAppend:
      case Step::kPiece:
        if (step.kind == Step::kAppend) buffer.append(step.text.data(), step.text.size());
        else buffer.append_piece(step.text.data(), step.text.size());
        // An appended text may hold several LFs: "a\nb\n" is one line of the buffer but adds two
        // here.
        counts.newlines += std::count(step.text.begin(), step.text.end(), '\n');
        // The size before writing, so an LF counts as one byte although the file gets CR LF.
        counts.bytes += static_cast<long long>(step.text.size());
        break;
      case Step::kSeek:
        // The counts stay as they are: a seek changes the form of the lines, not their text.
        buffer.seek(step.n);
        break;
      case Step::kClear:
        buffer.clear();
        // Both totals run from the last `clear`, so they start again at zero.
        counts = {};
        break;
    }
  }
  return counts;
}

std::vector<std::string> lines_of(const LineBuffer& buffer) {
  std::vector<std::string> lines;
  buffer.for_each_line([&](const char* text, size_t length) {
    // Callers may read a line as a C string, so a zero byte must follow it in either form.
    EXPECT_EQ(text[length], 0);
    lines.emplace_back(text, length);
  });
  return lines;
}

class HeldForATextFile : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldForATextFile, GivesWhatABufferOfLinesGives) {
  TempPrefix prefix;
  LineBuffer lines(LineBuffer::Held::kAsLines);
  LineBuffer text(LineBuffer::Held::kForTextFile);
  run_steps(lines, GetParam().steps);
  // Only these counts are compared, since the totals are defined just for a buffer held for a text
  // file.
  Counts counts = run_steps(text, GetParam().steps);
  EXPECT_EQ(text.newline_count(), counts.newlines);
  EXPECT_EQ(text.text_size(), counts.bytes);
  EXPECT_EQ(text.empty(), lines.empty());
  EXPECT_EQ(lines_of(text), lines_of(lines));
  EXPECT_EQ(written(prefix, text, "%s"), written(prefix, lines, "%s"));
  // The brackets show where each line begins and ends; "%s" alone would also match if two lines
  // had been merged.
  EXPECT_EQ(written(prefix, text, "<%s>\n"), written(prefix, lines, "<%s>\n"));
  // Seeking turns the lines held converted into lines of their own, counted one by one.
  size_t count = lines_of(lines).size();
  // Up to 49 lines the step is 1 and every position is tried, the end included; 8001 lines give a
  // step of 161 and 50 seeks.
  for (size_t i = 0; i <= count; i += 1 + count / 50) {
    lines.seek(static_cast<int>(i));
    text.seek(static_cast<int>(i));
    ASSERT_EQ(text.peek_length(), lines.peek_length()) << i;
    // An empty line and no line both have length 0, so the pointers must tell them apart.
    if (lines.peek()) EXPECT_EQ(std::string(text.peek(), text.peek_length()), std::string(lines.peek(), lines.peek_length()));
    else EXPECT_EQ(text.peek(), nullptr);
  }
  EXPECT_EQ(written(prefix, text, "%s"), written(prefix, lines, "%s"));
}

// The longest piece a log read gives, with no LF, so that the next piece continues the same line
// of text.
const std::string kLongPiece(255, 'x');

// A seek counts appended pieces, not lines of the file. After "first\n" and two long pieces, seek
// 2 stands on the first long piece, so "said\n" lands in the middle of the long line. Likewise
// "x\n", "end", "\n" with seek 2 puts "mid\n" before the last newline, giving "x\nendmid\n\n".
// Seeks such as 999 go back to the end, after which appends are held converted again behind lines
// that are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldForATextFile,
    testing::Values(
        HeldCase{"NothingHeld", {}},
        HeldCase{"SeekWithNothingHeld", {seek(0), add("a\n"), seek(3), add("b\n")}},
        HeldCase{"LocateAfterManyLinesAcrossSeveralChunks",
                 joined({many_lines(5000, "L"), {seek(3210), add("said\n"), seek(999999)}, many_lines(3000, "M")})},
        HeldCase{"LocateAfterAnOverLongLine",
                 {piece("first\n"), piece(kLongPiece), piece(kLongPiece), piece("tail\n"), seek(2), add("said\n"),
                  piece("after\n")}},
        HeldCase{"LocateAfterSay",
                 joined({{add("head\n")}, many_lines(10, "S"), {seek(1), add("second\n"), seek(999)}, many_lines(10, "T"),
                         {seek(1)}})},
        HeldCase{"TheNewlineAddedAfterALastLineWithoutOne", {piece("x\n"), piece("end"), piece("\n"), seek(2), add("mid\n")}},
        HeldCase{"LinesWithLfsInsideCrsZeroBytesAndNoBytes",
                 {add("a\nb\n"), add(""), add("c\r\n"), add(std::string("z\0\n", 3)), add("\r"), add("\n"),
                  add("no newline"), add("\n\n"), add(""), seek(3), add("X\n"), seek(99), add("")}},
        HeldCase{"ALineLongerThanAnyChunk", {piece("a\n"), add(std::string(300000, 'L') + "\n"), piece("b\n"), seek(1), add("top\n")}},
        HeldCase{"LocateTwiceWithAppendsAtTheEndBetween",
                 joined({many_lines(40, "A"), {seek(2), add("one\n"), seek(100)}, many_lines(40, "B"), {seek(60), add("two\n")}})},
        HeldCase{"ClearBetweenOutputs",
                 joined({many_lines(3000, "C"), {seek(5), clear()}, many_lines(3000, "D"), {clear()}, many_lines(7, "E"),
                         {seek(1), add("x\n")}})}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

}  // namespace
