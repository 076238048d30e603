// Whole splits through the run driver, one behaviour of the commands at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/commands.h"
#include "engine/run_driver.h"
#include "script/var.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "tests/engine/split_fixture.h"

namespace {

using testing_support::SplitFixture;

struct CommandCase {
  const char* what;
  const char* script;
  const char* log;
  const char* output;  // C:\OUT\A.TXT afterwards ("<none>" when it must not exist)
  const char* rest;    // the log afterwards (disposition 2: the rest)
};

class Commands : public SplitFixture {
 protected:
  // Splits the case's log with its script into a fresh C:\OUT\A.TXT.
  void expect_split(const CommandCase& c) {
    SCOPED_TRACE(c.what);
    prefix.write(prefix.host("OUT/A.TXT"), "");
    std::remove(prefix.host("OUT/A.TXT").c_str());
    script(c.script);
    log("A.LOG", c.log);
    ASSERT_EQ(split("A.LOG"), 1);
    EXPECT_EQ(out("A.TXT"), c.output);
    EXPECT_EQ(logs("A.LOG"), c.rest);
  }
};

TEST_F(Commands, EachCommandRoutesLinesAsWritten) {
  const CommandCase cases[] = {
      {"no block matches: the rest", "S\t//OPEN A.TXT\n", "x\ny\n", "<none>", "x\ny\n"},
      {"OPEN starts with the matched line", "S\t//OPEN A.TXT\n", "x\nS\ny\n", "S\ny\n", "x\n"},
      {"OPEN while open closes the first", "S\t//OPEN A.TXT\n\nT\t//OPEN B.TXT\n", "S\n1\nT\n2\n", "S\n1\n", ""},
      {"OPEN +1 starts with the next line", "S\t//OPEN +1,A.TXT\n", "S\nfirst\nmore\n", "first\nmore\n", "S\n"},
      {"OPEN +2", "S\t//OPEN +2,A.TXT\n", "S\npassed\nfirst\n", "first\n", "S\npassed\n"},
      {"CLOSE leaves the matched line to the rest", "S\t//OPEN A.TXT\n\nE\t//CLOSE\n", "S\nb\nE\nr\n", "S\nb\n", "E\nr\n"},
      {"CLOSE +1 takes the matched line", "S\t//OPEN A.TXT\n\nE\t//CLOSE +1\n", "S\nb\nE\nlast\nafter\n",
       "S\nb\nE\n", "last\nafter\n"},
      {"OPEN, SAY and CLOSE in one block", "S\t//OPEN A.TXT\n\t//SAY said\n\t//CLOSE\n", "S\nx\ny\n", "said\n", "S\nx\ny\n"},
      {"CLOSE then OPEN leaves the new one open", "S\t//OPEN A.TXT\n\nT\t//CLOSE\n\t//OPEN A.TXT\n",
       "S\nT\nu\n", "S\nT\nu\n", ""},
      {"SAY stands before its line", "S *\t//OPEN A.TXT\n\t//SAY [$0] *\n", "S one\nbody\n", "[one] S one\nS one\nbody\n", ""},
      {"SAY with no output writes nothing", "S\t//SAY lost\n", "S\n", "<none>", "S\n"},
      {"SKIP sends the line to the rest", "O\t//OPEN A.TXT\n\nK\t//SKIP\n", "O\nK\n2\n", "O\n2\n", "K\n"},
      {"SKIP 0 is SKIP 1", "O\t//OPEN A.TXT\n\nK\t//SKIP 0\n", "O\nK\n2\n", "O\n2\n", "K\n"},
      {"SKIP 3", "O\t//OPEN A.TXT\n\nK\t//SKIP 3\n", "O\nK\n2\n3\n4\n", "O\n4\n", "K\n2\n3\n"},
      {"SKIP +2,1", "O\t//OPEN A.TXT\n\nK\t//SKIP +2,1\n", "O\nK\n2\n3\n4\n", "O\nK\n2\n4\n", "3\n"},
      {"SPACE after OPEN", "S\t//OPEN A.TXT\n\t//SPACE 2\n", "S\nx\n", "S\nx\n\n\n", ""},
      {"SPACE before OPEN does nothing", "S\t//SPACE 2\n\t//OPEN A.TXT\n", "S\nx\n", "S\nx\n", ""},
      {"LOCATE 1 puts later lines on top", "S\t//OPEN A.TXT\n\nT\t//LOCATE 1\n\t//SAY top\n",
       "S\nb1\nT\nb2\n", "top\nT\nb2\nS\nb1\n", ""},
      {"STORE feeds a later SAY", "S *\t//STORE <$0>,$KEY\n\nT\t//OPEN A.TXT\n\t//SAY $KEY\n",
       "S v1\nT\nu\n", "<v1>\nT\nu\n", "S v1\n"},
      {"the first matching block wins", "S\t//OPEN A.TXT\n\nS\t//OPEN B.TXT\n", "S\n", "S\n", ""},
      {"a block's later pattern lines look ahead", "S\t//OPEN A.TXT\nT\n\nS\t//SKIP\n", "S\nU\nS\nT\n",
       "S\nT\n", "S\nU\n"},
      {"a two-line block fails at the log's last line", "S\t//OPEN A.TXT\n?\n", "S\n", "<none>", "S\n"},
      {"a count beyond the log's end", "S\t//OPEN A.TXT\n\nE\t//CLOSE +9\n", "S\nE\nx\n", "S\nE\nx\n", ""},
      {"the last line gets its newline", "S\t//OPEN A.TXT\n", "S\nend", "S\nend\n", ""},
  };
  for (const CommandCase& c : cases) {
    expect_split(c);
    std::remove(prefix.host("OUT/B.TXT").c_str());
  }
}

// What the output buffer gets, however many lines it holds and wherever LOCATE puts them;
// and what the observer is told at the close: the newlines and bytes that reach the file.
class OutputBuffer : public SplitFixture, public RunObserver {
 protected:
  OutputBuffer() : RunObserver(true) {}
  void output_closing(const char* /*path*/, long long lines, long long bytes) override {
    told_lines += lines;
    told_bytes += bytes;
  }

