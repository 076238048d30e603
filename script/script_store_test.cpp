/*
 * Runs ScriptStore on real script files and checks how lines split into pattern and command texts,
 * where blocks end, which limits stop a load, and which blocks are offered for a line. The fixture
 * writes a text under a temporary prefix, loads it by its DOS path and hands back the flags; walk
 * then copies out what the store holds. A path that is already loaded is not read again, so after
 * a successful load a test must call invalidate before it loads new text from the same path.
 */
#include "script/script_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Both vectors have one entry per block, and within a block the same index gives the pattern and
// command text of one script line.
struct Loaded {
  std::vector<std::vector<std::string>> patterns;
  std::vector<std::vector<std::string>> commands;
};

// Copies the texts into strings, because the store hands out pointers into its areas that the next
// load overwrites. Patterns and commands have separate cursors, so one can be read to its end
// before the other. The rewind matters: next_block steps on from wherever the store was left.
Loaded walk(ScriptStore& store) {
  Loaded out;
  store.rewind();
  while (store.next_block()) {
    out.patterns.emplace_back();
    out.commands.emplace_back();
    while (const char* p = store.next_pattern()) out.patterns.back().push_back(p);
    while (const char* c = store.next_command()) out.commands.back().push_back(c);
  }
  return out;
}

class ScriptStoreTest : public ::testing::Test {
 protected:
  // Writes the script as C:\SCRIPTS\TEST.SCR with CR LF line ends and loads it.
  int load_text(const std::string& text, const char* dos_path = "C:\\SCRIPTS\\TEST.SCR") {
    std::string crlf;
    // Only a newline gains a carriage return, so a text without a final newline reaches the file
    // without one, which the fatal cases rely on.
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    prefix.write(prefix.host("SCRIPTS/TEST.SCR"), crlf);
    // Filled afresh each time, since load lower-cases it in place. A different dos_path changes
    // only what load is asked for, not where the file is written.
    std::snprintf(path, sizeof path, "%s", dos_path);
    return store.load(path);
  }

  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const auto& b : prefix.boxes().boxes()) out.push_back(b.text);
    return out;
  }

  TempPrefix prefix;
  ScriptStore store;
  // Room for the 79 bytes load accepts and the zero. Kept after load_text so that a test can load
  // the same path again.
  char path[80];
};

