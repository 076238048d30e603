#include "script/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/var.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* line;  // nullptr: past the end of the log
  bool matches;
  std::vector<std::string> captures;  // what was handed over, also before a mismatch
};

std::vector<std::string> captures_of(const VAR& vars) {
  std::vector<std::string> out;
  for (int i = 0; i < vars.capture_count(); ++i) out.emplace_back(vars.capture(i));
  return out;
}

void check(const MatchCase& c) {
  SCOPED_TRACE(::testing::Message() << "pattern [" << c.pattern << "] line ["
                                    << (c.line ? c.line : "<none>") << "]");
  VAR vars;
  vars.set_line(c.line);
  EXPECT_EQ(match_line(c.pattern, c.line, vars), c.matches);
  EXPECT_EQ(captures_of(vars), c.captures);
  // Given its length, the line is matched the same; the copy ends where the length says.
  VAR measured;
  std::string copy = c.line ? c.line : "";
  EXPECT_EQ(match_line(c.pattern, c.line ? copy.c_str() : nullptr, copy.size(), measured), c.matches);
  EXPECT_EQ(captures_of(measured), c.captures);
}

TEST(Matcher, MatchesAndCapturesEachKindOfElement) {
  const MatchCase cases[] = {
      {"No.# *", "No. 12 hello world\n", true, {" 12", "hello"}},
      {"No.# *", "no.12 hello\n", true, {"12", "hello"}},
      {"No.# *", "No.12\n", false, {"12"}},
      {"ZZ9 *", "  7 apples\n", true, {"  7", "apples"}},
      {"ZZ9 *", "1 2 x\n", false, {}},
      {"From: @@@@", "From: ab12rest\n", true, {"ab12"}},
      {"From: @@@@", "From: ab 1\n", false, {}},
      {"*:", "TITLE: news\n", true, {"TITLE"}},
      {"*\n", "the whole rest here\n", true, {"the whole rest here"}},
      {"abc\n", "abcd\n", false, {}},
      {"'Z9'", "z9 x\n", false, {}},
      {"\\Z9", "Z5\n", true, {"5"}},
      {"%#", "\x81\x40 42 items\n", true, {"42"}},
      {"Re", "RE: x\n", false, {}},
      {"*end x", "the end y\n", false, {"the "}},
      {"", "any complete line\n", true, {}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Matcher, MissingAndShortLines) {
  const MatchCase cases[] = {
      {"", nullptr, false, {}},
      {"", "last line without newline", false, {}},
      {"", "", false, {}},
      {"", "\n", true, {}},
      {"Subject", "Subject: x\n", true, {}},
      {"abcd", "abc\n", false, {}},
  };
  for (const auto& c : cases) check(c);
}

// The run compared at once ends before the first byte that means more than itself.
TEST(Matcher, TheExactRunEndsAtTheFirstElementOfAnotherKind) {
  struct Case {
    const char* pattern;
    int exact;
  };
  const Case cases[] = {
      {"", 0},          {"abc", 3},          {"ab Cd", 3},   {"x9", 1},           {"a*b", 1},
      {"ab\\n", 2},     {"ab'c'", 2},        {"a%b", 1},      {"a#", 1},           {"a?@", 1},
      {"\x82\xa0\x82\x5c*", 4},  // a trail byte 0x5C is no backslash
      {"a\x82", 1},    // a lead byte that ends the pattern
  };
  for (const Case& c : cases) EXPECT_EQ(prepare_pattern(c.pattern).exact, c.exact) << c.pattern;
  VAR vars;
  EXPECT_FALSE(match_line("abcdef", "abc\n", vars));
  EXPECT_TRUE(match_line("abc", "abc\n", vars));
  EXPECT_FALSE(match_line("abc\\", "abcd\n", vars));
}

TEST(Matcher, RunsOfQuestionMarksAndAts) {
  std::string longest_run(254, '?');
  std::string longest_line = std::string(253, 'x') + "\n";
  const MatchCase cases[] = {
      {"ab?", "ab\n", true, {"\n"}},
      {"ab@", "ab\n", true, {"\n"}},
      {"???", "ab\n", true, {"ab\n"}},
      {"???x", "ab\n", false, {"ab\n"}},
      {"????", "ab\n", false, {}},
      {"??", "\x82\xA0z\n", true, {"\x82\xA0"}},  // a double-byte character takes two
      {"@@ ", "a b\n", false, {}},
      {"? ?", "  x\n", true, {" ", "x"}},
      // A run longer than any line still captures all that it consumed.
      {longest_run.c_str(), longest_line.c_str(), true, {longest_line}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Matcher, StarFieldsAndSearches) {
  const MatchCase cases[] = {
      {"* *", "a b\n", true, {"a", "b"}},
      {"*", " x\n", false, {}},  // a star needs at least one byte
      {"* x", "\n", false, {}},
      {"*ab", "xxabyyab\n", true, {"xx"}},
      {"*ab x", "xxab yab x\n", false, {"xx"}},  // the first ab is taken for good
      {"*ab", "abc\n", false, {}},             // an occurrence at the cursor leaves the star empty
      {"*ab", "xyz\n", false, {}},
      {"*Ab", "xxab\n", false, {}},        // the search is exact
      {"*\n", "a b\tc\n", true, {"a b\tc"}},  // blanks and tabs included
      {"\\*", "*x\n", true, {}},
      {"\\*", "ax\n", false, {}},
      // A word of double-byte characters is searched for by a byte that is not their common
      // lead byte 0x82; the first whole occurrence counts, also where that byte comes earlier.
      {"*\x82\xb5\x82\xbd", "\x82\xa0\xb5\x82\xb5\x82\xb5\x82\xbd\n", true, {"\x82\xa0\xb5\x82\xb5"}},
      {"*\x82\xb5\x82\xbd", "\x82\xb5\x82\xbd\n", false, {}},
      {"*\x82\xb5\x82\xbd", "a\x82\xb5\x82\n", false, {}},
      {"*\x82\xb5\x82\xbd", "ab\x82\xb5\x82\xbd\n", true, {"ab"}},
      {"*a.b", "a.a.b\n", true, {"a."}},
      {"*b*c", "abxc\n", false, {}},  // the word runs to a blank: "b*c"
      {"*b *c", "ab xc\n", true, {"a", "x"}},
      {"'*x'*x", "*xyx\n", true, {"y"}},
  };
  for (const auto& c : cases) check(c);
}

// A pattern that begins with a star's word is prepared to search for the word before anything
// else: each case gives what the element by element matching gives (the same pattern with the
// search not put first), and a line the search alone refuses matches nothing.
TEST(Matcher, ALeadingStarWordIsSearchedForFirst) {
  struct Case {
    MatchCase match;
    std::uint16_t as_is;  // bytes of the word not compared again once it is found
  };
  // 至急 and 緊急連絡 as bytes, so that every build sees code page 932 text.
  const std::string urgent = "\x8E\x8A\x8B\x7D";
  const std::string notice = "\x8B\xD9\x8B\x7D\x98\x41\x97\x8D";
  const std::string p_urgent = "*" + urgent, p_notice_star = "*" + notice + "*";
  const std::string at_start = urgent + "abc\n", in_middle = "ab" + urgent + "cd\n", at_end = "ab" + urgent + "\n";
  const std::string twice = "x" + urgent + "y" + urgent + "\n";
  // 0x88 0x8E is one character; the word's first byte 0x8E is its second byte, and a search of
  // bytes finds the word there all the same.
  const std::string across = "\x88\x8E\x8A\x8B\x7D\n";
  const std::string notice_star = "a" + notice + "*b c\n", notice_alone = "a" + notice + " b\n";
  const std::string p_then = "*" + urgent + " #";
  const std::string then_number = "q" + urgent + " 12\n", then_text = "q" + urgent + " xy\n";
  const Case cases[] = {
      {{p_urgent.c_str(), at_start.c_str(), false, {}}, 4},  // at the line's start: the star is empty
      {{p_urgent.c_str(), in_middle.c_str(), true, {"ab"}}, 4},
      {{p_urgent.c_str(), at_end.c_str(), true, {"ab"}}, 4},
      {{p_urgent.c_str(), "abcdef\n", false, {}}, 4},
      {{p_urgent.c_str(), twice.c_str(), true, {"x"}}, 4},
      {{p_urgent.c_str(), across.c_str(), true, {"\x88"}}, 4},
      {{p_urgent.c_str(), "x\x8E\x8A\x8B", false, {}}, 4},  // no newline
      {{p_urgent.c_str(), nullptr, false, {}}, 4},
      // The word runs to a blank, the second star with it: the star then takes its field.
      {{p_notice_star.c_str(), notice_star.c_str(), true, {"a", "*b"}}, 8},
      {{p_notice_star.c_str(), notice_alone.c_str(), false, {}}, 8},
      {{p_then.c_str(), then_number.c_str(), true, {"q", "12"}}, 4},
      {{p_then.c_str(), then_text.c_str(), false, {"q"}}, 4},
      {{"*ab *", "xab yz\n", true, {"x", "yz"}}, 2},
      {{"*AB", "xAB\n", true, {"x"}}, 2},  // found as they stand, capitals compare again as themselves
      {{"*AB", "xab\n", false, {}}, 2},
      // Elements with a meaning of their own in the word are matched again after the search.
      {{"*aZ", "xaZ\n", false, {"x"}}, 1},
      {{"*a9", "xa9\n", true, {"x", "9"}}, 1},
      {{"*a?", "xa?\n", true, {"x", "?"}}, 1},
      {{"*a%b", "xa%b\n", false, {"x"}}, 1},
      {{"*\n", "a b\n", true, {"a b"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern [" << c.match.pattern << "] line ["
                                      << (c.match.line ? c.match.line : "<none>") << "]");
    PreparedPattern prepared = prepare_pattern(c.match.pattern);
    ASSERT_TRUE(prepared.leading_word);
    EXPECT_EQ(prepared.word_as_is, c.as_is);
    check(c.match);
    std::string copy = c.match.line ? c.match.line : "";
    const char* line = c.match.line ? copy.c_str() : nullptr;
    PreparedPattern element_by_element = prepared;
    element_by_element.leading_word = false;
    VAR searched, walked;
    bool matched = match_line(prepared, line, copy.size(), searched);
    EXPECT_EQ(matched, match_line(element_by_element, line, copy.size(), walked));
    EXPECT_EQ(captures_of(searched), captures_of(walked));
    EXPECT_TRUE(!matched || may_hold_leading_word(prepared, line, copy.size()));
  }
  for (const char* other : {"ab*c", "* x", "*", "'*x'*x", "\\*ab"}) EXPECT_FALSE(prepare_pattern(other).leading_word) << other;
}

// The search finds the first occurrence wherever it stands in lines of every length, among
// lone bytes of the word (its '!' is the byte looked for first) at every distance from it.
TEST(Matcher, AStarsWordIsFoundWhereverItStands) {
  unsigned seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  const char alphabet[] = {'x', 'q', '!', '\x82'};
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    for (std::size_t n = next() % 90; line.size() < n;) line += alphabet[next() % 4];
    line += "\n";
    std::size_t at = line.find("q!");
    bool matches = at != std::string::npos && at > 0;
    SCOPED_TRACE(line);
    VAR vars;
    ASSERT_EQ(match_line("*q!", line.c_str(), vars), matches);
    if (matches) {
      EXPECT_EQ(std::string(vars.capture(0)), line.substr(0, at));
    }
    ASSERT_EQ(may_hold_leading_word(prepare_pattern("*q!"), line.c_str(), line.size()), matches);
  }
}

// The search alone hands nothing to VAR: the captures of a line it refuses stay as they were.
TEST(Matcher, ALineWithoutTheLeadingWordLeavesTheCapturesAlone) {
  VAR vars;
  vars.set_line("No.7 x\n");
  ASSERT_TRUE(match_line("No.# *", "No.7 x\n", vars));
  EXPECT_FALSE(match_line("*word", "no such thing\n", vars));
  EXPECT_FALSE(match_line("*word", "words first\n", vars));
  EXPECT_EQ(captures_of(vars), (std::vector<std::string>{"7", "x"}));
}

// A pattern with more star words than are prepared searches the later ones all the same.
TEST(Matcher, StarWordsBeyondThosePrepared) {
  check({"*a *b *c *d *e *f", "1a 2b 3c 4d 5e 6f\n", true, {"1", "2", "3", "4", "5", "6"}});
  check({"*a *b *c *d *e *f", "1a 2b 3c 4d 5e 6g\n", false, {"1", "2", "3", "4", "5"}});
}

TEST(Matcher, NumberFields) {
  const MatchCase cases[] = {
      {"a#", "a   x\n", false, {}},
      {"#", "007\n", true, {"007"}},
      {"##", "12\n", false, {"12"}},
      {"##", "1 2\n", true, {"1", " 2"}},
      {"#", "\t5\n", false, {}},  // a tab is not a blank
      {"Z9Z", "123\n", true, {"123"}},
      {"Z9Z", " 12\n", true, {" 12"}},
      {"Z9Z", "1 2\n", false, {}},
      {"Z9?", "12x\n", true, {"12", "x"}},
      {"9", " \n", false, {}},
      {"ZZ", "  \n", true, {"  "}},
      {"Z", "\n", false, {}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Matcher, LiteralsQuotesAndBlanks) {
  const MatchCase cases[] = {
      {"ABC", "abc\n", true, {}},
      {"abc", "ABC\n", false, {}},
      {"\\a", "A\n", false, {}},  // an escaped byte is compared exactly
      {"ab\n\\", "ab\n", true, {}},  // a final backslash demands the end of the line
      {"ab\\", "abc\n", false, {}},
      {"'No'", "no\n", false, {}},
      {"'No'", "No\n", true, {}},
      {"'*?#\\'x", "*?#\\x\n", true, {}},
      {"'abc", "abc\n", false, {}},
      {"%", "x\n", true, {}},
      {"%x", "\x81\x40\x81\x40  x\n", true, {}},
      {"%x", "\tx\n", false, {}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Matcher, DoubleByteCharacters) {
  const MatchCase cases[] = {
      {"\x82\x60", "\x82\x60\n", true, {}},  // full-width A
      {"\x82\x60", "\x82\x81\n", false, {}},  // is not full-width a
      {"\x82\x60", "A\n", false, {}},
      {"\x95\x5C*", "\x95\x5C" "ab\n", true, {"ab"}},  // its 0x5C is not a backslash
      {"\x95\x5C", "\x95*\n", false, {}},
      {"a\x82", "a\x82\x60\n", true, {}},  // a lead byte that ends the pattern stands alone
      // Written as bytes so that every build sees code page 932 text: 件名：*, 件名：日本語の本文
      {"\x8C\x8F\x96\xBC\x81\x46*\n", "\x8C\x8F\x96\xBC\x81\x46\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x96\x7B\x95\xB6\n",
       true, {"\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x96\x7B\x95\xB6"}},
      {"\x8C\x8F\x96\xBC", "\x8C\x8F\x90\x94\n", false, {}},  // 件名 against 件数
  };
  for (const auto& c : cases) check(c);
}

TEST(Matcher, OnlyTheFirstTenCapturesRemain) {
  VAR vars;
  const char line[] = "a b c d e f g h i j k l\n";
  vars.set_line(line);
  EXPECT_TRUE(match_line("* * * * * * * * * * * *", line, vars));
  EXPECT_EQ(captures_of(vars),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
}

// The pattern texts of one block add their captures after each other.
TEST(Matcher, CapturesOfABlockFollowOneAnother) {
  VAR vars;
  vars.set_line("No.7 x\n");
  EXPECT_TRUE(match_line("No.# *", "No.7 x\n", vars));
  EXPECT_TRUE(match_line("From: @@", "From: ab\n", vars));
  EXPECT_EQ(captures_of(vars), (std::vector<std::string>{"7", "x", "ab"}));
}

// The block walk passes over a block whose first pattern text cannot take the line's first
// byte, or that does not begin with the bytes its first pattern text begins with as they
// stand, so the set must hold the first byte of every line that the pattern matches, and the
// head its first bytes. Every byte is tried in front of a set of line tails, with each kind of
// element first.
TEST(Matcher, FirstBytesHoldTheFirstByteOfEveryMatchingLine) {
  const char* const patterns[] = {
      "",      "No.# *", "No.",    "no.",        "*",      "* x",    "*end",          "?",
      "??x",   "@",      "@@ x",   "Z9",         "9Z",     "ZZ9 *",  "#",             "# x",
      "'Z9'",  "''x",    "''",     "'",          "'abc",   "%",      "%x",            "%#",
      "%'x'",  "\\",     "\\*",    "\\Z",        "\x82\x60", "\x82",   "a\x82",          "\n",
      " ",     "%%",     "ABC",    "\x95\x5C*", "Re: *\n", "%\x81\x40",
  };
  const char* const tails[] = {"", " ", "  7 apples", "o. 12 hello", "x", "\x81\x40 42", "end x", "9", "'x'",
                               "bc", "\x60", "\x40x", "e: a"};
  for (const char* pattern : patterns) {
    ByteSet set = first_bytes(pattern);
    LineHead head = line_head(prepare_pattern(pattern));
    for (int b = 1; b < 256; ++b) {
      for (const char* tail : tails) {
        std::string line = std::string(1, static_cast<char>(b)) + tail + "\n";
        VAR vars;
        if (match_line(pattern, line.c_str(), vars)) {
          EXPECT_TRUE(set.test(static_cast<size_t>(b))) << "pattern [" << pattern << "] line [" << line << "]";
          std::uint64_t first_eight = 0;
          std::memcpy(&first_eight, line.c_str(), std::min<size_t>(8, line.size() + 1));
          EXPECT_EQ(first_eight & head.mask, head.bytes) << "pattern [" << pattern << "] line [" << line << "]";
        }
      }
    }
  }
}

TEST(Matcher, FirstBytesOfTheCommonElements) {
  auto bytes_of = [](const char* pattern) {
    std::string out;
    ByteSet set = first_bytes(pattern);
    for (int b = 0; b < 256; ++b)
      if (set.test(static_cast<size_t>(b))) out += static_cast<char>(b);
    return out;
  };
  EXPECT_EQ(bytes_of("No.# *"), "Nn");
  EXPECT_EQ(bytes_of("no."), "n");
  EXPECT_EQ(bytes_of("9"), "0123456789");
  EXPECT_EQ(bytes_of("Z9"), " 0123456789");
  EXPECT_EQ(bytes_of("'-----'"), "-");
  EXPECT_EQ(bytes_of("''x"), "x");
  EXPECT_EQ(bytes_of("%x"), " x\x81");
  EXPECT_EQ(bytes_of("\\Z"), "Z");
  EXPECT_EQ(bytes_of("\x8C\x8F"), "\x8C");
  EXPECT_EQ(bytes_of("'open"), "");
  EXPECT_EQ(first_bytes("").count(), 256u);
  EXPECT_EQ(first_bytes("*x").count(), 256u);
  EXPECT_EQ(first_bytes("*").count(), 254u);  // not a blank, not the newline
  EXPECT_EQ(first_bytes("@").count(), 255u);  // not a blank
}

}  // namespace
