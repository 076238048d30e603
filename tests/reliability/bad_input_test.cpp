// Bad input of every kind, end to end through snipex-split: each gives a clear message (or
// none, where it is no error) and an exit status, never a crash, and the log keeps every byte
// except the CRs that text mode drops. (A log with text after a 0x1A, which text mode never
// reads, is not replaced with disposition 2, and kept whole as NAME.bak with 1: see tests/safety.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/split_in_child.h"
#include "tests/reliability/split_folder.h"

#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

using testing_support::Call;
using testing_support::CallFaults;
using testing_support::dos_copy;
using testing_support::ProgramResult;
using testing_support::SplitFolder;
using testing_support::text_lines;

constexpr const char* kScript = "No.# *\t//OPEN $1.TXT\r\n\r\nEND\t//CLOSE\r\n";
constexpr const char* kLog = "hello\r\nNo.1 one\r\nbody\r\nEND\r\nrest\r\n";
const std::string kTenMegabytes(10 << 20, 'z');

// Bytes of every value in a fixed shuffle, CR, LF, 0x1A and zero among them.
std::string binary(size_t size, unsigned seed) {
  std::string bytes;
  unsigned x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += static_cast<char>(x >> 16);
  }
  return bytes;
}

// A literal with zero bytes in it, whole.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::string without(std::string bytes, char dropped) {
  bytes.erase(std::remove(bytes.begin(), bytes.end(), dropped), bytes.end());
  return bytes;
}

std::string lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

std::string numbered(const std::string& head, int count, const std::string& tail) {
  std::string text;
  for (int i = 0; i < count; ++i) text += head + std::to_string(i) + tail + "\r\n";
  return text;
}

enum class After {
  kUnchanged,  // the log byte for byte as it was, and no rest file
  kExactly,    // the log holds `rest` exactly
  kAllLines,   // every line of the log is in the new log or an output
  kRestLeft,   // the log as it was, the rest kept under its temporary name
};

struct BadInput {
  const char* what;
  std::string script;
  std::string log;
  int status;
  std::string message;  // what standard error holds; empty: nothing at all
  After after;
  std::string rest = {};
  std::string settings = {};  // a settings file to read, when not empty
  bool disposition_from_settings = false;  // else -d 2
};

class BadInputs : public SplitFolder {
 protected:
  ProgramResult run_case(const BadInput& c) {
    std::remove(path("bad.ini").c_str());
    std::filesystem::remove_all(path("logs"));
    std::filesystem::remove_all(path("out"));
    prefix.make_dir(path("out"));
    write("t.scr", c.script);
    write("logs/A.LOG", c.log);
    // -q: what becomes of the log is told by check_log, not by a word on it.
    std::vector<std::string> args = {"-q", "-s", "t.scr"};
    if (!c.settings.empty()) {
      write("bad.ini", c.settings);
      args.push_back("--settings=bad.ini");
      if (c.settings.find("OutDir") == std::string::npos) args.insert(args.end(), {"-o", "out"});
    } else {
      args.insert(args.end(), {"-o", "out"});
    }
    if (!c.disposition_from_settings) args.insert(args.end(), {"-d", "2"});
    args.push_back("logs/A.LOG");
    return run(args);
  }