TEST_F(ScriptStoreTest, SplitsLinesIntoPatternAndNormalisedCommand) {
  struct Case {
    const char* line;
    const char* pattern;
    const char* command;
  };
  // The one byte after the command word gives way to a blank: "SKIP,2" becomes "SKIP 2" and
  // "SPACE3" loses its 3. A double-byte character there is kept whole. Further blanks and tabs
  // before the argument go, trailing ones stay. In 0x95 0x5C the second byte is no backslash, so
  // the n after it does not make a newline.
  const Case cases[] = {
      {"No.# *\t//OPEN $1", "No.# *", "OPEN $1"},
      {"\t//say +++ $0 +++", "", "say +++ $0 +++"},
      {"END\t\t//CLOSE", "END", "CLOSE "},
      {"\t//SKIP,2", "", "SKIP 2"},
      {"abc  \t//CLOSE", "abc  ", "CLOSE "},
      {"\t//OPEN+2,x", "", "OPEN 2,x"},
      {"\t//SPACE3", "", "SPACE "},
      {"\t//SAY \t  text  ", "", "SAY text  "},
      {"   ", "   ", ""},
      {"a;b", "a;b", ""},
      {"x\t//SAY a\t//b", "x", "SAY a\t//b"},
      {"a\\nb\\Nc", "a\nb\nc", ""},
      {"\x95\x5cn\t//SAY \x95\x5cn", "\x95\x5cn", "SAY \x95\x5cn"},
      {"\t//SAY\x93\xfa", "", "SAY \x93\xfa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(load_text(std::string(c.line) + "\n"), 0);
    Loaded l = walk(store);
    ASSERT_EQ(l.patterns.size(), 1u);
    EXPECT_EQ(l.patterns[0][0], c.pattern);
    EXPECT_EQ(l.commands[0][0], c.command);
    // Every case uses the same path; without this the next load would return 0 with the previous
    // case still in the store.
    store.invalidate();
  }
  EXPECT_TRUE(prefix.boxes().boxes().empty());
}

// Several separators in a row make no empty block, and a line of blanks is a pattern text, not a
// separator: "C", "   " and "D" form one block. A line without a command still stores an empty
// command text, which keeps the two lists in step.
TEST_F(ScriptStoreTest, EmptyAndCommentLinesEndBlocks) {
  ASSERT_EQ(load_text("; heading\n\nA\t//OPEN x\nB\n; inside\nC\n   \nD\n\n\n;x\n"), 0);
  Loaded l = walk(store);
  ASSERT_EQ(l.patterns.size(), 2u);
  EXPECT_EQ(l.patterns[0], (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(l.commands[0], (std::vector<std::string>{"OPEN x", ""}));
  EXPECT_EQ(l.patterns[1], (std::vector<std::string>{"C", "   ", "D"}));
}

TEST_F(ScriptStoreTest, CommentsOnlyGiveNoBlocks) {
  EXPECT_EQ(load_text(";one\n\n;two\n"), 0);
  EXPECT_EQ(store.count(), 0);
  store.rewind();
  EXPECT_FALSE(store.next_block());
}

TEST_F(ScriptStoreTest, WrongCommandWordsEachGetABoxAndFailTheLoad) {
  int flags = load_text("A\t//OPEN x\n\nB\t//FOO bar\nC\t//\nD\t// CLOSE\nE\t//close\n");
  EXPECT_EQ(flags, ScriptStore::kBadCommand);
  // The box shows the word with its blank. In "// CLOSE" the blank directly follows the slashes,
  // so the word is empty, as it is for a bare "//". Lower-case "close" is accepted and gets no
  // box.
  EXPECT_EQ(box_texts(), (std::vector<std::string>{format_text(kCommandError, "FOO "),
                                                   format_text(kCommandError, " "),
                                                   format_text(kCommandError, " ")}));
  for (const auto& b : prefix.boxes().boxes()) {
    EXPECT_EQ(b.caption, kCommandErrorCaption);
    EXPECT_EQ(b.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  // A failed load leaves no path behind, which is why the second load below reads the file again
  // without invalidate.
  EXPECT_STREQ(store.loaded_path(), "");
  EXPECT_EQ(store.count(), 2);  // every block stays, the wrong lines included
  prefix.boxes().clear();
  EXPECT_EQ(store.load(path), ScriptStore::kBadCommand);  // read and reported again
  EXPECT_EQ(prefix.boxes().boxes().size(), 3u);
}

// Each block takes 2 bytes of patterns and 6 of commands, so 400 of them stay far below the area
// size and only the block limit can be met.
std::string blocks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "P\t//SAY x\n\n";
  return s;
}

TEST_F(ScriptStoreTest, LimitsStopTheLoadWithTheirMessages) {
  struct Case {
    std::string script;
    int flags;
    std::string message;
    int blocks_kept;
  };
  std::string long_pattern(240, 'p');
  std::string many_patterns, many_commands;
  // Each text takes 241 bytes with its zero: 41 make 9881, and the 42nd would pass 10000.
  for (int i = 0; i < 42; ++i) many_patterns += long_pattern + "\n\n";
  // With "SAY " and the zero each text takes 245 bytes: 40 make 9800, and the 41st would pass
  // 10000.
  for (int i = 0; i < 42; ++i) many_commands += "\t//SAY " + long_pattern + "\n\n";
  std::string twenty, twenty_one;
  for (int i = 0; i < 20; ++i) twenty += "L\n";
  twenty_one = twenty + "L\n";
  const Case cases[] = {
      {blocks(399), 0, "", 399},
      {blocks(400), ScriptStore::kTooManyBlocks, format_text(kTooManyBlocksText, 400), 399},
      {many_patterns, ScriptStore::kPatternsFull, format_text(kPatternsFullText, 10000), 41},
      {many_commands, ScriptStore::kCommandsFull, format_text(kCommandsFullText, 10000), 40},
      {"A\n\n" + twenty, 0, "", 2},
      {"A\n\n" + twenty_one, ScriptStore::kBlockTooLong, format_text(kBlockTooLongText, 20), 1},
      {"A\t//BAD\n\n" + twenty_one, ScriptStore::kBlockTooLong | ScriptStore::kBadCommand,
       format_text(kBlockTooLongText, 20), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    prefix.boxes().clear();
    store.invalidate();
    EXPECT_EQ(load_text(c.script), c.flags);
    EXPECT_EQ(store.count(), c.blocks_kept);
    if (c.message.empty()) continue;
    ASSERT_FALSE(prefix.boxes().boxes().empty());
    // The limit's box is the last one because the load stops there; in the final case the box for
    // BAD comes before it.
    EXPECT_EQ(prefix.boxes().boxes().back().text, c.message);
    EXPECT_EQ(prefix.boxes().boxes().back().caption, kLoadErrorCaption);
    EXPECT_STREQ(store.loaded_path(), "");
  }
}

// The candidates for a first byte are the blocks whose first pattern text can take it, in
// script order, across the words of the block table, and only the blocks that were loaded.
TEST_F(ScriptStoreTest, CandidatesForAFirstByteFollowTheFirstPatternTexts) {
  std::string script;
  // A or a; blank, 0x81 or x; any (an empty pattern text); a digit
  const char* const firsts[] = {"Abc", "%x", "\t//SAY x", "9"};
  // 150 blocks spread over three 64-bit words of the candidate table, so the search runs both
  // through the short path for the first 64 blocks and through the loop over later words.
  for (int i = 0; i < 150; ++i) script += std::string(firsts[i % 4]) + "\nsecond line\n\n";
  ASSERT_EQ(load_text(script), 0);
  auto candidates = [this](unsigned char first) {
    std::vector<int> out;
    // Each block found is passed back as the one to search after; -1 starts at block 0 and also
    // ends the walk.
    for (int b = store.next_candidate(first, -1); b >= 0; b = store.next_candidate(first, b)) out.push_back(b);
    return out;
  };
  auto every = [](std::vector<int> kinds) {
    std::vector<int> out;
    for (int i = 0; i < 150; ++i)
      for (int k : kinds)
        if (i % 4 == k) out.push_back(i);
    return out;
  };
  EXPECT_EQ(candidates('A'), every({0, 2}));
  EXPECT_EQ(candidates('a'), every({0, 2}));
  EXPECT_EQ(candidates(' '), every({1, 2}));
  EXPECT_EQ(candidates(0x81), every({1, 2}));
  EXPECT_EQ(candidates('5'), every({2, 3}));
  EXPECT_EQ(candidates('z'), every({2}));
  // Trying a candidate block reads its texts as next_block would have.
  store.select_block(128);
  // Block 128 is the first bit of the third word, and 128 % 4 is 0, so its first text is "Abc".
  EXPECT_STREQ(store.next_pattern(), "Abc");
  EXPECT_STREQ(store.next_pattern(), "second line");
  EXPECT_EQ(store.next_pattern(), nullptr);

  // Another script replaces them; after a failed load only the blocks kept count.
  store.invalidate();
  ASSERT_EQ(load_text("B\n\nC\n"), 0);
  // Fails if bits of the former script survive, since its block 0 took an A.
  EXPECT_EQ(candidates('A'), std::vector<int>{});
  EXPECT_EQ(candidates('c'), std::vector<int>{1});
  std::string twenty_one;
  for (int i = 0; i < 21; ++i) twenty_one += "L\n";
  store.invalidate();
  EXPECT_EQ(load_text("A\n\n" + twenty_one), ScriptStore::kBlockTooLong);
  EXPECT_EQ(candidates('A'), std::vector<int>{0});
  // The block that broke the limit was never stored, so its first byte must offer nothing.
  EXPECT_EQ(candidates('L'), std::vector<int>{});
}

// A block offered for every line because its first pattern text begins with a star's word is
// passed over for a line without the word, before it is tried; one whose first pattern text
// begins with bytes that compare as they stand (a double-byte character among them), for a
// line that does not begin with them, however short.
TEST_F(ScriptStoreTest, ACandidateIsPassedOverWithoutItsWordOrItsFirstCharacter) {
  // In "urgent first" the word stands at the very start, but the star needs at least one byte
  // before it, hence false. Lines under 8 bytes, such as "pla", are compared by a copy that
  // includes their zero byte; longer ones by a single 8-byte load.
  ASSERT_EQ(load_text("*urgent\t//SKIP\n\n\x8C\x8F*\n\nplain\n\n--- lib #\n\nNo.\n"), 0);
  struct Case {
    int block;
    const char* line;
    bool may_match;
  };
  const Case cases[] = {
      {0, "an urgent line\n", true},  {0, "urgent first\n", false}, {0, "nothing\n", false},
      {0, nullptr, false},              {1, "\x8C\x8Fx\n", true},  {1, "\x8C\x90x\n", false},
      {2, "anything\n", false},         {2, "plainly\n", true},       {2, "plai\n", false},
      {2, "pla", false},                 {3, "--- lib 3\n", true}, {3, "----------\n", false},
      {4, "no.\n", true},  // a capital matches either case: nothing is known of it
  };
  for (const Case& c : cases) {
    int length = c.line ? static_cast<int>(std::strlen(c.line)) : 0;
    EXPECT_EQ(store.may_match_start(c.block, c.line, length), c.may_match) << c.block << " " << (c.line ? c.line : "<none>");
  }
}

TEST_F(ScriptStoreTest, SamePathIsReadOnceUntilInvalidated) {
  ASSERT_EQ(load_text("A\n"), 0);
  // One block becomes two, so the block count tells whether the file was read again.
  prefix.write(prefix.host("SCRIPTS/TEST.SCR"), "B\r\n\r\nC\r\n");
  std::snprintf(path, sizeof path, "C:\\Scripts\\TEST.scr");
  EXPECT_EQ(store.load(path), 0);
  EXPECT_STREQ(path, "c:\\scripts\\test.scr");  // the caller's text is lower-cased
  EXPECT_EQ(walk(store).patterns.size(), 1u);
  store.invalidate();
  EXPECT_EQ(store.load(path), 0);
  EXPECT_EQ(walk(store).patterns.size(), 2u);
}

TEST_F(ScriptStoreTest, EmptyPathWhileNothingLoadedChangesNothing) {
  char empty[80] = "";
  EXPECT_EQ(store.load(empty), 0);
  EXPECT_EQ(store.count(), 0);
}

TEST_F(ScriptStoreTest, UpperCaseHostFileIsFoundByLowerCasePath) {
  prefix.write(prefix.host("SCRIPTS/MAIL.SCR"), "From:\t//OPEN mail\r\n");
  std::snprintf(path, sizeof path, "c:\\scripts\\mail.scr");
  EXPECT_EQ(store.load(path), 0);
  EXPECT_EQ(store.count(), 1);
}

TEST_F(ScriptStoreTest, UnreadableLinesAreFatal) {
  std::string ok_line(254, 'x');
  // 254 bytes, the newline and the zero fill the 256-byte line buffer exactly; one byte more is
  // fatal.
  EXPECT_EQ(load_text(ok_line + "\n"), 0);
  EXPECT_EQ(walk(store).patterns[0][0], ok_line);
  store.invalidate();
  EXPECT_FATAL(prefix, load_text(std::string(255, 'x') + "\n"), kReadFailed);
  EXPECT_FATAL(prefix, load_text("A\nB"), kReadFailed);
  std::snprintf(path, sizeof path, "C:\\NONE.SCR");
  EXPECT_FATAL(prefix, store.load(path), format_text(kOpenFailed, "c:\\none.scr", "r"));
}

TEST_F(ScriptStoreTest, MalformedBytesStayWithinTheBuffers) {
  std::string junk;
  // 131 is odd, so every 256 steps run through all byte values once. The inserted lines put a lead
  // byte right before a line end, where its second byte is lacking, in a pattern and in a command.
  for (int i = 0; i < 4000; ++i) {
    unsigned char c = static_cast<unsigned char>((i * 131 + 7) % 256);
    junk += c == 0 || c == 0x1A || c == '\r' ? 'x' : static_cast<char>(c);
    if (i % 97 == 96) junk += "\x81\n\t//SAY\x81\n";
  }
  junk += "\n";
  try {  // whatever it reports, the sanitizers see no stray access
    load_text(junk);
  } catch (const support::FatalError&) {
  }
  // Also walks what a load broken off by a fatal error left in the table.
  walk(store);
}

}  // namespace
