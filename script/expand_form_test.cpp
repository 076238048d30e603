#include "script/expand_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fatal_error.h"
#include "tests/testing/temp_prefix.h"

namespace {

// Two stores alike: $0 ABC, $1 12, TITLE news, the line No.12 hello. One expands the texts,
// the other the forms read from them; every output, value and name must be the same.
struct TwoStores {
  TwoStores() {
    for (VAR* v : {&by_text, &by_form}) {
      v->set_line("No.12 hello\n");
      v->add_capture("ABC");
      v->add_capture("12");
      v->storeUvar("news,$TITLE");
    }
  }
  void expect_same_variables() {
    ASSERT_EQ(by_text.variable_count(), by_form.variable_count());
    for (const char* name : {"TITLE", "K", "NEW", "", "A.1", "A.12", "B", "1X", "X"}) {
      const char* a = by_text.value_of(name);
      const char* b = by_form.value_of(name);
      EXPECT_EQ(a ? std::string(a) : "<none>", b ? std::string(b) : "<none>") << name;
    }
  }
  VAR by_text;
  VAR by_form;
};

const char* const kSayTexts[] = {
    "plain text",
    "[$1] $TITLE",
    "*",
    "<*> and * again",
    "\\$1 costs \\\\5",
    "$9 $10 $00 $01x",
    "$NOSUCH!",
    "$ blank name",
    "$NEW$TITLE$NEW",
    "$A[$1] $A[ 1]",
    "\x95\x5c$1 \x82\xa0\\",           // a trail byte 0x5C, a backslash at the end
    "abc\x82",                         // a lead byte at the end
    "a,b,$TITLE",
    "x$TITLE.y$TITLE-z",
    "",
};

TEST(ExpandForm, SayTextsExpandAsTheirTextsAtEverySize) {
  for (const char* text : kSayTexts) {
    for (int size : {256, 24, 12, 6, 2, 1}) {
      SCOPED_TRACE(::testing::Message() << "[" << text << "] size " << size);
      TwoStores stores;
      ExpandForm form = ExpandForm::say(text);
      for (int round = 0; round < 2; ++round) {  // the second time, the slots are known
        char a[300] = "unwritten", b[300] = "unwritten";
        const char* cursor = text;
        stores.by_text.expand(a, size, cursor, 0);
        stores.by_form.expand(form, b, size);
        EXPECT_STREQ(a, b);
      }
      stores.expect_same_variables();
    }
  }
}

TEST(ExpandForm, StoreTextsStoreAsTheirTexts) {
  const std::string texts[] = {
      "$0-$1,$K", "a\\,b,$K", "*,$K",          "$NEW,$K", "v,$K trailing", "x,$A[$1]",
      "y,$A[1]",  "z,$1X",    "$TITLE,$TITLE", "w,$",     "\x95\x5c,$K",   std::string(300, 'v') + ",$K",
  };
  TwoStores stores;
  std::vector<ExpandForm> forms;
  for (const std::string& text : texts) forms.push_back(ExpandForm::store(text.c_str()));
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < forms.size(); ++i) {
      SCOPED_TRACE(texts[i]);
      stores.by_text.storeUvar(texts[i].c_str());
      stores.by_form.storeUvar(forms[i]);
      stores.expect_same_variables();
    }
    stores.by_text.clear();  // the forms find their names again in the new table
    stores.by_form.clear();
  }
}

TEST(ExpandForm, WhatIsFatalInTheTextIsFatalInTheFormWhenItRuns) {
  testing_support::TempPrefix prefix;
  const std::string long_name(250, 'n');
  for (const std::string& text : {std::string("abc"), std::string("abc, $X"), std::string("abc,X"), "v,$" + long_name}) {
    ExpandForm form = ExpandForm::store(text.c_str());
    VAR vars;
    EXPECT_THROW(vars.storeUvar(form), support::FatalError) << text;
  }
  ExpandForm say = ExpandForm::say(("$" + long_name).c_str());
  VAR vars;
  char out[256];
  EXPECT_THROW(vars.expand(say, out, sizeof out), support::FatalError);
}

}  // namespace