  std::string split_to_output(const std::string& script_text, const std::string& log_text) {
    script(script_text);
    log("A.LOG", log_text);
    e.observer = this;
    EXPECT_EQ(split("A.LOG"), 1);
    e.observer = nullptr;
    std::string bytes = prefix.read(prefix.host("OUT/A.TXT"));
    EXPECT_EQ(told_lines, std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_EQ(told_bytes, static_cast<long long>(bytes.size()));
    return testing_support::from_crlf(bytes);
  }

  static std::string numbered(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  }

  long long told_lines = 0;
  long long told_bytes = 0;
};

TEST_F(OutputBuffer, AnOutputHeldAcrossManyChunks) {
  std::string body = numbered(0, 40000);
  EXPECT_EQ(split_to_output("S\t//OPEN A.TXT\n\t//SPACE 2\n", "S\n" + body), "S\n" + body + "\n\n");
}

TEST_F(OutputBuffer, LocateAfterManyLines) {
  std::string out = split_to_output("S\t//OPEN A.TXT\n\nT\t//LOCATE 3000\n\t//SAY mid\n",
                                    "S\n" + numbered(1, 5000) + "T\nafter\n");
  EXPECT_EQ(out, "S\n" + numbered(1, 2999) + "mid\nT\nafter\n" + numbered(2999, 5000));
}

// Each piece of an over-long line is a line to LOCATE.
TEST_F(OutputBuffer, LocateAfterAnOverLongLine) {
  std::string out = split_to_output("S\t//OPEN A.TXT\n\nT\t//LOCATE 3\n\t//SAY mid\n",
                                    "S\n" + std::string(600, 'X') + "\ny\nT\nq\n");
  EXPECT_EQ(out, "S\n" + std::string(255, 'X') + "mid\nT\nq\n" + std::string(345, 'X') + "\ny\n");
}

TEST_F(OutputBuffer, LocateAfterSayAndBackToTheEnd) {
  std::string out = split_to_output(
      "S\t//OPEN A.TXT\n\t//SAY head\n\nT\t//LOCATE 2\n\t//SAY second\n\t//LOCATE 999\n\t//SPACE 1\n",
      "S\nx\nT\ny\n" + numbered(0, 3000) + "z");
  EXPECT_EQ(out, "head\nsecond\nS\nx\nT\ny\n" + numbered(0, 3000) + "z\n\n");
}

TEST_F(Commands, NsayWritesOnlyIntoNewFiles) {
  script("S\t//OPEN A.TXT\n\t//NSAY heading\n");
  e.settings.LogDisp = 0;
  log("A.LOG", "S\nx\n");
  split("A.LOG");
  EXPECT_EQ(out("A.TXT"), "heading\nS\nx\n");
  split("A.LOG");
  EXPECT_EQ(out("A.TXT"), "heading\nS\nx\nS\nx\n");
}

TEST_F(Commands, OpenNamesComeFromTheArgumentWithoutTheSpacesOfValues) {
  script("From: *\t//STORE a b,$W\n\t//OPEN $W$0.TXT\n\nTo:\t//OPEN a b.T\n\nX\t//OPEN \x95\x5c.TXT\n");
  log("A.LOG", "From: cd\nTo:\nX\n");
  split("A.LOG");
  EXPECT_EQ(out("abcd.TXT"), "From: cd\n");
  EXPECT_EQ(out("ab.T"), "To:\n");  // spaces written in the argument separate words
  EXPECT_EQ(prefix.read(prefix.host("OUT/\xe8\xa1\xa8.TXT")), "X\r\n");  // kept whole, named in UTF-8
}

TEST_F(Commands, LoadscrLoadsFromTheScriptFolderAndClearsVariables) {
  script("S\t//STORE v,$V\n\t//LOADSCR SECOND.SCR\n");
  script("T\t//OPEN A.TXT\n\t//SAY [$V][$YEAR]\n\nU\t//LOADSCR C:\\SCR\\THIRD.SCR\n", "SECOND.SCR");
  script("W\t//OPEN B.TXT\n", "THIRD.SCR");
  log("A.LOG", "S\nT\nU\nW\nS\n");
  split("A.LOG");
  EXPECT_EQ(out("A.TXT"), "[][]\nT\nU\n");
  EXPECT_EQ(out("B.TXT"), "W\nS\n");  // the third script has no block for S
  log("B.LOG", "T\nS\n");  // the next log starts with the script of the setting again
  split("B.LOG");
  EXPECT_EQ(out("A.TXT"), "[][]\nT\nU\n");
  EXPECT_EQ(logs("B.LOG"), "T\nS\n");
}

// The same OPEN text in two scripts, and in two logs, whose variables sit in other slots each
// time: every OPEN names its file by the values of the moment.
TEST_F(Commands, AnOpenTextMetAgainAfterALoadscrTakesTheNewVariables) {
  script("S\t//STORE x,$OTHER\n\t//STORE one,$N\n\t//OPEN $N.TXT\n\t//LOADSCR SECOND.SCR\n");
  script("T\t//STORE two,$N\n\t//OPEN $N.TXT\n\nU\t//OPEN $OTHER$N.TXT\n", "SECOND.SCR");
  log("A.LOG", "S\nT\nU\nX\n");  // the first block has four lines
  split("A.LOG");
  EXPECT_EQ(out("one.TXT"), "S\n");
  EXPECT_EQ(out("two.TXT"), "T\nU\nX\n");  // OTHER went with the LOADSCR
  log("B.LOG", "S\nX\nX\nX\n");  // the date and time variables come first in a new log
  split("B.LOG");
  EXPECT_EQ(out("one.TXT"), "S\nS\nX\nX\nX\n");
}

TEST_F(Commands, UpdateRunsWhenTheOutputIsClosedEvenAtTheLogsEnd) {
  prefix.write(prefix.host("OUT/BOARD.IDX"), testing_support::to_crlf("Boards\n105 E\n104 D\nEND\n"));
  script("Boards\t//OPEN BOARD.IDX\n\t//UPDATE END,1,3\n");
  log("A.LOG", "Boards\n106 F\n105 E2\nEND\n");
  split("A.LOG");
  EXPECT_EQ(out("BOARD.IDX"), "Boards\n106 F\n105 E2\nEND\n");
  EXPECT_EQ(e.routing.pending_update[0], 0);
}

// The index is opened again in the same log after UPDATE has replaced it, with another output
// opened in between: what its first listing wrote must be in it when UPDATE reads it, and the
// second listing must go to the merged file, not to the one UPDATE took away.
TEST_F(Commands, AnIndexUpdatedTwiceInOneLogMergesBothListings) {
  script("Boards\t//OPEN BOARD.IDX\n\t//UPDATE END,1,3\n\nMsg\t//OPEN M.TXT\n");
  log("A.LOG", "Boards\n105 E\n104 D\nEND\nMsg\nm1\nBoards\n106 F\n104 D2\nMsg\nm2\n");
  split("A.LOG");
  EXPECT_EQ(out("BOARD.IDX"), "Boards\n106 F\n104 D2\nEND\n");
  EXPECT_EQ(out("M.TXT"), "Msg\nm1\nMsg\nm2\n");
}

TEST_F(Commands, UpdateWithoutOutputWaitsForTheNextCloseInALaterLog) {
  script("U\t//UPDATE ,1,3\n\nL\t//OPEN L.IDX\n");
  log("A.LOG", "U\n");
  split("A.LOG");
  EXPECT_STREQ(e.routing.pending_update, "UPDATE ,1,3");
  prefix.write(prefix.host("OUT/L.IDX"), testing_support::to_crlf("L\n106 z\n105 old\n"));
  log("B.LOG", "L\n105 a\n");
  split("B.LOG");
  EXPECT_EQ(out("L.IDX"), "L\n105 a\n");
  EXPECT_EQ(e.routing.pending_update[0], 0);
}

// SAY, NSAY and STORE read their arguments once, when the script is loaded; what they write
// and store is what the texts give, whenever the variables come and go.
TEST_F(Commands, SayAndStoreWriteWhatTheirTextsGive) {
  const std::string value(200, 'v');
  const std::string fitting = "[" + value + "]" + std::string(50, '-') + "\x82\xa0";  // 254 bytes
  const std::string cut_script = "L\t//STORE " + value + ",$V\n\t//OPEN A.TXT\n\t//SAY [$V]$V" + std::string(50, '-') +
                                 "\x82\xa0\x82\xa0yy\n";
  const std::string cut_output = fitting + "\nL\na\nb\n";
  // Each command line of a block also matches a log line, so a log line follows for each.
  const CommandCase cases[] = {
      {"a STORE between two SAYs of one block", "S *\t//OPEN A.TXT\n\t//SAY [$K]\n\t//STORE $0,$K\n\t//SAY [$K]\n",
       "S a\nx\ny\nz\nS b\n1\n2\n3\n", "[]\n[a]\nS a\nx\ny\nz\n[a]\n[b]\nS b\n1\n2\n3\n", ""},
      {"a variable first stored after the SAY that names it",
       "S\t//OPEN A.TXT\n\t//SAY <$LATER>\n\nT *\t//STORE $0,$LATER\n", "S\nT x\nS\nend\n", "<>\nS\nT x\n<x>\nS\nend\n", ""},
      {"names never stored, and the empty name", "S\t//OPEN A.TXT\n\t//SAY a$NOSUCH!b$ c\n", "S\nb\n", "a!b c\nS\nb\n", ""},
      {"captures by number", "S * *\t//OPEN A.TXT\n\t//SAY $1-$0-$00-$2-$10\n", "S p q\nb\n", "q-p-p--\nS p q\nb\n", ""},
      {"the line as it was tried, after a SKIP moved on",
       "S *\t//OPEN A.TXT\n\t//SKIP +1\n\t//SAY <*>\n\t//STORE *,$L\n\nN\t//SAY $L\n", "S q\nnext\na\nb\nc\nN\nd\n",
       "S q\n<S q>\na\nb\nc\nS q\nN\nd\n", "next\n"},
      {"quoted bytes, a trail byte 0x5C and a comma in a value",
       "S\t//STORE a\\,b\\$c,$K extra\n\t//OPEN A.TXT\n\t//SAY \\$K=$K \\\\ \x95\x5c$K\n", "S\nb\nc\n",
       "$K=a,b$c \\ \x95\x5c" "a,b$c\nS\nb\nc\n", ""},
      {"an index suffix names its variable at each use",
       "S *\t//OPEN A.TXT\n\t//STORE <$0>,$A[$0]\n\t//SAY $A[1]$A[ 2]$A[x]\n", "S 1\na\nb\nS 2\nc\nd\n",
       "<1>\nS 1\na\nb\n<1><2>\nS 2\nc\nd\n", ""},
      {"NSAY with variables", "S *\t//STORE $0,$N\n\t//OPEN A.TXT\n\t//NSAY == $N ==\n", "S new\na\nb\n",
       "== new ==\nS new\na\nb\n", ""},
      {"a value that does not fit is left out, bytes go in as far as they fit", cut_script.c_str(), "L\na\nb\n",
       cut_output.c_str(), ""},
  };
  for (const CommandCase& c : cases) expect_split(c);
}

// Each log starts with no variables: a STORE's variable is found again in the new table.
TEST_F(Commands, StoredVariablesAreGoneInTheNextLog) {
  script("K *\t//STORE $0,$K\n\nS\t//OPEN A.TXT\n\t//SAY [$K]\n");
  log("A.LOG", "K one\nS\nx\n");
  split("A.LOG");
  log("B.LOG", "S\nK two\nS\ny\n");
  split("B.LOG");
  EXPECT_EQ(out("A.TXT"), "[one]\nS\nx\n[]\nS\nK two\n[two]\nS\ny\n");
}

TEST_F(Commands, AStoreWithoutItsVariableIsFatalWhenItRuns) {
  script("S\t//OPEN A.TXT\n\nT\t//STORE abc, $X\n");
  log("A.LOG", "S\nT\n");
  prefix.boxes().clear();
  EXPECT_THROW(split("A.LOG"), support::FatalError);
  ASSERT_FALSE(prefix.boxes().boxes().empty());
  EXPECT_EQ(prefix.boxes().boxes().back().text, kStoreUvarFailed);
}

TEST_F(Commands, InvalidCommandLeftByAFailedLoadscrIsFatal) {
  script("S\t//LOADSCR BAD.SCR\n");
  script("T\t//SAY x\n\nU\t//WRONG x\n", "BAD.SCR");
  log("A.LOG", "S\nU\n");
  prefix.boxes().clear();
  EXPECT_THROW(split("A.LOG"), support::FatalError);
  ASSERT_GE(prefix.boxes().boxes().size(), 2u);
  EXPECT_EQ(prefix.boxes().boxes().back().text, format_text(kInvalidCommand, "WRONG x"));
}

}  // namespace
