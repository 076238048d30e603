/*
 * Checks IndexUpdate from outside: a test writes an index file under a temporary prefix, runs one
 * update with a given argument, and compares the bytes that are left. The IndexFile fixture holds
 * the prefix and the helpers, and two parameterized suites build on it, one for merges that
 * succeed and one for arguments that are refused. Single tests cover what a table of lines can't
 * express, such as backups, line endings, the end mark and a missing file. Each test has to write
 * the index before it calls the update, except where the missing file is the point.
 */
#include "engine/index_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;
using Lines = std::vector<std::string>;

// Has to name the same file as host() does by default, since the update opens it by this DOS path
// while the tests read and write it by its host path.
constexpr char kIndexPath[] = "C:\\IDX\\LIST.TXT";

// The index file as the DOS program keeps it: every line ended by CR LF.
std::string dos_lines(const Lines& lines) {
  // No lines give an empty string, which is how the OnlyBlankLines case expects a file of zero
  // bytes.
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

class IndexFile : public testing::Test {
 protected:
  std::string host(const char* name = "LIST.TXT") {
    return prefix_.host(std::string("IDX\\") + name);
  }
  void write(const std::string& bytes) { prefix_.write(host(), bytes); }
  std::string read(const char* name = "LIST.TXT") { return prefix_.read(host(name)); }
  bool exists(const char* name) { return prefix_.exists(host(name)); }
  // Builds the object, runs it and reports whether the argument was accepted. A refused argument
  // still goes through run(), which then only shows the box.
  bool update(const char* argument) {
    IndexUpdate index(kIndexPath, argument);
    index.run();
    return index.accepted();
  }

  // gtest makes a new fixture object for each test, so files and recorded boxes don't carry over
  // from one case to the next.
  TempPrefix prefix_;
};

// Two complete listings, older first, each closed by END. Entries 105 and 104 are in both with
// different titles, and 103 with the older one only, so the result shows which listing a line came
// from. The first nine lines end after 106 of the second listing, before its END: there the older
// 105, 104 with its continuation line, and 103 must survive.
const Lines kBoardLists = {
    "Board list",   "105 Title E", "104 Title D", "    (continued)", "103 Title C",  "END",
    "Board list 2", "107 Title G", "106 Title F", "105 Title E2",    "104 Title D2", "END",
};

struct MergeCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within its suite.
  const char* name;
  const char* argument;
  Lines before;
  Lines after;
};

// gtest finds this by argument lookup and prints the case name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class IndexMerge : public IndexFile, public testing::WithParamInterface<MergeCase> {};

TEST_P(IndexMerge, RewritesTheFile) {
  const MergeCase& c = GetParam();
  write(dos_lines(c.before));
  EXPECT_TRUE(update(c.argument));
  EXPECT_EQ(read(), dos_lines(c.after));
  // An accepted argument must also stay silent, as a box is how a refusal shows.
  EXPECT_TRUE(prefix_.boxes().boxes().empty());
}

// 204 bytes. The same string stands in the input and in the expected output, so a cut or a split
// of the line fails the case.
const std::string kLongTitle = "105 " + std::string(200, 'x');

