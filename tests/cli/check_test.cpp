// snipex-split --check: every problem of a script and of the scripts it loads, at once, as
// FILE:LINE: message, without splitting anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/reliability/split_folder.h"
#include "tests/testing/tree_listing.h"

// Runs snipex-split with --check on small scripts and compares the exit status, standard output
// and standard error. The fixture's check writes t.scr and runs the program on it; one table
// covers scripts with a single finding or none, and the later tests cover several problems at
// once, loaded scripts, and the settings file with the usage errors. Across them, status 0 means
// nothing was found, 1 means a problem or a warning told on standard output, and 2 means a wrong
// call told on standard error.
#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

using testing_support::ProgramResult;
using testing_support::SplitFolder;

// With a tail that itself ends in CRLF, each entry is followed by a blank line, which ends the
// block, so each becomes a block of its own.
std::string numbered(const std::string& head, int count, const std::string& tail) {
  std::string text;
  for (int i = 0; i < count; ++i) text += head + std::to_string(i) + tail + "\r\n";
  return text;
}

// No blank line comes between the copies, so they all fall into one block.
std::string lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

struct CheckCase {
  const char* what;
  std::string script;         // t.scr, bytes as they are
  std::string first_line;     // what standard output begins with
  // An empty text is found in any output, so a case with nothing more to ask leaves it empty.
  std::string holds;          // and what it holds further on (the program's own text)
  int status;
  std::vector<std::string> args = {};  // more arguments
};

class Check : public SplitFolder {
 protected:
  // Overwrites t.scr on each call; the further arguments go after the script, so a case can add
  // options without repeating the fixed ones.
  ProgramResult check(const std::string& script, std::vector<std::string> more = {}) {
    write("t.scr", script);
    std::vector<std::string> args = {"--check", "-s", "t.scr"};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }
};

