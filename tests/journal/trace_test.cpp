// --trace on the sample logs: every line is traced once, and lines of each kind show the block
// that examples/README.md says takes them, and where they go.
#include <gtest/gtest.h>

#include "tests/journal/case_folder.h"
#include "tests/testing/temp_prefix.h"

namespace journal_testing {
namespace {

// The constructor splits two sample logs once for each test and keeps the trace in memory. The
// tests then look up line numbers in the logs and scripts themselves, so no expected number is
// written into them.
class Trace : public CaseFolder {
 protected:
  Trace() {
    Files files = sample_files();
    files.emplace_back("t.scr", files[0].second);  // sample.scr, which loads pcv.scr beside it
    write_files(files);
    // The order of the logs here is the order expected in the trace: NIF0525.LOG first,
    // PCV0601.LOG last.
    Outcome r = split({"-q", "-s", "t.scr", "-o", "out", "--trace=" + outside("trace.txt"), "logs/NIF0525.LOG",
                       "logs/PCV0601.LOG"});
    // A constructor cannot use ASSERT_EQ, which returns from the function, so after a failed run
    // the tests still go on with whatever trace there is.
    EXPECT_EQ(r.status, 0) << r.err;
    trace = lines_of(testing_support::read_host_file(outside("trace.txt")));
  }

  // The number of the first line of a log that begins with `start`, counting from 1.
  int line_of(const std::string& log, const std::string& start, int from = 1) {
    std::vector<std::string> lines = lines_of(read("logs/" + log));
    // `from` counts from 1 like the result, and that line is itself searched: from = 1 starts at
    // index 0, and a match there returns 1.
    for (int i = from - 1; i < static_cast<int>(lines.size()); ++i)
      if (lines[i].rfind(start, 0) == 0) return i + 1;
    ADD_FAILURE() << "no line " << start << " in " << log;
    // No line has the number 0, so traced() then finds nothing and the comparison fails as well.
    return 0;
  }

  // "script:line" of the block whose first script line begins with `start`.
  std::string block(const std::string& script, const std::string& start) {
    std::vector<std::string> lines = lines_of(read(script));
    // The first match wins, so `start` must reach far enough to tell blocks with the same pattern
    // apart: "-----" alone would not separate the OPEN +1 block from the SKIP +1,1 block, hence
    // the tab and command in the callers' strings.
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return script + ":" + std::to_string(i + 1);
    ADD_FAILURE() << "no block " << start << " in " << script;
    return "";
  }

  std::string traced(const std::string& log, int line) {
    std::string key = log + ":" + std::to_string(line) + "\t";
    for (const std::string& t : trace)
      if (t.rfind(key, 0) == 0) return t;
    return "(not traced)";
  }

