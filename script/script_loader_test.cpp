// The loader's problems with their lines, the check that reads on to the end, UTF-8 scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_report.h"
#include "script/script_store.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

// Writes small scripts byte for byte into a temporary prefix, runs them through a real ScriptStore
// and compares what it reports, returns and stores with what is expected. The fixture's load and
// check write the script first, then hand its path to the store; the store tells each problem to a
// recording report, which turns it into a short string the tests compare in order. The report
// gathers for the life of one test, so a test that loads several scripts clears its lines in
// between. U8 gives a literal's UTF-8 bytes as plain char whatever the literal's own type.
#define U8(text) reinterpret_cast<const char*>(u8##text)

namespace {

using testing_support::TempPrefix;

class RecordingReport : public ScriptReport {
 public:
  // The problem is copied because the loader often passes a temporary. An empty subject adds
  // nothing ("both-ways 1"), while a subject of one blank shows as two blanks at the end.
  void problem(const ScriptProblem& p) override {
    problems.push_back(p);
    lines.push_back(kind_name(p.kind) + " " + std::to_string(p.line) + (p.subject.empty() ? "" : " " + p.subject));
  }
  // Called for a good command word as well as a bad one, before the word is tested. The text lies
  // in a buffer of the loader's that lasts for one line, so it is copied.
  void command(const std::string&, int line, const char* text) override {
    commands.push_back(std::to_string(line) + " " + text);
  }
  static std::string kind_name(ScriptProblemKind kind) {
    switch (kind) {
      case ScriptProblemKind::kCommandWord: return "word";
      case ScriptProblemKind::kLimit: return "limit";
      case ScriptProblemKind::kNotUtf8: return "not-utf8";
      case ScriptProblemKind::kNoCp932Form: return "no-cp932";
      case ScriptProblemKind::kLineTooLong: return "too-long";
      case ScriptProblemKind::kNoFinalNewline: return "no-newline";
      case ScriptProblemKind::kReadError: return "read-error";
      case ScriptProblemKind::kCannotOpen: return "cannot-open";
      case ScriptProblemKind::kReadsBothWays: return "both-ways";
      case ScriptProblemKind::kBlanksBeforeCommand: return "blanks";
    }
    return "?";
  }
  std::vector<ScriptProblem> problems;
  std::vector<std::string> lines;  // "kind line subject"
  std::vector<std::string> commands;
};

class ScriptLoaderTest : public ::testing::Test {
 protected:
  // With a report set, the loader tells it the problems instead of opening message boxes.
  ScriptLoaderTest() { store.set_report(&report); }

  // Writes C:\SCR\T.SCR as given (no line ends changed) and loads or checks it.
  void write(const std::string& bytes) { prefix.write(prefix.host("SCR/T.SCR"), bytes); }
  int load(const std::string& bytes) {
    write(bytes);
    // A writable array, since the store lower-cases the path in place; reported paths are
    // therefore in lower case.
    char path[] = "C:\\SCR\\T.SCR";
    // A load returns 0 at once when the path is that of the script already loaded. Each script
    // here has the same path, so without this the second one in a test would not be read.
    store.invalidate();
    return store.load(path);
  }
  int check(const std::string& bytes) {
    write(bytes);
    return store.check("C:\\SCR\\T.SCR");
  }
  // The patterns of all blocks in one flat list, from the first block on; where a block ends is
  // not kept.
  std::vector<std::string> patterns() {
    std::vector<std::string> out;
    store.rewind();
    while (store.next_block())
      while (const char* p = store.next_pattern()) out.push_back(p);
    return out;
  }

  TempPrefix prefix;
  ScriptStore store;
  RecordingReport report;
};

// A line that itself ends in a newline gives a blank line after it: "B\r\n" 399 times makes 399
// blocks of one line, over 798 lines.
std::string lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

TEST_F(ScriptLoaderTest, ProblemsComeWithTheirLinesAndTheBoxTexts) {
  EXPECT_EQ(load("; c\r\nA\t//OPEN x\r\n\r\nB\t//FOO\r\n;c\r\nC\t//\r\n"), ScriptStore::kBadCommand);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"word 4 FOO ", "word 6  "}));
  EXPECT_EQ(report.problems[0].text, format_text(kCommandError, "FOO "));
  EXPECT_EQ(report.problems[0].caption, kCommandErrorCaption);
  EXPECT_EQ(report.problems[0].path, "c:\\scr\\t.scr");
  EXPECT_EQ(report.commands, (std::vector<std::string>{"2 OPEN x", "4 FOO ", "6  "}));
  EXPECT_TRUE(prefix.boxes().boxes().empty());  // the report takes the place of the boxes
}

