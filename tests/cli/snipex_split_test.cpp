// snipex-split as a user runs it: options, paths, messages and exit statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/cli/split_in_child.h"
#include "tests/engine/split_fixture.h"
#include "tests/testing/temp_prefix.h"

// Makes the expected text UTF-8 whatever character set the compiler uses for ordinary literals,
// and gives it as plain char for the comparisons with what the program wrote.
#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

using testing_support::from_crlf;
using testing_support::ProgramResult;
using testing_support::TempPrefix;
using testing_support::to_crlf;
using testing_support::without_summary;

// A work folder in a temporary prefix of its own, with a script, a log and an empty output folder.
// The test framework builds a new fixture for each test, so no test sees the files of another.
class SnipexSplit : public ::testing::Test {
 protected:
  SnipexSplit() : work(prefix.root() + "/work") {
    prefix.make_dir(work + "/out");
    // For the line "No.12 alpha" the star takes "alpha", which is $1, so the message goes to
    // alpha.TXT. END closes that file and is not part of it.
    prefix.write(work + "/t.scr", to_crlf("No.# *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n"));
    prefix.write(work + "/logs/A.LOG", to_crlf(kLog));
  }

  ProgramResult run(std::vector<std::string> args) {
    return testing_support::run_program(SNIPEX_SPLIT, args, work, prefix.root());
  }
  // Reads a file of the work folder with its line ends as \n. Tests that care about the exact
  // bytes call prefix.read instead.
  std::string file(const std::string& path) const { return from_crlf(prefix.read(work + "/" + path)); }

  // Split by t.scr, this gives two lines to alpha.TXT and leaves three as the rest: hello, END and
  // rest.
  static constexpr const char* kLog = "hello\nNo.12 alpha\nbody\nEND\nrest\n";
  // Must stay declared before work: members are initialised in the order of declaration, and work
  // is made from prefix.root().
  TempPrefix prefix;
  std::string work;
};