  // One entry for each line of the trace file, in file order: log name, colon, line number, then
  // tab-separated the block, how it took the line, and where the line went.
  std::vector<std::string> trace;
};

TEST_F(Trace, EveryLineOnceInTheOrderOfTheLog) {
  size_t lines = lines_of(read("logs/NIF0525.LOG")).size() + lines_of(read("logs/PCV0601.LOG")).size();
  // This has to be an ASSERT, because front() and back() below must not be called on an empty
  // vector.
  ASSERT_EQ(trace.size(), lines);
  EXPECT_EQ(trace.front().rfind("NIF0525.LOG:1\t", 0), 0u);
  // Numbers start again at 1 in each log, so the last entry carries the line count of PCV0601.LOG
  // alone, not the sum of both logs.
  EXPECT_EQ(trace.back().rfind("PCV0601.LOG:" + std::to_string(lines_of(read("logs/PCV0601.LOG")).size()) + "\t", 0),
            0u);
}

TEST_F(Trace, ShowsTheBlockThatTakesEachKindOfLine) {
  const std::string kLog = "NIF0525.LOG";
  std::string banner = block("t.scr", "=====\t//OPEN");
  std::string mail = block("t.scr", "-----\t//OPEN +1");
  std::string mail_end = block("t.scr", "-----\t//SKIP +1,1");
  std::string list_end = block("t.scr", "=== 以上 ===\t//CLOSE +1");
  std::string pager = block("t.scr", "-- 続きます\t//SKIP 2");
  int first_banner = line_of(kLog, "=====");
  int first_mail = line_of(kLog, "No.1  From:");
  // The rule line is found through the prompt just below it, as a search for "-----" would stop at
  // the first such line in the log.
  int mail_rule = line_of(kLog, "(N)次へ") - 1;
  int list_end_line = line_of(kLog, "=== 以上 ===");
  int pager_line = line_of(kLog, "-- 続きます");
  struct Expected {
    const char* kind;
    int line;
    // All that follows the tab after the line number; the loop below puts the log name and number
    // in front and compares the whole line.
    std::string text;
  };
  // The cases often come in pairs of neighbouring lines, to show where a command's count takes
  // effect. With OPEN +1, for example, the matched rule line goes to the rest and only the line
  // after it reaches the new file.
  const Expected expected[] = {
      {"a line that no block takes, with no output open", 1, "-\tnone\trest"},
      {"a block's first line", first_banner, banner + "\tmatched\t930525.SES"},
      {"a line the output that the block opened takes", first_banner + 1, banner + "\topen\t930525.SES"},
      {"a line LOCATE puts at the top", line_of(kLog, " 接続日時"),
       block("t.scr", "%接続日時%: *\\n\t//LOCATE 1") + "\tmatched\t930525.SES"},
      {"a menu line that CLOSE sends to the rest", line_of(kLog, "メインメニュー"),
       block("t.scr", "メインメニュー\t//CLOSE") + "\tmatched\trest"},
      {"a rule line that OPEN +1 sends to the rest", first_mail - 1, mail + "\tmatched\trest"},
      {"the first line of the file that OPEN +1 opened", first_mail, mail + "\topen\tDEF05678.MAI"},
      {"a rule line that SKIP +1,1 passes to the mail", mail_rule, mail_end + "\tmatched\tDEF05678.MAI"},
      {"the prompt that SKIP +1,1 then sends to the rest", mail_rule + 1, mail_end + "\tmoved\trest"},
      {"the end of a listing that CLOSE +1 keeps in the index", list_end_line, list_end + "\tmatched\tBOARDS.IDX"},
      {"the prompt after it, never matched", list_end_line + 1, list_end + "\tmoved\trest"},
      {"the pager line of SKIP 2", pager_line, pager + "\tmatched\trest"},
      {"the empty line SKIP 2 takes with it", pager_line + 1, pager + "\tmoved\trest"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.kind);
    EXPECT_EQ(traced(kLog, e.line), kLog + ":" + std::to_string(e.line) + "\t" + e.text);
  }
}

// LOADSCR changes the script from the next line on: the blocks of pcv.scr take the lines.
TEST_F(Trace, ShowsTheScriptThatLoadscrLoaded) {
  // The line that triggers LOADSCR is itself still traced to its block in t.scr.
  int welcome = line_of("PCV0601.LOG", "Welcome to PCV");
  EXPECT_EQ(traced("PCV0601.LOG", welcome),
            "PCV0601.LOG:" + std::to_string(welcome) + "\t" + block("t.scr", "Welcome to PCV\t//LOADSCR") +
                "\tmatched\trest");
  // The search starts at the welcome line, so a banner earlier in the log, before pcv.scr was
  // loaded, cannot be picked by mistake.
  int banner = line_of("PCV0601.LOG", "=====", welcome);
  EXPECT_EQ(traced("PCV0601.LOG", banner),
            "PCV0601.LOG:" + std::to_string(banner) + "\t" + block("pcv.scr", "=====\t//OPEN") + "\tmatched\t930601.PCV");
}

}  // namespace
}  // namespace journal_testing
