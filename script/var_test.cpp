#include "script/var.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/fatal_error.h"
#include "tests/testing/temp_prefix.h"

namespace {

constexpr char kLine[] = "No.12 hello\n";

// The store every case starts from: $0 ABC, $1 12, TITLE news, the line No.12 hello.
class VARTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vars.set_line(kLine);
    vars.add_capture("ABC");
    vars.add_capture("12");
    vars.storeUvar("news,$TITLE");
  }

  std::string expand(const std::string& text, int size = 256, char stop = 0) {
    char out[512];
    const char* cursor = text.c_str();
    vars.expand(out, size, cursor, stop);
    return out;
  }
  std::string value(const char* name) {
    const char* v = vars.value_of(name);
    return v ? v : "<none>";
  }

  VAR vars;
};

struct ExpandCase {
  const char* text;
  const char* result;
};

TEST_F(VARTest, ExpandsReferencesQuotesAndTheWholeLine) {
  vars.storeUvar("found,$A[12]");
  const ExpandCase cases[] = {
      {"[$1] $TITLE", "[12] news"},
      {"*", "No.12 hello"},
      {"\\$1 costs \\\\5", "$1 costs \\5"},
      {"$9", ""},
      {"$NOSUCH!", "!"},
      {"$A[$1]", "found"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.result) << c.text;
  EXPECT_EQ(vars.value_of("NOSUCH"), nullptr);
  EXPECT_EQ(vars.variable_count(), 3);  // TITLE, A.12, NOSUCH
}

struct StoreCase {
  const char* text;
  const char* name;
  const char* value;
};

TEST_F(VARTest, StoresTheExpandedValueUnderTheNameAfterTheComma) {
  const StoreCase cases[] = {
      {"$0-$1,$KEY", "KEY", "ABC-12"},
      {"a\\,b,$X", "X", "a,b"},
      {"93,$YEAR", "YEAR", "93"},
      {"v,$NAME and more", "NAME", "v"},  // what follows the name is ignored
      {"$X!,$C", "C", "a,b!"},             // a comma inside a value is plain text
  };
  for (const auto& c : cases) {
    vars.storeUvar(c.text);
    EXPECT_EQ(value(c.name), c.value) << c.text;
  }
}

TEST_F(VARTest, StoreReplacesTheValueWhole) {
  vars.storeUvar("a long first value,$K");
  vars.storeUvar("s,$K");
  EXPECT_EQ(value("K"), "s");
  vars.storeUvar(",$K");
  EXPECT_EQ(value("K"), "");
}

TEST_F(VARTest, StoreWithoutDollarAfterTheCommaIsFatal) {
  testing_support::TempPrefix prefix;
  for (const char* text : {"abc", "abc, $X", "abc,", "abc,X"})
    EXPECT_FATAL(prefix, vars.storeUvar(text), "Aborted at VAR::storeUvar");
}

// The line that the block was tried on, however far the log has moved since.
TEST_F(VARTest, StarIsTheLineOfSetLineAfterItsTextChanged) {
  char log_slot[] = "line one\n";
  vars.set_line(log_slot);
  std::snprintf(log_slot, sizeof log_slot, "other\n");
  vars.storeUvar("*,$L");
  EXPECT_EQ(value("L"), "line one");
}

TEST_F(VARTest, SetLineKeepsAtMost255Bytes) {
  std::string long_line(300, 'x');
  vars.set_line(long_line.c_str());
  EXPECT_EQ(std::string(vars.current_line()), std::string(255, 'x'));
  vars.set_line(nullptr);
  EXPECT_EQ(vars.current_line(), nullptr);
  EXPECT_EQ(expand("<*>"), "<>");
}

TEST_F(VARTest, CaptureSlotsKeepTheFirstTenAndAtMost255Bytes) {
  vars.set_line(kLine);
  EXPECT_EQ(vars.capture_count(), 0);
  EXPECT_EQ(expand("$0"), "");
  for (int i = 0; i < 12; ++i) vars.add_capture(std::string(1, static_cast<char>('a' + i)).c_str());
  EXPECT_EQ(vars.capture_count(), 10);
  EXPECT_EQ(expand("$0$9"), "aj");
  EXPECT_EQ(expand("$10"), "");     // slot ten does not exist
  EXPECT_EQ(expand("$00"), "a");    // leading zeros read as the number
  EXPECT_EQ(expand("$99999"), "");  // too big for a 16-bit number

  vars.set_line(kLine);
  std::string long_text(300, 'y');
  vars.add_capture(long_text.c_str());
  vars.add_capture(long_text.c_str(), 3);
  EXPECT_EQ(std::string(vars.capture(0)), std::string(255, 'y'));
  EXPECT_EQ(std::string(vars.capture(1)), "yyy");
}

struct CursorCase {
  const char* text;
  int size;
  char stop;
  const char* result;
  const char* rest;  // where the cursor is left
  char returned;
};

TEST_F(VARTest, ExpandStopsAndLeavesTheCursor) {
  const CursorCase cases[] = {
      {"ab,cd", 256, ',', "ab", "cd", ','},
      {"ab", 256, ',', "ab", "", 0},
      {"ab,cd", 256, 0, "ab,cd", "", 0},
      {"a\\,b,c", 256, ',', "a,b", "c", ','},
      {"ab\\", 256, 0, "ab", "", 0},                   // a backslash at the end is dropped
      {"ab\x82", 256, 0, "ab", "", 0},                 // so is a lead byte without its second byte
      {"\x95\x5C$1", 256, 0, "\x95\x5C" "12", "", 0},  // 0x5C as a second byte is no backslash
      {"\x82,x,y", 256, ',', "\x82,x", "y", ','},      // nor is a stop character
      // Once the output is full the rest up to the stop character is read and dropped.
      {"abcdef,g", 4, ',', "abc", "g", ','},
      {"abc\\,d,e", 4, ',', "abc", "e", ','},
      {"abc\x95\x5C,e", 4, ',', "abc", "e", ','},
      {"a\x82\x60", 3, 0, "a", "", 0},  // a double-byte character goes in whole or not at all
      {"a\x82\x60", 4, 0, "a\x82\x60", "", 0},
      {"x$TITLE", 5, 0, "x", "", 0},  // so does a value
      {"x$TITLE", 6, 0, "xnews", "", 0},
  };
  for (const auto& c : cases) {
    char out[256];
    const char* cursor = c.text;
    EXPECT_EQ(vars.expand(out, c.size, cursor, c.stop), c.returned) << c.text;
    EXPECT_EQ(std::string(out), c.result) << c.text;
    EXPECT_EQ(std::string(cursor), c.rest) << c.text;
  }
}

// SAY expands into 255 bytes: a line that does not fit any more is left out whole.
TEST_F(VARTest, StarThatNoLongerFitsIsLeftOutWhole) {
  const int kSaySize = 255;
  std::string fits(kSaySize - 1 - 12, 'x');  // "No.12 hello\n" is 12 bytes with its newline
  EXPECT_EQ(expand(fits + "*!", kSaySize), fits + "No.12 hello!");
  std::string too_long(kSaySize - 12, 'x');
  EXPECT_EQ(expand(too_long + "*!", kSaySize), too_long + "!");
}

TEST_F(VARTest, NamesAreExactAndAMereReferenceAddsOne) {
  vars.storeUvar("lower,$abc");
  vars.storeUvar("upper,$ABC");
  EXPECT_EQ(expand("$abc $ABC"), "lower upper");
  int before = vars.variable_count();
  EXPECT_EQ(expand("<$ >"), "< >");  // the variable with the empty name
  EXPECT_EQ(vars.variable_count(), before + 1);
  EXPECT_EQ(expand("$\x82\x60"), "\x82\x60");  // a double-byte character ends the name
  EXPECT_EQ(vars.variable_count(), before + 1);
}

struct IndexCase {
  const char* reference;
  const char* name;
};

TEST_F(VARTest, IndexSuffixes) {
  vars.storeUvar("3,$Y[12]");
  const IndexCase cases[] = {
      {"X[1]", "X.1"},       {"X[ 1]", "X.1"},        {"X[a]", "X.0"},
      {"X[-1]", "X.-1"},     {"X[+7]", "X.7"},        {"X[12abc]", "X.12"},
      {"X[65537]", "X.1"},   {"X[40000]", "X.-25536"}, {"X[$1]", "X.12"},
      {"X[$Y[$1]]", "X.3"},  {"X[1", "X.1"},          {"X[*]", "X.0"},
      {"X[\\]]", "X.0"},     {"X[]", "X.0"},
  };
  int row = 0;
  for (const auto& c : cases) {
    std::string hit = "hit" + std::to_string(row++);
    vars.storeUvar((hit + ",$" + c.reference).c_str());
    EXPECT_EQ(value(c.name), hit) << c.reference;
  }
  vars.storeUvar("one,$X[1]");
  EXPECT_EQ(expand("$X[ 1]|$X[01]"), "one|one");
}

TEST_F(VARTest, ClearForgetsVariablesAndCapturesButNotTheLine) {
  vars.storeUvar("93,$YEAR");
  vars.clear();
  EXPECT_EQ(vars.variable_count(), 0);
  EXPECT_EQ(vars.capture_count(), 0);
  EXPECT_EQ(expand("[$YEAR][$TITLE][$0]*"), "[][][]No.12 hello");
  EXPECT_EQ(vars.value_of("YEAR"), nullptr);
}

TEST_F(VARTest, TheTwoHundredAndFirstVariableIsFatal) {
  testing_support::TempPrefix prefix;
  vars.clear();
  for (int i = 0; i < kMaxVariables; ++i) expand("$V" + std::to_string(i));
  EXPECT_EQ(vars.variable_count(), 200);
  EXPECT_EQ(expand("$V199$V0"), "");  // known names are still found
  EXPECT_FATAL(prefix, expand("$V200"), "ユーザー変数($XXX)が200個を超えた.");
  EXPECT_FATAL(prefix, vars.storeUvar("x,$NEW"), "ユーザー変数($XXX)が200個を超えた.");
  VariableRef known{"V7"}, fresh{"NEW"};
  EXPECT_STREQ(vars.lookup(known), "");
  EXPECT_FATAL(prefix, vars.lookup(fresh), "ユーザー変数($XXX)が200個を超えた.");
}

// A reference read once (as an OPEN argument is) names the slot that a lookup by name would
// give after every clear (a new log, a LOADSCR), however the names come back in.
TEST_F(VARTest, AReferenceReadOnceFindsItsSlotAgainAfterAClear) {
  VariableRef title{"TITLE"};
  EXPECT_STREQ(vars.lookup(title), "news");
  vars.clear();
  vars.storeUvar("x,$OTHER");  // takes the slot TITLE had
  EXPECT_STREQ(vars.lookup(title), "");
  EXPECT_EQ(vars.variable_count(), 2);  // TITLE is met again, as by name
  vars.storeUvar("new,$TITLE");
  EXPECT_STREQ(vars.lookup(title), "new");
  EXPECT_EQ(vars.variable_count(), 2);
  VAR other;  // another store's slots are not this one's
  other.storeUvar("o,$Z");
  EXPECT_STREQ(other.lookup(title), "");
  EXPECT_EQ(other.variable_count(), 2);
}

TEST_F(VARTest, AStoredValueOfTheLongestLengthIsKeptWhole) {
  std::string longest(255, 'w');
  vars.storeUvar((longest + ",$W").c_str());
  EXPECT_EQ(value("W"), longest);
  vars.storeUvar("short,$W");
  EXPECT_EQ(value("W"), "short");
}

TEST_F(VARTest, ANameOf250CharactersIsFatal) {
  testing_support::TempPrefix prefix;
  std::string longest(249, 'n');
  vars.storeUvar(("v,$" + longest).c_str());
  EXPECT_EQ(value(longest.c_str()), "v");
  EXPECT_FATAL(prefix, expand("$" + longest + "n"), "ユーザー変数名の長さが250を超えた.");
}

// The longest name with the longest index suffix is 256 characters.
TEST_F(VARTest, LongestNameTakesTheLongestIndex) {
  std::string longest(249, 'n');
  vars.storeUvar(("v,$" + longest + "[-32768]").c_str());
  EXPECT_EQ(value((longest + ".-32768").c_str()), "v");
}

}  // namespace