TEST_F(Check, TellsEachProblemWithItsLine) {
  // Written before the loop, as the last case loads it and the first folder listing has to contain
  // it already.
  write("pcv.scr", "PCV\t//CLOSE\r\n");
  const CheckCase cases[] = {
      {"a clean script", "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n", "t.scr: 2 blocks, no problems\n", "", 0},
      {"a wrong command word", "A\t//OPEN x\r\n\r\nB\t//FROB it\r\n", "t.scr:3: ", U8("コマンド・エラー：FROB "), 1},
      {"no word after the slashes", "A\t// CLOSE\r\n", "t.scr:1: ", U8("コマンド・エラー： "), 1},
      {"400 blocks", numbered("B", 400, "\t//SKIP\r\n"), "t.scr:799: ", U8("ブロックの数が400を超えた"), 1},
      {"a block of 21 lines", "A\r\n\r\n" + lines("p", 21), "t.scr:23: ", U8("１ブロックの行数が20を超えた"), 1},
      {"pattern texts over 10000 bytes", numbered(std::string(200, 'p'), 60, "\r\n"), "t.scr:99: ",
       U8("パターン部の文字数の合計が10000を超えた"), 1},
      {"command texts over 10000 bytes", numbered("c", 60, "\t//SAY " + std::string(200, 's') + "\r\n"), "t.scr:97: ",
       U8("コマンド部の文字数の合計が10000を超えた"), 1},
      {"a line of 255 bytes", "A\r\n" + std::string(255, 'p') + "\r\n", "t.scr:2: the line has 255 bytes",
       U8("重大エラー発生により異常終了: read_file"), 1},
      {"no newline at the end", "A\r\nB\t//CLOSE", "t.scr:2: the last line does not end with a newline",
       U8("重大エラー発生により異常終了: read_file"), 1},
      {"a LOADSCR script that is not there", "A\t//LOADSCR none.scr\r\n", "t.scr:1: LOADSCR none.scr: no such script",
       U8("none.scr mode=r)をオープンできません."), 1},
      {"an UPDATE without its columns", "A\t//OPEN x\r\n\t//UPDATE END,3\r\n", "t.scr:2: ",
       U8("UPDATE の引数(END,3)に桁の指定が足りません."), 1},
      {"an UPDATE with its columns the wrong way round", "A\t//OPEN x\r\n\t//UPDATE ,5,3\r\n", "t.scr:2: ",
       U8("UPDATE の引数(,5,3)の桁の指定が正しくありません."), 1},
      {"an OPEN of dropped characters only", "A\t//OPEN ???.TXT\r\n", "t.scr:1: OPEN ???.TXT: the name text never gives",
       U8("mode=a+)をオープンできません."), 1},
      {"an OPEN whose fields take no word", "A\t//OPEN B B B B B B B B . A,$1 . TXT\r\n",
       "t.scr:1: OPEN B B B B B B B B . A,$1 . TXT: the name text never gives a file name, only \".TXT\"", "", 1},
      {"an OPEN whose template a variable gives", "A\t//OPEN $1,B\r\n", "t.scr: 1 block, no problems\n", "", 0},
      {"an OPEN of a variable alone", "A\t//OPEN $9\r\n", "t.scr: 1 block, no problems\n", "", 0},
      {"a UTF-8 script", U8("番号: #\t//OPEN $0.TXT\r\n"), "t.scr: 1 block, no problems\n", "", 0},
      {"a UTF-8 script named code page 932", U8("番号: #\t//OPEN $0.TXT\r\n"), "t.scr: 1 block, no problems\n", "",
       0, {"--script-encoding=cp932"}},
      {"bytes that read both ways", "\xE3\x81\x82\xE3\x81\x84\t//OPEN A.TXT\r\n",
       "t.scr:1: warning: the script reads as UTF-8 and as code page 932", "--script-encoding=utf-8", 1},
      {"a command after blanks instead of a tab", "A   //OPEN x\r\n", "t.scr:1: warning: \"//\" after blanks but no tab",
       "", 1},
      {"a UTF-8 script with its mark", "\xEF\xBB\xBF" + std::string(U8("番号: #\t//OPEN $0.TXT\r\n")),
       "t.scr: 1 block, no problems\n", "", 0},
      {"a UTF-8 script given as one", U8("番号: #\t//OPEN $0.TXT\r\n"), "t.scr: 1 block, no problems\n", "", 0,
       {"--script-encoding=utf-8"}},
      {"a character without a code page 932 form", "\xEF\xBB\xBF" + std::string("A \xE2\x82\xAC\r\n"),
       "t.scr:1: \"\xE2\x82\xAC\" has no code page 932", "", 1},
      {"a STORE without ,$NAME after its value", "A\t//OPEN x\r\n\t//STORE $X\r\n", "t.scr:2: STORE $X: no ,$NAME after the value",
       U8("重大エラー発生により異常終了: Aborted at VAR::storeUvar"), 1},
      {"a STORE with an escaped comma in its value", "A\t//STORE a\\,b,$N\r\n", "t.scr: 1 block, no problems\n", "", 0},
      {"a script that loads another", "A\t//LOADSCR pcv.scr\r\n", "t.scr: 1 block, no problems\npcv.scr: 1 block, no problems\n",
       "", 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TreeListing before = testing_support::list_tree(work);
    ProgramResult r = check(c.script, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, "");
    // Searching backwards from position 0 can match only there, so this tests how the output
    // begins.
    EXPECT_EQ(r.out.rfind(c.first_line, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.holds), std::string::npos) << r.out;
    // One fault must give one line and nothing else: no block count, and no repeat for the blocks
    // that follow once a limit is passed. The clean script that loads another prints two lines, so
    // the count is asked for status 1 only.
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    write("t.scr", "");
    // A check must leave the folder as it was. The test itself creates t.scr in the first case, so
    // that name is given to the comparison.
    EXPECT_EQ(testing_support::tree_changes(before, testing_support::list_tree(work), {"t.scr"}), "");
  }
}

TEST_F(Check, ThreeProblemsGiveThreeLinesInTheOrderOfTheFile) {
  ProgramResult r = check("; three problems\r\nNo.# *\t//OPNE $1.TXT\r\n\r\n" + std::string(300, 'x') +
                          "\r\n\t//LOADSCR gone.scr\r\n");
  EXPECT_EQ(r.status, 1) << r.err;
  // U8 takes one literal each: a literal joined to it would stay in code page 932.
  std::string fatal = U8("重大エラー発生により異常終了: ");
  EXPECT_EQ(r.out, std::string(U8("t.scr:2: コマンド・エラー：OPNE  ")) +
                       "(OPNE is not a command word; they are STORE, OPEN, SAY, NSAY, CLOSE, SKIP, LOADSCR, "
                       "UPDATE, SPACE, LOCATE)\n"
                       "t.scr:4: the line has 300 bytes, more than the 254 a script line may hold; a run ends here "
                       "with " + fatal + "read_file\n"
                       "t.scr:5: LOADSCR gone.scr: no such script; a run ends here with " + fatal + U8("ファイル(") +
                       work + "/gone.scr mode=r)" + U8("をオープンできません.") + "\n");  // the host path: -s gave one
}

TEST_F(Check, ProblemsOfALoadedScriptCarryItsName) {
  write("sub/two.scr", "A\t//BAD\r\n");
  // Both names lead to one file despite the backslash and the different case, so its problem is
  // told once. t.scr keeps its own "no problems" line although the status is 1.
  ProgramResult r = check("A\t//LOADSCR sub\\two.scr\r\n\r\nB\t//LOADSCR sub\\TWO.SCR\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("t.scr: 2 blocks, no problems\nsub/two.scr:1: ", 0), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;  // checked once
}

TEST_F(Check, TakesTheScriptOfTheSettingsAndNeedsNoLog) {
  // The path counts from the folder of the settings file, so "..\" leads from conf back to t.scr.
  write("conf/s.ini", "[Snipex]\r\nScript=..\\t.scr\r\n");
  write("t.scr", "A\t//CLOSE\r\n");
  ProgramResult r = run({"--check", "--settings=conf/s.ini"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("t.scr: 1 block, no problems"), std::string::npos) << r.out;
  // With -q a clean script prints not even its block count; the status alone carries the result.
  r = run({"--check", "-q", "-s", "t.scr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // A missing script named by -s makes the call itself wrong, status 2, while a missing LOADSCR
  // script is a finding, status 1.
  r = run({"--check", "-s", "none.scr"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no such script"), std::string::npos);
  r = run({"--check", "-s", "t.scr", "logs/A.LOG"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--check takes no LOG"), std::string::npos);
}

}  // namespace