// The last heading group always comes first in the result, even when it stood below the entries.
// Newer numbers displace older ones from the top down: with 108, 106, 104 followed by 107, 105,
// the 107 displaces 108, the 105 displaces 106, and 104 stays because it lies below the newer
// listing's last number. A key line makes the newest listing complete, so older entries go even
// when it has none of its own, as with a blank line and then END.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexMerge,
    testing::Values(
        MergeCase{
            "CompleteListingDropsOlderEntries",
            "END,1,3",
            kBoardLists,
            {"Board list 2", "107 Title G", "106 Title F", "105 Title E2", "104 Title D2", "END"}},
        MergeCase{"IncompleteListingKeepsOlderEntries",
                  "END,1,3",
                  Lines(kBoardLists.begin(), kBoardLists.begin() + 9),
                  {"Board list 2", "107 Title G", "106 Title F", "105 Title E", "104 Title D",
                   "    (continued)", "103 Title C", "END"}},
        MergeCase{"WithoutKey",
                  ",1,3",
                  {"List", "105 E", "103 C", "101 A", "", "List", "104 D", "103 C2"},
                  {"List", "104 D", "103 C2", "101 A"}},
        MergeCase{"OnlyHeadingLines", ",1,3", {"", "  ", "Head", "", "more"}, {"Head", "", "more"}},
        MergeCase{"OnlyBlankLines", ",1,3", {"", "   "}, {}},
        MergeCase{"BlankLinesBetweenListingsAreDropped",
                  ",1,3",
                  {"H", "105 a", "", "", "H2", "", "H2b", "106 b"},
                  {"H2", "", "H2b", "106 b", "105 a"}},
        MergeCase{
            "LastHeadingGroupSurvivesFirst", ",1,3", {"H", "105 a", "Footer"}, {"Footer", "105 a"}},
        MergeCase{"KeyAfterBlankLineRemovesEveryEntry",
                  "END,1,3",
                  {"Board list", "105 Title E", "104 Title D", "", "END"},
                  {"Board list", "END"}},
        MergeCase{
            "KeyAtTheStartIsAnEmptyCompleteListing", "END,1,3", {"END", "105 a"}, {"105 a", "END"}},
        MergeCase{"KeyDirectlyAfterAHeadingIsAHeadingLine",
                  "END,1,3",
                  {"Board list", "105 Title E", "Board list 2", "END"},
                  {"Board list 2", "END", "105 Title E"}},
        MergeCase{"TheKeyTextIsWrittenNotTheKeyLine",
                  "END,1,3",
                  {"H", "105 a", "END OF LIST"},
                  {"H", "105 a", "END"}},
        MergeCase{"CapitalsOfTheKeyMatchEitherCase",
                  "END,1,3",
                  {"H", "105 a", "104 b", "end", "H", "106 c", "End of list"},
                  {"H", "106 c", "END"}},
        MergeCase{"SmallLettersOfTheKeyMatchOnlyThemselves",
                  "end,1,3",
                  {"H", "105 a", "END"},
                  {"END", "105 a"}},
        MergeCase{"KeyWithSpacesAsWritten",
                  "END OF,1,3",
                  {"H", "105 a", "END", "106 b", "END OF LIST"},
                  {"END", "106 b", "END OF"}},
        MergeCase{"ContinuationLinesGoWithTheirEntry",
                  ",1,3",
                  {"H", "105 a", "   more of a", "104 b", "", "H", "105 A2"},
                  {"H", "105 A2", "104 b"}},
        MergeCase{"NumberColumnsMayHoldSpaces",
                  ",1,3",
                  {"H", "1 2 twelve", "11 eleven", "", "H", "12 new"},
                  {"H", "12 new", "11 eleven"}},
        MergeCase{"ShortLinesAndOtherBytesHaveNoNumber",
                  ",5,7",
                  {"List", "No. 105 a", "No. 104 b", "Total"},
                  {"Total", "No. 105 a", "No. 104 b"}},
        MergeCase{"AnOtherByteInTheColumnsMakesAHeading",
                  ",5,7",
                  {"List", "No. 105 a", "No. 1a3 x", "No. 104 b"},
                  {"No. 1a3 x", "No. 104 b"}},
        MergeCase{"NewerListingPassesOverHigherEntries",
                  ",1,3",
                  {"H", "108 h", "106 f", "104 d", "", "H", "107 g", "105 e"},
                  {"H", "107 g", "105 e", "104 d"}},
        MergeCase{"NumbersAbove32767",
                  ",1,5",
                  {"H", "40000 a", "39999 b", "", "H", "40001 c", "40000 A2"},
                  {"H", "40001 c", "40000 A2", "39999 b"}},
        MergeCase{
            "LongLinesStayWhole", ",1,3", {"H", kLongTitle, "104 b"}, {"H", kLongTitle, "104 b"}},
        MergeCase{
            "RunsOfCommasAreOneSeparator", "END,,1,,3", {"H", "105 a", "", "END"}, {"H", "END"}},
        MergeCase{"ColumnsWithBlanksAndSign",
                  ",, 1, +3",
                  {"H", "105 a", "", "H2", "106 b"},
                  {"H2", "106 b", "105 a"}},
        MergeCase{"FieldsAfterTheBackupExtensionAreIgnored",
                  ",1,3,OLD,MORE",
                  {"H", "105 a"},
                  {"H", "105 a"}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// The argument names a backup extension, yet an empty file must produce no LIST.OLD.
TEST_F(IndexFile, EmptyFileIsLeftUntouchedWithoutBackup) {
  write("");
  EXPECT_TRUE(update("END,1,3,OLD"));
  EXPECT_TRUE(exists("LIST.TXT"));
  EXPECT_EQ(read(), "");
  EXPECT_FALSE(exists("LIST.OLD"));
}

TEST_F(IndexFile, TheOldFileBecomesTheBackup) {
  std::string before = dos_lines(kBoardLists);
  write(before);
  EXPECT_TRUE(update("END,1,3,OLD"));
  // The backup is compared byte for byte with the file before the merge, superseded entries
  // included.
  EXPECT_EQ(read("LIST.OLD"), before);
  EXPECT_EQ(read(), dos_lines({"Board list 2", "107 Title G", "106 Title F", "105 Title E2",
                               "104 Title D2", "END"}));
}

TEST_F(IndexFile, AnExistingBackupIsDeletedFirst) {
  prefix_.write(host("LIST.OLD"), "stale backup\r\n");
  write(dos_lines({"H", "105 a", "", "H", "106 b"}));
  EXPECT_TRUE(update(",1,3,OLD"));
  EXPECT_EQ(read("LIST.OLD"), dos_lines({"H", "105 a", "", "H", "106 b"}));
  EXPECT_EQ(read(), dos_lines({"H", "106 b", "105 a"}));
}

// The extension txt matches LIST.TXT without regard to case, so the backup name would be the index
// itself. The merged text must still end up in the index, without a box.
TEST_F(IndexFile, ABackupExtensionThatIsTheFilesOwnKeepsTheIndex) {
  write(dos_lines({"H", "105 a", "", "H", "106 b"}));
  EXPECT_TRUE(update(",1,3,txt"));
  EXPECT_EQ(read(), dos_lines({"H", "106 b", "105 a"}));
  EXPECT_TRUE(prefix_.boxes().boxes().empty());
}

TEST_F(IndexFile, ALastLineWithoutNewlineIsWrittenWithOne) {
  write("H\r\n105 a");
  EXPECT_TRUE(update(",1,3"));
  EXPECT_EQ(read(), "H\r\n105 a\r\n");
}

TEST_F(IndexFile, EveryRunRewritesTheFileInDosForm) {
  // Nothing here is superseded, but the file still changes: bare newlines become CR LF, and the
  // 0x1A byte and all that follows it are dropped.
  write(
      "H\n105 a\n\x1a"
      "garbage after the end mark");
  EXPECT_TRUE(update(",1,3"));
  EXPECT_EQ(read(), "H\r\n105 a\r\n");
}

TEST_F(IndexFile, AMissingFileIsFatal) {
  IndexUpdate index(kIndexPath, ",1,3");
  // The expected message carries the mode "r", so the failure has to come from opening the index
  // for reading.
  EXPECT_FATAL(prefix_, index.run(), format_text(kOpenFailed, kIndexPath, "r"));
}

TEST_F(IndexFile, AnArgumentOf80BytesIsAccepted) {
  // 76 key bytes and the 4 of ",1,3" make 80, the most that fits kArgumentSize with its zero byte.
  std::string argument = std::string(76, 'K') + ",1,3";
  ASSERT_EQ(argument.size(), 80u);
  // The key line is in small letters and the key in capitals, so the result also shows that a key
  // of full length still matches and is written as the argument spells it.
  write(dos_lines({"H", "105 a", std::string(76, 'k')}));
  EXPECT_TRUE(update(argument.c_str()));
  EXPECT_EQ(read(), dos_lines({"H", "105 a", std::string(76, 'K')}));
}

struct RefusalCase {
  const char* name;
  // Goes into the "%s" of the message whole, even when it is too long to be accepted.
  std::string argument;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class IndexRefusal : public IndexFile, public testing::WithParamInterface<RefusalCase> {};

TEST_P(IndexRefusal, LeavesTheFileAsItWas) {
  const RefusalCase& c = GetParam();
  // The trailing 0x1A is lost in any rewrite, so finding it afterwards proves that the file was
  // not written back.
  std::string before = dos_lines(kBoardLists) + "\x1a";
  write(before);
  EXPECT_FALSE(update(c.argument.c_str()));
  EXPECT_EQ(read(), before);
  EXPECT_FALSE(exists("LIST.OLD"));
  // ASSERT rather than EXPECT, because the next line takes element 0 and must not run on an empty
  // list.
  ASSERT_EQ(prefix_.boxes().boxes().size(), 1u);
  const platform::MessageBoxRequest& box = prefix_.boxes().boxes()[0];
  EXPECT_EQ(box.text, format_text(c.message, c.argument.c_str()));
  EXPECT_EQ(box.caption, kUpdateErrorCaption);
  EXPECT_EQ(box.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// TooLong has 77 + 8 = 85 bytes against the limit of 80. In KeyForgotten the 1 is taken as the key
// and the 3 as the first column, so the last column is missing. A run of commas counts as one
// separator, so OnlyCommas gives no column at all. A first column that is not a number is refused
// with the same message as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexRefusal,
    testing::Values(RefusalCase{"TooLong", std::string(77, 'K') + ",1,3,OLD",
                                kUpdateArgumentTooLong},
                    RefusalCase{"Empty", "", kUpdateColumnMissing},
                    RefusalCase{"OnlyAKey", "END", kUpdateColumnMissing},
                    RefusalCase{"NoLastColumn", "END,1", kUpdateColumnMissing},
                    RefusalCase{"NoLastColumnWithoutKey", ",1", kUpdateColumnMissing},
                    RefusalCase{"OnlyCommas", ",,,", kUpdateColumnMissing},
                    RefusalCase{"KeyForgotten", "1,3", kUpdateColumnMissing},
                    RefusalCase{"FirstColumnZero", "END,0,3", kUpdateBadColumns},
                    RefusalCase{"FirstColumnNotANumber", ",a,3", kUpdateBadColumns},
                    RefusalCase{"FirstColumnNegative", ",-1,3,OLD", kUpdateBadColumns},
                    RefusalCase{"LastColumnBeforeFirst", "END,3,1,OLD", kUpdateBadColumns}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(IndexFile, ARefusedArgumentDoesNotOpenTheFile) {
  IndexUpdate index(kIndexPath, "END,1");
  // The argument is judged in the constructor, so the answer is there before run().
  EXPECT_FALSE(index.accepted());
  EXPECT_NO_THROW(index.run());  // the file does not exist: opening it would be fatal
  // The refused run must not create the index either.
  EXPECT_FALSE(exists("LIST.TXT"));
}

}  // namespace