  void check_log(const BadInput& c) {
    std::string now = read("logs/A.LOG");
    switch (c.after) {
      case After::kUnchanged:
        EXPECT_TRUE(now == c.log);
        EXPECT_EQ(listing("logs"), "A.LOG ");
        break;
      case After::kExactly:
        EXPECT_TRUE(now == c.rest) << now.substr(0, 200);
        EXPECT_EQ(listing("logs"), "A.LOG ");
        break;
      case After::kAllLines: {
        std::vector<std::string> kept = text_lines(now);
        std::vector<std::string> outputs = lines_in("out");
        kept.insert(kept.end(), outputs.begin(), outputs.end());
        std::vector<std::string> wanted = text_lines(c.log);
        std::sort(kept.begin(), kept.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_TRUE(std::includes(kept.begin(), kept.end(), wanted.begin(), wanted.end()));
        EXPECT_EQ(listing("logs"), "A.LOG ");
        break;
      }
      case After::kRestLeft:
        EXPECT_TRUE(now == c.log);
        EXPECT_EQ(listing("logs"), "A.LOG temp$AA.AAA ");
        break;
    }
  }
};

TEST_F(BadInputs, GiveAClearMessageAndKeepTheLog) {
  std::string binary_log = without(binary(1 << 16, 7), '\x1a');
  std::string long_line_log = "No.1 big\r\n" + kTenMegabytes + "\r\nEND\r\n";
  std::string over_long_field = "[Snipex]\r\nOutDir=C:\\" + std::string(100, 'd') + "\r\n";
  const BadInput cases[] = {
      // Logs: whatever their bytes, they are split.
      {"a binary log", "QQQQ\t//OPEN Q.TXT\r\n", binary_log, 0, "", After::kExactly, dos_copy(binary_log)},
      {"a binary log into an output", "?\t//OPEN ALL.TXT\r\n", binary_log, 0, "", After::kAllLines},
      {"zero bytes inside lines", kScript, bytes("a\0b\r\nNo.1 x\r\nin\0side\r\nEND\r\n"), 0, "", After::kExactly,
       bytes("a\0b\r\nEND\r\n")},
      // Matching reads a line up to its first zero byte, which hides the newline: no match.
      {"a zero byte in a heading", kScript, bytes("No.1 x\0y\r\nbody\r\n"), 0, "", After::kExactly,
       bytes("No.1 x\0y\r\nbody\r\n")},
      {"a line of 10 MB", kScript, long_line_log, 0, "", After::kExactly, "END\r\n"},
      {"a log of 10 MB without a newline", kScript, kTenMegabytes, 0, "", After::kExactly, kTenMegabytes + "\r\n"},
      // The lead byte begins no character before the ".": dropped, it leaves a name without
      // its base name, which no file can have.
      {"a lead byte at the end of a line", kScript, "No.1 \x82\r\nbody\r\nEND\r\n", 1,
       U8("/out/.TXT mode=a+)をオープンできません."), After::kUnchanged},
      {"a lead byte before a letter", kScript, "No.1 \x82" "A\r\nbody\r\nEND\r\n", 0, "", After::kAllLines},
      {"a lead byte at the end of the log", kScript, "one\r\n\x82", 0, "", After::kExactly, "one\r\n\x82\r\n"},
      {"CR-only line ends in the log", kScript, "No.1 a\rbody\rEND\r", 0, "", After::kExactly,
       "No.1 abodyEND\r\n"},
      // Scripts: a fatal error (1) or a script that does not load (3); the log is untouched.
      {"CR-only line ends in the script", "No.# *\t//OPEN $1.TXT\r\rEND\t//CLOSE\r", kLog, 1, U8(": read_file"),
       After::kUnchanged},
      {"a binary script", without(binary(300, 3), '\n'), kLog, 1, U8(": read_file"), After::kUnchanged},
      {"a binary script of short lines", numbered("\x01\x82\xff", 15, bytes("\0\x7f")), binary_log, 0, "",
       After::kAllLines},
      {"a script line of 255 bytes", std::string(255, 'p') + "\r\n", kLog, 1, U8(": read_file"),
       After::kUnchanged},
      {"an unknown command", "X\t//FROB it\r\n", kLog, 3, U8("コマンド・エラー：FROB "), After::kUnchanged},
      {"400 blocks", numbered("B", 400, "\t//SKIP\r\n"), kLog, 3, U8("ブロックの数が400を超えた"),
       After::kUnchanged},
      {"pattern texts over 10000 bytes", numbered(std::string(200, 'p'), 60, "\r\n"), kLog, 3,
       U8("パターン部の文字数の合計が10000を超えた"), After::kUnchanged},
      {"command texts over 10000 bytes", numbered("c", 60, "\t//SAY " + std::string(200, 's') + "\r\n"), kLog, 3,
       U8("コマンド部の文字数の合計が10000を超えた"), After::kUnchanged},
      {"a block of 21 lines", lines("p", 21), kLog, 3, U8("１ブロックの行数が20を超えた"), After::kUnchanged},
      {"STORE without a variable", "No.\t//STORE nothing\r\n", kLog, 1, U8(": Aborted at VAR::storeUvar"),
       After::kUnchanged},
      {"201 variables", "*\t//STORE x,$V[$0]\r\n", numbered("", 201, ""), 1, U8("ユーザー変数($XXX)が200個を超えた."),
       After::kUnchanged},
      {"UPDATE without its columns", "No.# *\t//OPEN $1.TXT\r\n\t//UPDATE x\r\n", kLog, 0,
       U8("スクリプトエラー: UPDATE の引数(x)に桁の指定が足りません."), After::kExactly, "hello\r\n"},
      {"LOADSCR of a missing script", "No.\t//LOADSCR NONE.SCR\r\n", kLog, 1, U8("none.scr mode=r)をオープンできません."),
       After::kUnchanged},
      {"OPEN of an empty name", "No.\t//OPEN $9\r\n", kLog, 1, U8(" mode=a+)をオープンできません."),
       After::kUnchanged},
      // Settings files.
      {"a settings line of 300 bytes", kScript, kLog, 1, U8(": read_file"), After::kUnchanged, {},
       "[Snipex]\r\nEditor=" + std::string(293, 'e') + "\r\n"},
      {"a binary settings file", kScript, kLog, 1, U8(": read_file"), After::kUnchanged, {},
       without(binary(400, 5), '\n')},
      // A text value longer than its field is cut, and the cut path names no folder.
      {"an OutDir of 103 bytes", kScript, kLog, 2, "no such output folder", After::kUnchanged, {}, over_long_field},
      // Held at 32767, a disposition other than 0, 1 and 2: the rest is kept aside.
      {"a LogDisp beyond 16 bits", kScript, kLog, 0, "", After::kRestLeft, {}, "[Snipex]\r\nLogDisp=99999\r\n",
       true},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult r = run_case(c);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.message.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    check_log(c);
  }
}

TEST_F(BadInputs, AnOutputFolderThatIsNotWritable) {
  write("t.scr", kScript);
  write("logs/A.LOG", kLog);
  ProgramResult r = run_in_child({"-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"}, [](CallFaults& faults) {
    faults.fail({Call::kOpen, 1, "/out/one.TXT"}, EACCES);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(U8("one.TXT mode=a+)をオープンできません.")), std::string::npos) << r.err;
  EXPECT_EQ(read("logs/A.LOG"), kLog);
  EXPECT_EQ(listing("logs"), "A.LOG ");
}

// The logs are checked before the first is split; one can still go while an earlier one runs:
// here as the first one's rest is opened.
TEST_F(BadInputs, ALogThatDisappearsBeforeItsTurn) {
  write("t.scr", kScript);
  write("logs/A.LOG", kLog);
  write("logs/B.LOG", kLog);
  std::string second = path("logs/B.LOG");
  ProgramResult r = run_in_child({"-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG", "logs/B.LOG"},
                                 [&second](CallFaults& faults) {
                                   faults.at({Call::kOpen, 1, "/temp$AA.AAA"}, [&second] {
                                     std::remove(second.c_str());
                                     return 0;
                                   });
                                 });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(U8("B.LOG mode=r)をオープンできません.")), std::string::npos) << r.err;
  EXPECT_EQ(read("logs/A.LOG"), "hello\r\nEND\r\nrest\r\n");  // split whole
  EXPECT_EQ(listing("logs"), "A.LOG ");
}

// A path component of dots alone is a name, not a way up: "..." must not become "..". A backup
// extension with folders in it is refused outright; an output folder in DOS form still goes
// through the same path resolution.
TEST_F(BadInputs, DotsInAPathNeverClimbOutOfTheFolder) {
  write("t.scr", "No.# *\t//OPEN $1.TXT\r\n\t//UPDATE ,1,3,x\\..\\...\\...\\ESCAPED\r\n");
  write("logs/A.LOG", kLog);
  ProgramResult r = run({"-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find(U8("UPDATE の引数(,1,3,x\\..\\...\\...\\ESCAPED)のバックアップの拡張子")), std::string::npos)
      << r.err;
  EXPECT_FALSE(prefix.exists(prefix.root() + "/ESCAPED"));  // out/../.. without the rule
  EXPECT_EQ(read("out/one.TXT"), "No.1 one\r\nbody\r\nEND\r\nrest\r\n");
  std::string dos_out = "Z:" + path("out");
  for (char& c : dos_out)
    if (c == '/') c = '\\';
  write("logs/A.LOG", kLog);
  r = run({"-s", "t.scr", "-o", dos_out + "\\...\\...", "-d", "2", "logs/A.LOG"});
  EXPECT_EQ(r.status, 2);  // out/../.. without the rule: the work folder's parent
  EXPECT_NE(r.err.find("no such output folder"), std::string::npos) << r.err;
  EXPECT_EQ(read("logs/A.LOG"), kLog);
}

}  // namespace
