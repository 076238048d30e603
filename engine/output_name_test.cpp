#include "engine/output_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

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
    WorkedExamples, OutputName,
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
    ImplementerChoices, OutputName,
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