TEST_F(ScriptLoaderTest, ALimitIsToldAtTheLineThatReachedIt) {
  EXPECT_EQ(load("A\r\n\r\n" + lines("L", 21) + "\r\nB\t//FOO\r\n"), ScriptStore::kBlockTooLong);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"limit 23 lines"}));
  EXPECT_EQ(report.problems[0].text, format_text(kBlockTooLongText, 20));
  EXPECT_EQ(report.problems[0].caption, kLoadErrorCaption);
}

// A run cannot go past these lines; a check tells each and reads on to the end.
TEST_F(ScriptLoaderTest, ACheckReadsOnWhereALoadStops) {
  std::string script = "A\t//FOO\r\n" + std::string(300, 'p') + "\r\n\r\n" + lines("L", 22) + "\r\n" +
                       lines("B\r\n", 399) + "C\t//BAR\r\nlast";
  // A with the long line, the L block, 399 blocks of B, and C with the last line: 402. Blocks are
  // counted even after a limit has ended the storing.
  EXPECT_EQ(check(script), 402);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"word 1 FOO ", "too-long 2 300", "limit 24 lines",
                                                    "limit 821 blocks", "word 825 BAR ", "no-newline 826"}));
  report.lines.clear();
  EXPECT_FATAL(prefix, load(script), kReadFailed);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"word 1 FOO ", "too-long 2 300"}));
}