TEST_F(SnipexSplit, SplitsWithHostPaths) {
  ProgramResult r = run({"-s", "t.scr", "--out-dir=out", "-d", "2", "logs/A.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_summary(r.err), "snipex-split: logs/A.LOG: replaced by its rest; the log as it was is deleted\n");
  // The leading newline in the text looked for shows that the summary begins a line of its own
  // after the message. The five lines are the two of alpha.TXT and the three of rest.
  EXPECT_NE(r.err.find("\nA.LOG: 5 lines split into 1 file (1 new, 0 appended), 0 index updates, 3 lines of rest\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(file("out/alpha.TXT"), "No.12 alpha\nbody\n");
  EXPECT_EQ(file("logs/A.LOG"), "hello\nEND\nrest\n");
  // The temporary file in the log's folder must be gone once the rest has taken the log's place.
  EXPECT_FALSE(prefix.exists(work + "/logs/temp$AA.AAA"));
}

TEST_F(SnipexSplit, TakesDosPathsOfThePrefix) {
  // host gives the place in the prefix that the program knows as a path on drive C, so the test
  // writes C:\SCR\T.SCR through its host name.
  prefix.write(prefix.host("SCR/T.SCR"), to_crlf("No.# *\t//OPEN $1.TXT\n"));
  prefix.write(prefix.host("LOGS/B.LOG"), to_crlf("No.5 five\n"));
  prefix.make_dir(prefix.host("OUT"));
  ProgramResult r = run({"-s", "C:\\SCR\\T.SCR", "-o", "C:\\OUT", "C:\\LOGS\\B.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(from_crlf(prefix.read(prefix.host("OUT/five.TXT"))), "No.5 five\n");
  EXPECT_EQ(from_crlf(prefix.read(prefix.host("LOGS/B.LOG"))), "No.5 five\n");  // disposition 0
}

TEST_F(SnipexSplit, MapsADriveForFoldersTooLongForDos) {
  // The folders below work are 86 characters long here and 95 for the output, before the path of
  // work itself is counted.
  std::string deep = "logs/" + std::string(40, 'd') + "/" + std::string(40, 'e');
  prefix.write(work + "/" + deep + "/A.LOG", to_crlf(kLog));
  std::string deep_out = "out/" + std::string(50, 'o') + "/" + std::string(40, 'p');
  prefix.make_dir(work + "/" + deep_out);
  ProgramResult r = run({"-s", "t.scr", "-o", deep_out, "-d", "1", deep + "/A.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file(deep_out + "/alpha.TXT"), "No.12 alpha\nbody\n");
  // Disposition 1 keeps the log as it was under the extension bak, beside the log and so in the
  // same long folder.
  EXPECT_EQ(file(deep + "/A.bak"), kLog);
}

// The prefix's own settings give the script and the output folder, but not the disposition:
// the desktop program's dialog writes that file, and a batch must not start replacing logs
// because of it. A settings file named on the command line gives it all.
TEST_F(SnipexSplit, ReadsTheSettingsOfThePrefixOrOfAGivenFile) {
  // Drive Z stands for the root of the host's file system, so Z: before the absolute path of work
  // names the same folder.
  prefix.write(prefix.host("WINDOWS/snipex.ini"),
               to_crlf("[Snipex]\nLogDisp=1\nOutDir=Z:" + work + "/out\nScript=Z:" + work + "/t.scr\n"));
  ProgramResult r = run({"logs/A.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_summary(r.err), "");
  EXPECT_EQ(file("out/alpha.TXT"), "No.12 alpha\nbody\n");
  // LogDisp=1 would have made a backup and replaced the log; the unchanged log and the missing
  // A.bak show that the setting was passed over.
  EXPECT_EQ(file("logs/A.LOG"), kLog);
  EXPECT_FALSE(prefix.exists(work + "/logs/A.bak"));
  r = run({"-q", "-y", "-d", "1", "logs/A.LOG"});  // split into out before: asked again
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file("logs/A.bak"), kLog);
  // This file names no script, so the run gets one by -s, while the disposition and the output
  // folder come from the file. Its output goes to logs, apart from the earlier results in out.
  prefix.write(work + "/other.ini", to_crlf("[Snipex]\nLogDisp=2\nOutDir=Z:" + work + "/logs\n"));
  r = run({"--settings=other.ini", "-s", "t.scr", "logs/A.bak"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_summary(r.err), "snipex-split: logs/A.bak: replaced by its rest; the log as it was is deleted\n");
  EXPECT_EQ(file("logs/alpha.TXT"), "No.12 alpha\nbody\n");
  EXPECT_EQ(file("logs/A.bak"), "hello\nEND\nrest\n");
  // "[Snipex]" and its CR LF take 10 bytes, so LogDisp=1 is still the first setting, as it was
  // written above.
  EXPECT_EQ(prefix.read(prefix.host("WINDOWS/snipex.ini")).find("LogDisp=1"), 10u);  // never written
}

TEST_F(SnipexSplit, BadUsageRunsNothing) {
  prefix.write(work + "/logs/.notes", "x\r\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no LOG given"},
      {{"--bogus", "logs/A.LOG"}, "unrecognized option '--bogus'"},
      {{"-d", "3", "-s", "t.scr", "-o", "out", "logs/A.LOG"}, "--disp takes 0, 1 or 2"},
      {{"-o", "out", "logs/A.LOG"}, "no script"},
      {{"-s", "none.scr", "-o", "out", "logs/A.LOG"}, "snipex-split: none.scr: no such script\n"},
      {{"-s", "t.scr", "logs/A.LOG"}, "no output folder"},
      {{"-s", "t.scr", "-o", "nowhere", "logs/A.LOG"}, "snipex-split: nowhere: no such folder\n"},
      {{"-s", "t.scr", "-o", "out", "logs/long name.log"}, "logs/long name.log: no such log file"},
      {{"-s", "t.scr", "-o", "out", "logs/.notes"}, "logs/.notes: a hidden file (its name begins with a dot)"},
      {{"-s", "t.scr", "-o", "out", "logs/MISSING.LOG"}, "no such log file"},
      {{"-s", "t.scr", "-o", "out", "C:\\" + std::string(80, 'D') + "\\A.LOG"}, "the path is too long"},
      {{"--settings=none.ini", "logs/A.LOG"}, "no such settings file"},
  };
  for (const Case& c : cases) {
    ProgramResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(file("logs/A.LOG"), kLog);
  EXPECT_FALSE(prefix.exists(work + "/out/alpha.TXT"));
}

TEST_F(SnipexSplit, BackupQuestionIsNoWithoutATerminalAndYesWithYes) {
  prefix.write(work + "/logs/A.bak", "old\r\n");
  prefix.write(work + "/logs/B.LOG", to_crlf(kLog));
  // Standard input is /dev/null, so nobody can answer the question about the existing A.bak. It
  // counts as no, and the run stops there with status 3 instead of going on to the next log.
  ProgramResult r = run({"-s", "t.scr", "-o", "out", "-d", "1", "logs/A.LOG", "logs/B.LOG"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(reinterpret_cast<const char*>(u8"snipex-split: Snipex実行:   A.LOGのバックアップ・ファイルが 既に存在します。")),
            std::string::npos)
      << r.err;
  EXPECT_EQ(file("logs/A.LOG"), kLog);
  EXPECT_EQ(file("logs/B.LOG"), kLog);  // not started
  r = run({"-s", "t.scr", "-o", "out", "-d", "1", "--yes", "logs/A.LOG", "logs/B.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With --yes the old backup is overwritten: A.bak held "old" and now holds the log as it was.
  EXPECT_EQ(file("logs/A.bak"), kLog);
  EXPECT_EQ(file("logs/B.bak"), kLog);
}

TEST_F(SnipexSplit, ScriptErrorsStopTheRunWithStatus3AndFatalErrorsWith1) {
  prefix.write(work + "/bad.scr", to_crlf("X\t//FROB\n"));
  ProgramResult r = run({"-s", "bad.scr", "-o", "out", "logs/A.LOG"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(reinterpret_cast<const char*>(u8"スクリプト読み込み: コマンド・エラー：FROB ")), std::string::npos)
      << r.err;
  // A folder of that name makes the open fail whatever rights the test runs with, which a
  // write-protected file would not do for root.
  prefix.make_dir(work + "/out/alpha.TXT");  // an output that cannot be opened
  r = run({"-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(reinterpret_cast<const char*>(u8"重大エラー発生により異常終了: ファイル(")), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("alpha.TXT mode=a+)"), std::string::npos) << r.err;
  // Disposition 2 would have replaced the log, so its unchanged text shows that a fatal error
  // leaves it alone.
  EXPECT_EQ(file("logs/A.LOG"), kLog);
}

// The loader's messages name the file and the line; a line the run cannot read says why
// before the fatal error that ends the run.
TEST_F(SnipexSplit, TheLoadersMessagesCarryTheirFileAndLine) {
  prefix.write(work + "/bad.scr", to_crlf("; one\nX\t//OPEN x\n\nY\t//FROB\n"));
  ProgramResult r = run({"-s", "bad.scr", "-o", "out", "logs/A.LOG"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(without_summary(r.err), U8("snipex-split: bad.scr:4: スクリプト読み込み: コマンド・エラー：FROB \n"));
  // Written without to_crlf and without a final newline, which is the fault under test. The reason
  // comes first on standard error and the fatal error after it.
  prefix.write(work + "/nonl.scr", "No.# *\t//OPEN $1.TXT\r\nEND\t//CLOSE");
  r = run({"-s", "nonl.scr", "-o", "out", "logs/A.LOG"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(without_summary(r.err), std::string("snipex-split: nonl.scr:2: the last line does not end with a newline: add one; the "
                               "run ends here\n") +
                       U8("snipex-split: 重大エラー発生により異常終了: read_file\n"));
  // A script that LOADSCR loads is named by its path.
  prefix.write(work + "/sub/two.scr", to_crlf("A\n" + std::string(260, 'b') + "\n"));
  // The pattern is the log's first line. The script names the file with a backslash, and the
  // message gives it as a host path from the work folder.
  prefix.write(work + "/one.scr", to_crlf("hello\t//LOADSCR sub\\two.scr\n"));
  r = run({"-s", "one.scr", "-o", "out", "logs/A.LOG"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("snipex-split: sub/two.scr:2: the line has 260 bytes", 0), 0u) << r.err;
  EXPECT_EQ(file("logs/A.LOG"), kLog);
}

// What today's editors save (UTF-8, no mark) splits exactly as the code page 932 script does;
// only the user's word for code page 932 keeps it from it.
TEST_F(SnipexSplit, AUtf8ScriptSplitsAsItsCp932Form) {
  const std::string utf8 = to_crlf(U8("番号 # *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n"));
  const std::string cp932 = to_crlf("\x94\xd4\x8d\x86 # *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n");
  const std::string log = to_crlf("\x94\xd4\x8d\x86 7 seven\nbody\nEND\nrest\n");  // 番号 in code page 932
  const std::string wanted = "\x94\xd4\x8d\x86 7 seven\nbody\n";
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> options;
    bool splits;
  } cases[] = {
      {"code page 932", cp932, {}, true},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + utf8, {}, true},
      {"UTF-8 without one", utf8, {}, true},
      {"UTF-8 named so", utf8, {"--script-encoding=utf-8"}, true},
      {"UTF-8 named code page 932", utf8, {"--script-encoding=cp932"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(work + "/out");
    prefix.make_dir(work + "/out");
    prefix.write(work + "/logs/J.LOG", log);
    prefix.write(work + "/u.scr", c.script);
    std::vector<std::string> args = {"-s", "u.scr", "-o", "out", "--journals=0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("logs/J.LOG");
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(without_summary(r.err), "");
    EXPECT_EQ(prefix.exists(work + "/out/seven.TXT"), c.splits);
    if (c.splits) {
      EXPECT_EQ(file("out/seven.TXT"), wanted);
    }
  }
  prefix.write(work + "/x.scr", "\xEF\xBB\xBF" + to_crlf("A\n\xE2\x82\xAC\n"));
  ProgramResult r = run({"-y", "-s", "x.scr", "-o", "out", "logs/J.LOG"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.rfind("snipex-split: x.scr:2: ", 0), 0u) << r.err;
}

// A fatal error says where it came from: the block's script line and the log line it matched,
// or the log line alone where no block's commands were running.
TEST_F(SnipexSplit, AFatalErrorNamesTheScriptLineAndTheLogLine) {
  struct Case {
    const char* what;
    std::string script;
    std::string log;
    std::vector<std::string> args;
    const char* place;
  } cases[] = {
      {"a STORE without ,$NAME", to_crlf("No.# *\t//OPEN $1.TXT\n\t//STORE $X\n\nEND\t//CLOSE\n"),
       to_crlf("hello\nNo.1 a\nbody\nEND\n"), {}, "Aborted at VAR::storeUvar (at f.scr:1, logs/F.LOG:2)\n"},
      {"text after a 0x1A with --disp=2", to_crlf("No.# *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n"),
       to_crlf("No.1 a\nbody\nEND\nrest\n") + "\x1a" + "hidden\r\n", {"-d", "2"}, "(at the end of logs/F.LOG)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefix.write(work + "/f.scr", c.script);
    prefix.write(work + "/logs/F.LOG", c.log);
    std::vector<std::string> args = {"-q", "-s", "f.scr", "-o", "out", "--journals=0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("logs/F.LOG");
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.place), std::string::npos) << r.err;
    EXPECT_EQ(prefix.read(work + "/logs/F.LOG"), c.log);
  }
}

// The program's own texts name files in DOS form: a user who gave host paths reads host paths,
// one who gave a DOS path reads DOS paths.
TEST_F(SnipexSplit, MessagesNameFilesAsTheUserGaveThem) {
  prefix.write(work + "/logs/F.LOG", to_crlf("No.1 a\nbody\nEND\n") + "\x1a" + "hidden\r\n");
  std::string dos_log = "Z:" + work + "/logs/F.LOG";
  for (char& c : dos_log) c = c == '/' ? '\\' : c;
  const std::pair<std::string, std::string> cases[] = {
      {"logs/F.LOG", U8("ファイル(") + work + "/logs/F.LOG)"},
      {dos_log, U8("ファイル(") + dos_log + ")"},
  };
  for (const auto& [log, named] : cases) {
    SCOPED_TRACE(log);
    ProgramResult r = run({"-q", "-s", "t.scr", "-o", "out", "--journals=0", "-d", "2", log});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
  }
}

// A log is the user's: one saved as UTF-8 is split as it is, with the command that converts a copy.
TEST_F(SnipexSplit, AUtf8LogIsToldWithTheCommandThatConvertsACopy) {
  const std::string log = to_crlf(U8("No.1 番号\nbody\nEND\n"));
  prefix.write(work + "/logs/U.LOG", log);
  ProgramResult r = run({"-q", "-s", "t.scr", "-o", "out", "--journals=0", "logs/U.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "snipex-split: logs/U.LOG: warning: the log looks like UTF-8, but logs are read as code page 932 "
                   "(Shift-JIS), so its Japanese text matches nothing; convert a copy with: iconv -f UTF-8 -t CP932 "
                   "logs/U.LOG > NEW.LOG\n");
  EXPECT_EQ(prefix.read(work + "/logs/U.LOG"), log);
  r = run({"-q", "-s", "t.scr", "-o", "out", "--journals=0", "logs/A.LOG"});
  EXPECT_EQ(r.err, "");
}

// The man page's first example, copied from a terminal that turned its tab into spaces.
TEST_F(SnipexSplit, SlashesAfterBlanksAreToldWithTheirLineByARunAndByACheck) {
  prefix.write(work + "/s.scr", to_crlf("No.# *    //OPEN $1.TXT\n\nEND\t//CLOSE\n"));
  const std::string told = "snipex-split: s.scr:1: warning: \"//\" after blanks but no tab";
  ProgramResult r = run({"-s", "s.scr", "-o", "out", "--journals=0", "logs/A.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind(told, 0), 0u) << r.err;
  r = run({"--check", "-s", "s.scr"});
  EXPECT_NE(r.out.find("s.scr:1: warning: \"//\" after blanks but no tab"), std::string::npos) << r.out;
}

// The terminal gives UTF-8; the program's own texts, DOS paths among them, are code page 932.
TEST_F(SnipexSplit, DosFormArgumentsAreTakenFromUtf8) {
  prefix.make_dir(prefix.drive_c() + U8("/出力"));
  // The second byte of 表 in code page 932 is 0x5C, the backslash. Code that looks for the last
  // separator byte by byte would cut this name in the middle of the character.
  prefix.write(prefix.drive_c() + U8("/ログ/表.LOG"), to_crlf(kLog));
  ProgramResult r = run({"-s", "t.scr", "-o", U8("C:\\出力"), "-d", "1", U8("C:\\ログ\\表.LOG")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The message gives the path back in UTF-8 and in the DOS form it was given in, not as the host
  // path behind it.
  EXPECT_EQ(without_summary(r.err), std::string("snipex-split: ") + U8("C:\\ログ\\表.LOG") +
                       ": replaced by its rest; the log as it was is now " + U8("C:\\ログ\\表.bak") + "\n");
  EXPECT_EQ(from_crlf(prefix.read(prefix.drive_c() + U8("/出力/alpha.TXT"))), "No.12 alpha\nbody\n");
  EXPECT_EQ(from_crlf(prefix.read(prefix.drive_c() + U8("/ログ/表.bak"))), kLog);
  // A path that cannot be put into code page 932 is bad usage, with status 2, before anything is
  // split.
  r = run({"-s", "t.scr", "-o", "C:\\\xE2\x82\xAC", "logs/A.LOG"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("has no code page 932 (Shift-JIS) form"), std::string::npos) << r.err;
}

// Taken beside the settings file, once: the check before the run and the run itself (which
// makes each log's folder the current one) mean the same place.
TEST_F(SnipexSplit, RelativePathsOfASettingsFileAreTakenBesideIt) {
  prefix.write(work + "/conf/s.ini", to_crlf("[Snipex]\nScript=..\\t.scr\nOutDir=..\\out\n"));
  ProgramResult r = run({"--settings=conf/s.ini", "logs/A.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file("out/alpha.TXT"), "No.12 alpha\nbody\n");
  // If OutDir were resolved after the change to the log's folder, the output could land in another
  // place than the one checked.
  EXPECT_FALSE(prefix.exists(work + "/logs/alpha.TXT"));
  // The name is too long for the setting, and the message repeats it whole, so that the user sees
  // which value was refused.
  prefix.write(work + "/conf/s.ini", to_crlf("[Snipex]\nScript=..\\t.scr\nOutDir=" + std::string(75, 'o') + "\n"));
  r = run({"--settings=conf/s.ini", "logs/A.LOG"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("OutDir=" + std::string(75, 'o') + " is too long"), std::string::npos) << r.err;
  // There is a t.scr in the work folder, where the program runs, but none in conf. The refusal
  // shows that the current folder is not tried as a second place.
  prefix.write(work + "/conf/s.ini", to_crlf("[Snipex]\nScript=t.scr\nOutDir=..\\out\n"));
  r = run({"--settings=conf/s.ini", "logs/A.LOG"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("conf\\t.scr: no such script"), std::string::npos) << r.err;
}

TEST_F(SnipexSplit, ADispositionThatReplacesTheLogIsToldUnlessQuiet) {
  prefix.write(work + "/logs/B.LOG", to_crlf(kLog));
  ProgramResult r = run({"-s", "t.scr", "-o", "out", "-d", "1", "logs/A.LOG", "logs/B.LOG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(without_summary(r.err),
            "snipex-split: logs/A.LOG: replaced by its rest; the log as it was is now logs/A.bak\n"
            "snipex-split: logs/B.LOG: replaced by its rest; the log as it was is now logs/B.bak\n");
  // Quiet takes away the message about the replaced log but not the question, which is still told
  // although -y answers it.
  r = run({"-s", "t.scr", "-o", "out", "-d", "2", "-q", "-y", "logs/A.bak"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A.bak is A.LOG as it was, split into out already: the question is told, and -y answers it.
  EXPECT_EQ(without_summary(r.err), U8("snipex-split: Snipex実行:   A.bakは既にこの出力先に分割されています。 "
                                       "出力ファイルの内容が二重になります。構わず実行しますか？\n"));
  EXPECT_EQ(file("logs/A.bak"), "hello\nEND\nrest\n");
}

// A log of one long message, so that the output it opens at its first line stays open.
std::string long_message_log() {
  // No END follows, so a script that closes at END keeps one.TXT open to the last of the 5001
  // lines.
  std::string log = "No.1 one\n";
  for (int i = 0; i < 5000; ++i) log += "body line " + std::to_string(i) + " of the one long message\n";
  return to_crlf(log);
}

// The interrupts come as the output file is opened: the run holds an output open from then on.
TEST_F(SnipexSplit, CtrlCStopsAtOnceAndLeavesTheLog) {
  std::string log = long_message_log();
  for (int interrupts : {1, 2}) {
    SCOPED_TRACE(interrupts);
    prefix.write(work + "/logs/BIG.LOG", log);
    std::remove((work + "/out/one.TXT").c_str());
    std::string err = prefix.root() + "/err.txt";
    pid_t pid = testing_support::start_split_in_child(
        {"-s", "t.scr", "-o", "out", "-d", "2", "--journals=0", "logs/BIG.LOG"}, work, prefix.root(), err,
        [interrupts](testing_support::CallFaults& faults) {
          faults.at({testing_support::Call::kOpen, 1, "/out/one.TXT"}, [interrupts] {
            for (int i = 0; i < interrupts; ++i) raise(SIGINT);
            return 0;
          });
        });
    ProgramResult r = testing_support::wait_program(pid, err);
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;  // died by it, as a shell loop wants
    EXPECT_EQ(prefix.read(work + "/logs/BIG.LOG"), log);
    if (interrupts == 1) {
      // The open output is finished: here it runs to the log's end; the rest is thrown away.
      EXPECT_EQ(prefix.read(work + "/out/one.TXT"), log);
      EXPECT_FALSE(prefix.exists(work + "/logs/temp$AA.AAA"));
      EXPECT_NE(r.err.find("interrupted"), std::string::npos);
    } else {
      EXPECT_FALSE(prefix.exists(work + "/out/one.TXT"));  // the second came before the open
    }
    std::remove((work + "/logs/temp$AA.AAA").c_str());
  }
}

}  // namespace
