#include "engine/output_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/open_argument.h"
#include "script/var.h"

namespace {

// Code page 932 bytes, spelt out so the cases do not depend on the compiler's charset.
#define NICHI "\x93\xfa"                             // 日
#define HON "\x96\x7b"                               // 本
#define GO "\x8c\xea"                                // 語
#define TEKISUTO "\x83\x65\x83\x4c\x83\x58\x83\x67"  // テキスト
#define HYOU "\x95\x5c"                              // 表, whose second byte is a backslash

struct NameCase {
  std::string text;
  std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class OutputName : public testing::TestWithParam<NameCase> {};

TEST_P(OutputName, BuildsTheName) {
  char dest[kNameSize + 8];
  std::memset(dest, '#', sizeof dest);
  make_output_name(dest, GetParam().text.c_str());
  EXPECT_EQ(std::string(dest), GetParam().expected) << "text: " << GetParam().text;
  EXPECT_LE(std::strlen(dest) + 1, static_cast<size_t>(kNameSize));
  for (size_t i = kNameSize; i < sizeof dest; ++i)
    EXPECT_EQ(dest[i], '#') << "written past 13 bytes";
}

// One case a line, as the table of names reads best.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    TemplateFieldsAndPlainNames, OutputName,
    testing::Values(
        NameCase{"REPORT.TXT", "REPORT.TXT"},
        NameCase{"My Report.txt", "MyReport.txt"},
        NameCase{"VERYLONGNAME.TEXT", "VERYLONG.TEX"},
        NameCase{"a.b.c", "a.b"},
        NameCase{"A,my-file_(1).log", "my-file_.log"},
        NameCase{"A,file*name?", "filename."},
        NameCase{"2D 2D 2D . A,95 5 25 . LOG", "950525.LOG"},
        NameCase{"A 4D . A,LOG 7 . TXT", "LOG0007.TXT"},
        NameCase{"2D,12345", "45."},
        NameCase{"d x z,10 255 100", "10FF2S."},
        NameCase{"Z,1295", "ZZ."},
        NameCase{"D,abc", "0abc."},
        NameCase{"2A X . A,ABCDEF 255 . LOG", "ABFF.LOG"},
        NameCase{"A* D,VERYLONGNAME 123", "VERYL123."},
        NameCase{"*A,ABCDEFGHIJK", "DEFGHIJK."},
        NameCase{"A* *A,LONGNAME1 LONGNAME2", "ONGNAME2."},
        NameCase{"A * 3D . A,MAIL 0 5 . TXT", "MAIL0005.TXT"},
        NameCase{"A * D . A,NIF _ 123 . TXT", "NIF__123.TXT"},
        NameCase{"A . *A,NAME . LONGEXT", "NAME.EXT"},
        NameCase{"B A,FOO BAR", "FOOBAR."},
        NameCase{"3A A," NICHI HON GO TEKISUTO " XYZ", NICHI HON GO "XY."},
        NameCase{"", "."}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, OutputName,
    testing::Values(
        // A count after the letter belongs to the next template field.
        NameCase{"X4A,255 HELLO", "FFHELL."},
        // The digits feed the number, the rest of the word the next field.
        NameCase{"D A,12abc xyz", "12abcxyz."},
        NameCase{"X X,255FF", "FF0FF."},
        // Words beyond 8 fields are skipped on the way to the extension.
        NameCase{"A,a b c d e f g h i j.txt", "abcdefgh.txt"},
        NameCase{"A,1 2 3 4 5 6 7 8 9", "12345678."},
        // Template fields without a word are ignored, in both parts.
        NameCase{"D D D . D D,5 . 7", "5.7"},
        NameCase{"4D . 3D,5", "0005."},
        // Fill with nothing missing, and a second fill after a first.
        NameCase{"A * A,ABCD _ EFGH", "ABCDEFGH."},
        NameCase{"A * * A,AB _ - CD", "AB____CD."},
        // A fill field pads for the fields after it as well.
        NameCase{"A * A . A,AB _ C . X", "AB_____C.X"},
        // Nothing allowed: the field is there but empty.
        NameCase{"???", "."},
        NameCase{"A,??? . ???", "."},
        NameCase{"A,a+b,c/d\\e:f=g[h]i~j", "abcdefgh."},
        NameCase{"A,$&#%'-@_^(){}!", "$&#%'-@_."},
        // Half-width katakana and a lone lead byte at the end are not name characters.
        NameCase{"A,AB\xb1\xb2" "C", "ABC."},
        NameCase{"A,AB\x81", "AB."},
        // A double-byte character counts as one character of a count and stays whole.
        NameCase{"2A," NICHI HON GO, NICHI HON "."},
        NameCase{"A," HYOU "X", HYOU "X."},
        NameCase{"A,X." NICHI HON, "X." NICHI},
        // Letters of either case; a plain field before a trim field may use up the room.
        NameCase{"a*,VERYLONGNAME", "VERYLONG."},
        NameCase{"A *A,ABCDEFGH IJK", "ABCDEFGH."},
        NameCase{"A A*,ABCDEFGH IJK", "ABCDEFGH."},
        // Spaces between template fields may be left out.
        NameCase{"2D2D2D,95 5 25", "950525."},
        // A template without an extension part: words there are text.
        NameCase{"D,7 . LOG", "7.LOG"},
        NameCase{"A.A,X.Y.Z", "X.Y"}));

INSTANTIATE_TEST_SUITE_P(
    CountsLargeNumbersAndDoubleByteCuts, OutputName,
    testing::Values(
        // A count just before the "," counts for a text field; the template ends there.
        NameCase{"A 3,FOO BARBAZ", "FOOBAR."},
        NameCase{"3,ABCDEF", "ABC."},
        // Numbers above 32767 keep their value; a count still keeps the last digits.
        NameCase{"D,40000", "40000."},
        NameCase{"D,70000", "70000."},
        NameCase{"X,65535", "FFFF."},
        NameCase{"4D,123456", "3456."},
        NameCase{"2D,123456789012345678901234", "34."},
        NameCase{"D,32767", "32767."},
        // A cut never leaves half a double-byte character; the byte it frees is room again.
        NameCase{"A,ABCDEFG" NICHI, "ABCDEFG."},
        NameCase{"A* D," NICHI HON GO " 12345", NICHI "12345."},
        NameCase{"*A D," NICHI HON GO " 12345", GO "12345."},
        NameCase{"*A * D," NICHI HON GO " _ 12345", GO "_12345."},
        // Only a byte that may stand in a name pads a fill field.
        NameCase{"A * D,AB \\ 1", "AB1."},
        NameCase{"A * D,AB : 1", "AB1."},
        NameCase{"A * D,AB " NICHI " 1", "AB1."},
        NameCase{"*,  ", "."},
        NameCase{"A.*,AB. ", "AB."},
        // A lead byte before a byte that cannot end a character is dropped alone; the byte
        // after it is taken as it would be without it.
        NameCase{"A,AB\x81/C", "ABC."},
        NameCase{"A,AB\x81\x1b" "C", "ABC."},
        NameCase{"A,AB\x81" "1", "AB1."},
        NameCase{"A,AB\x81.TXT", "AB.TXT"},
        NameCase{"A,\xe0\x7f" NICHI, NICHI "."}));
// clang-format on

TEST(OutputName, LongTextsStayWithinTheName) {
  char dest[kNameSize];
  std::string words(1000, 'x');
  make_output_name(dest, ("A," + words + "." + words).c_str());
  EXPECT_STREQ(dest, "xxxxxxxx.xxx");
  make_output_name(dest, ("*A,y" + words).c_str());
  EXPECT_STREQ(dest, "xxxxxxxx.");
  make_output_name(dest, words.c_str());
  EXPECT_STREQ(dest, "xxxxxxxx.");
}

}  // namespace

namespace {

// The first step of the way to the file: the argument's own expansion.
TEST(OpenArgument, ExpandsOnItsOwnTerms) {
  auto vars = std::make_unique<VAR>();
  vars->storeUvar("a b c,$W");
  vars->add_capture(" x y");
  struct Case {
    const char* argument;
    std::string expanded;
  };
  const Case cases[] = {
      {"$W$0.TXT", "abcxy.TXT"},     // the spaces of values go, the argument's own stay
      {"a b.T", "a b.T"},
      {"*.TXT", "*.TXT"},            // unlike VAR::expand, a * stays a *
      {"\\$W", "$W"},                // a backslash quotes the byte after it
      {"X\\", "X"},                  // and at the very end quotes nothing
      {HYOU "$W", HYOU "abc"},       // the second byte of a double-byte character is no quote
  };
  for (const Case& c : cases) {
    char out[kNameTextSize];
    expand_open_argument(*vars, out, c.argument);
    EXPECT_EQ(std::string(out), c.expanded) << c.argument;
  }
  std::string long_value(250, 'v');
  vars->storeUvar((long_value + ",$L").c_str());
  char out[kNameTextSize];
  expand_open_argument(*vars, out, "12345678$L");  // 258 bytes: the value does not fit whole
  EXPECT_EQ(std::string(out), "12345678");
  char name[kNameSize];
  name_output(*vars, name, "$W$0 . TXT");
  EXPECT_STREQ(name, "abcxy.TXT");
}

}  // namespace

#include "engine/open_names.h"
#include "support/fatal_error.h"
#include "tests/testing/temp_prefix.h"

namespace {

// Two stores that are told the same: one the prepared forms read, one the texts.
struct TwinStores {
  TwinStores() : prepared(std::make_unique<VAR>()), by_text(std::make_unique<VAR>()) {}
  void store(const std::string& text) {
    prepared->storeUvar(text.c_str());
    by_text->storeUvar(text.c_str());
  }
  void capture(const char* text) {
    prepared->add_capture(text);
    by_text->add_capture(text);
  }
  void clear() {
    prepared->clear();
    by_text->clear();
  }
  std::unique_ptr<VAR> prepared, by_text;
};

const std::string kLong(250, 'v');

// Arguments whose prepared expansion must give what the text gives, at every use.
const char* const kArguments[] = {
    "$W$0.TXT", "a b.T", "*.TXT", "\\$W", "X\\", HYOU "$W", "$", "$ x", "$12", "$0$1$2",
    "$NEW . TXT", "$W$NEW$W", "$A[$0]", "x$A[$0]$W.$W", "\\" HYOU "$0", HYOU, "$L$W", "12345678$L",
    "$L" HYOU "xyz" HYOU, "A 3D . A,B $BOARD . TXT", "$W,\\,$0",
};

std::string prepared_text(OpenForm& form, VAR& vars) {
  char out[kNameTextSize];
  form.expand(vars, out);
  return out;
}

std::string text_of(const std::string& argument, VAR& vars) {
  char out[kNameTextSize];
  expand_open_argument(vars, out, argument.c_str());
  return out;
}

void expect_same(TwinStores& twins, std::vector<OpenForm>& forms, const std::vector<std::string>& arguments, const char* when) {
  for (size_t i = 0; i < forms.size(); ++i) {
    EXPECT_EQ(prepared_text(forms[i], *twins.prepared), text_of(arguments[i], *twins.by_text)) << arguments[i] << " " << when;
    EXPECT_EQ(twins.prepared->variable_count(), twins.by_text->variable_count()) << arguments[i] << " " << when;
  }
}

TEST(OpenForm, ExpandsAsTheTextDoesAtEveryUse) {
  std::vector<std::string> arguments(std::begin(kArguments), std::end(kArguments));
  arguments.push_back(std::string(252, 'a') + "$W" + HYOU "b");  // the room ends in the text
  arguments.push_back(std::string(252, 'a') + HYOU HYOU "cd");
  arguments.push_back(std::string(260, 'a'));
  std::vector<OpenForm> forms;
  for (const std::string& a : arguments) forms.emplace_back(a.c_str());
  TwinStores twins;
  expect_same(twins, forms, arguments, "with nothing stored");
  twins.store("a b c,$W");
  twins.capture(" x y");
  twins.capture("7");
  twins.store("found,$A[ x y]");
  twins.store(kLong + ",$L");
  expect_same(twins, forms, arguments, "with values");
  twins.store("other,$W");
  twins.capture("2");
  twins.store("112,$BOARD");
  expect_same(twins, forms, arguments, "with new values");
  twins.clear();  // as a new log or a LOADSCR: the names come back in another order
  twins.store("1,$NEW");
  twins.store("w,$W");
  expect_same(twins, forms, arguments, "after a clear");
}

// A name first met in an OPEN is added where a lookup by name would add it.
TEST(OpenForm, AddsANameFirstMetInAnOpenInItsOrder) {
  TwinStores twins;
  OpenForm form("$FIRST$SECOND.TXT");
  char out[kNameTextSize];
  form.expand(*twins.prepared, out);
  expand_open_argument(*twins.by_text, out, "$FIRST$SECOND.TXT");
  twins.store("2,$SECOND");
  twins.store("3,$THIRD");
  twins.store("1,$FIRST");
  for (VAR* vars : {twins.prepared.get(), twins.by_text.get()}) {
    EXPECT_EQ(vars->variable_count(), 3);
    EXPECT_EQ(prepared_text(form, *vars), "12.TXT");
  }
}

TEST(OpenForm, AnIndexTakesItsValueAtEachUse) {
  auto vars = std::make_unique<VAR>();
  vars->storeUvar("one,$A[1]");
  vars->storeUvar("two,$A[2]");
  OpenForm form("$A[$0].TXT");
  vars->add_capture("1");
  EXPECT_EQ(prepared_text(form, *vars), "one.TXT");
  vars->clear_captures();
  vars->add_capture("2");
  EXPECT_EQ(prepared_text(form, *vars), "two.TXT");
}

TEST(OpenForm, TheTwoHundredAndFirstVariableMetInAnOpenIsFatal) {
  testing_support::TempPrefix prefix;
  auto vars = std::make_unique<VAR>();
  for (int i = 0; i < kMaxVariables; ++i) vars->storeUvar(("v,$V" + std::to_string(i)).c_str());
  OpenForm known("$V199.TXT"), fresh("$V200.TXT");
  char out[kNameTextSize];
  known.expand(*vars, out);
  EXPECT_STREQ(out, "v.TXT");
  EXPECT_FATAL(prefix, fresh.expand(*vars, out), "ユーザー変数($XXX)が200個を超えた.");
  OpenForm too_long(("$" + std::string(250, 'n')).c_str());
  EXPECT_FATAL(prefix, too_long.expand(*vars, out), "ユーザー変数名の長さが250を超えた.");
}

// The names remembered for expanded texts are the names the texts give, values changing.
TEST(OpenNames, GivesTheNamesThatTheArgumentsGive) {
  TwinStores twins;
  OpenNames names;
  auto expect_names = [&](const char* when) {
    for (const char* argument : kArguments) {
      char remembered[kNameSize], made[kNameSize];
      names.name(*twins.prepared, remembered, argument);
      name_output(*twins.by_text, made, argument);
      EXPECT_STREQ(remembered, made) << argument << " " << when;
    }
  };
  twins.store("95,$BOARD");
  twins.capture("ABC");
  expect_names("first");
  expect_names("again");
  twins.store("112,$BOARD");
  twins.store("x,$W");
  twins.capture("DEF");
  expect_names("with new values");
}

// A load puts another script's text where the last one's stood: the place alone says nothing.
TEST(OpenNames, AnotherArgumentInTheSamePlaceGivesItsOwnName) {
  auto vars = std::make_unique<VAR>();
  OpenNames names;
  char argument[] = "FIRST.TXT";
  char name[kNameSize];
  names.name(*vars, name, argument);
  EXPECT_STREQ(name, "FIRST.TXT");
  std::memcpy(argument, "OTHER.DOC", sizeof argument);
  names.name(*vars, name, argument);
  EXPECT_STREQ(name, "OTHER.DOC");
}

}  // namespace