TEST_F(ScriptLoaderTest, UnreadableLinesAreToldBeforeTheFatalError) {
  // 255 bytes fit the raw buffer and fail the later test of the line's length; 5000 do not, and
  // their length is summed piece by piece up to the newline.
  const struct {
    std::string script;
    std::string told;
  } cases[] = {
      {"A\r\n" + std::string(255, 'x') + "\r\n", "too-long 2 255"},
      {"A\r\n" + std::string(5000, 'x') + "\r\n", "too-long 2 5000"},
      {"A\r\nB", "no-newline 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    report.lines.clear();
    EXPECT_FATAL(prefix, load(c.script), kReadFailed);
    EXPECT_EQ(report.lines, std::vector<std::string>{c.told});
    EXPECT_EQ(prefix.boxes().boxes().size(), 1u);  // the fatal error's alone
  }
  report.lines.clear();
  EXPECT_EQ(check("A\r\n"), 1);
  EXPECT_EQ(store.check("C:\\SCR\\NONE.SCR"), 0);
  EXPECT_EQ(report.lines, std::vector<std::string>{"cannot-open 0"});
  EXPECT_EQ(report.problems.back().text, format_text(kOpenFailed, "c:\\scr\\none.scr", "r"));
}

// What today's editors write (UTF-8 without a mark) is read as UTF-8, as a script with the
// mark is; the user's word on the encoding goes before either.
TEST_F(ScriptLoaderTest, AUtf8ScriptIsTakenWithItsMarkOrWhenItsTextIsUtf8) {
  const std::string text = U8("番号: #\t//OPEN $0.TXT\r\n");
  const std::string as_cp932 = "番号: #";  // the literal is code page 932 here
  const std::string as_utf8 = U8("番号: #");
  // Without a mark, detection rests on the third byte of the first character: E7 95 pairs up as
  // code page 932, but AA is no lead byte.
  struct Case {
    const char* what;
    std::string script;
    ScriptEncoding encoding;
    std::string pattern;
  } cases[] = {
      {"with a byte order mark", "\xEF\xBB\xBF" + text, ScriptEncoding::kDetect, as_cp932},
      {"without one", text, ScriptEncoding::kDetect, as_cp932},
      {"named UTF-8", text, ScriptEncoding::kUtf8, as_cp932},
      {"named code page 932", text, ScriptEncoding::kCp932, as_utf8},
      {"code page 932 text", "番号: #\t//OPEN $0.TXT\r\n", ScriptEncoding::kDetect, as_cp932},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.lines.clear();
    store.set_script_encoding(c.encoding);
    EXPECT_EQ(load(c.script), 0);
    EXPECT_EQ(patterns(), std::vector<std::string>{c.pattern});
    EXPECT_EQ(report.lines, std::vector<std::string>{});
  }
}

// Bytes that are UTF-8 and sensible code page 932 at once stay code page 932, with a word.
TEST_F(ScriptLoaderTest, TextThatReadsBothWaysIsTakenAsCp932WithAWarning) {
  // The six bytes pair up as E3 81, 82 E3, 81 84, each a lead and a trail byte. The first
  // character alone would leave 82 before the tab, and the text would be taken as UTF-8.
  const std::string both = "\xE3\x81\x82\xE3\x81\x84\t//OPEN A.TXT\r\n";  // CP932 "縺ゅ>" and UTF-8 "あい"
  EXPECT_EQ(load(both), 0);
  EXPECT_EQ(patterns()[0], "\xE3\x81\x82\xE3\x81\x84");
  EXPECT_EQ(report.lines, std::vector<std::string>{"both-ways 1"});
}

// A tab turned into spaces by an editor or a terminal leaves a line without its command.
TEST_F(ScriptLoaderTest, SlashesAfterBlanksWithoutATabAreToldWithTheirLine) {
  // The third case has a tab, but a separator is a tab with the slashes right after it.
  const std::pair<const char*, bool> lines[] = {
      {"No.# *   //OPEN $1.TXT", true},  {"   //SAY x", true},           {"No.# *\t  //OPEN $1.TXT", true},
      {"No.# *\t//OPEN $1.TXT", false},  {"see http://x.example/", false}, {"a//b", false},
  };
  for (const auto& [line, told] : lines) {
    SCOPED_TRACE(line);
    report.lines.clear();
    load(std::string("; first\r\n") + line + "\r\n");
    EXPECT_EQ(report.lines, told ? std::vector<std::string>{"blanks 2"} : std::vector<std::string>{});
  }
}

TEST_F(ScriptLoaderTest, AUtf8CharacterWithoutACp932FormFailsTheLoadAtItsLine) {
  std::string script = std::string("\xEF\xBB\xBF") + "A\r\n" + "\xE2\x82\xAC x\r\n" + "B\r\n\xff\xfe\r\nC\t//OPEN x\r\n";
  EXPECT_EQ(load(script), ScriptStore::kBadText);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"no-cp932 2 \xE2\x82\xAC", "not-utf8 4 \xff"}));
  EXPECT_STREQ(store.loaded_path(), "");
  // Without a report, the desktop program's box.
  store.set_report(nullptr);
  EXPECT_EQ(load(script), ScriptStore::kBadText);
  ASSERT_EQ(prefix.boxes().boxes().size(), 2u);
  EXPECT_EQ(prefix.boxes().boxes()[0].text, format_text(kNoCp932FormText, 2));
  EXPECT_EQ(prefix.boxes().boxes()[1].text, format_text(kNotUtf8Text, 4));
  EXPECT_EQ(prefix.boxes().boxes()[0].caption, kCommandErrorCaption);
}

// 254 bytes of code page 932 are a line, however many bytes they took in UTF-8.
TEST_F(ScriptLoaderTest, TheLengthOfAUtf8LineIsThatOfItsCp932Form) {
  std::string wide;
  for (int i = 0; i < 127; ++i) wide += U8("あ");
  // Detection would not do for the second load: the final 82 and the "x" make a valid pair, so the
  // line would read both ways and be taken as 382 bytes of code page 932.
  store.set_script_encoding(ScriptEncoding::kUtf8);
  EXPECT_EQ(load(wide + "\r\n"), 0);
  EXPECT_EQ(patterns()[0].size(), 254u);
  EXPECT_FATAL(prefix, load(wide + "x\r\n"), kReadFailed);
  EXPECT_EQ(report.lines.back(), "too-long 1 255");
}

// The first three hold bytes that are not valid UTF-8, which rules it out even where they are odd
// as code page 932 too; the last has no byte above 0x7F to judge by.
TEST_F(ScriptLoaderTest, Cp932AndBinaryScriptsAreNotTakenForUtf8) {
  const std::string scripts[] = {
      "\x94\xd4\x8d\x86: #\t//OPEN $0.TXT\r\n",    // 番号 in code page 932
      "\xb1\xb2\xb3\t//CLOSE\r\n",                 // half-width katakana
      "\x01\x82\xff\x7f\r\n",
      "plain\r\n",
  };
  for (const std::string& s : scripts) {
    report.lines.clear();
    load(s);
    EXPECT_TRUE(report.lines.empty()) << s;
  }
}

}  // namespace
