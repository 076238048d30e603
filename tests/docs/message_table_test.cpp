// The script language reference's message table and the program's message constants say the
// same, byte for byte: every Japanese message constant of the engine, the script loader, the
// support, the journal and the command line is a row of the table (a caption as the caption of
// a row), and every row with Japanese text is a constant. A byte dropped from a constant, or a
// row written from memory, fails here, where the tests that compare a run's text with the
// constant itself cannot see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "journal/earlier_splits.h"
#include "platform/cp932/cp932.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "tests/docs/message_texts.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::DocMessage;
using testing_support::SourceMessage;
using testing_support::table_writes;

constexpr const char kMessagesHeading[] = "9. Messages";
const char* const kFolders[] = {"engine", "script", "support", "journal", "cli"};
// Texts the program shows that are no message: the progress dialog's line at the end of a log.
const char* const kNoMessage[] = {"kDoneProgress"};
// g++ builds turn the literals into code page 932; clang builds leave them UTF-8.
constexpr bool kLiteralsAreCp932 = sizeof("\u65e5") == 3;

bool japanese(const std::string& text) { return !platform::is_ascii(text); }
// Written as Japanese text, not as escapes of bytes (a byte order mark, a replacement character).
bool japanese(const SourceMessage& m) { return japanese(m.written); }
bool no_message(const SourceMessage& m) {
  return std::find(std::begin(kNoMessage), std::end(kNoMessage), m.name) != std::end(kNoMessage);
}
bool is_caption(const SourceMessage& m) { return m.name.find("Caption") != std::string::npos; }

struct Named {
  std::string where;  // file: name
  SourceMessage message;
};

std::vector<Named> source_constants() {
  std::vector<Named> found;
  for (const char* folder : kFolders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(SNIPEX_SOURCES) + "/" + folder)) {
      std::string path = entry.path().string();
      bool source = path.ends_with(".h") || path.ends_with(".cpp");
      if (!entry.is_regular_file() || !source || path.ends_with("_test.cpp")) continue;
      std::string problem;
      for (SourceMessage& m : testing_support::source_messages(testing_support::read_host_file(path), problem))
        found.push_back({path.substr(std::string(SNIPEX_SOURCES).size() + 1) + ": " + m.name, std::move(m)});
      EXPECT_EQ(problem, "") << path;
    }
  }
  return found;
}

// The Japanese constants that are messages or their captions.
const std::vector<Named>& messages() {
  static const std::vector<Named> kept = [] {
    std::vector<Named> all = source_constants(), japanese_ones;
    for (Named& n : all)
      if (japanese(n.message) && !no_message(n.message)) japanese_ones.push_back(std::move(n));
    return japanese_ones;
  }();
  return kept;
}

const std::vector<DocMessage>& table() {
  static const std::vector<DocMessage> rows =
      testing_support::doc_messages(testing_support::read_host_file(SNIPEX_REFERENCE), kMessagesHeading);
  return rows;
}

// A message of several lines on one line of the test's output.
std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

bool constant_of(const DocMessage& row, bool caption) {
  return std::any_of(messages().begin(), messages().end(), [&](const Named& n) {
    if (is_caption(n.message) != caption) return false;
    return caption ? row.caption == n.message.text : table_writes(row.text, n.message.text);
  });
}

std::string as_utf8(const char* literal) { return kLiteralsAreCp932 ? platform::cp932_to_utf8(literal) : literal; }

// The reader of the sources takes the texts the compiler takes: a few constants a test can
// reach, compared with what was read of their source.
TEST(MessageTable, TheSourcesAreReadAsTheCompilerReadsThem) {
  const std::pair<const char*, const char*> reachable[] = {
      {"kFatalCaption", kFatalCaption},
      {"kOpenFailed", kOpenFailed},
      {"kSplitAgainQuestion", journal::kSplitAgainQuestion},
  };
  for (const auto& constant : reachable) {
    const std::string name = constant.first;
    auto read = std::find_if(messages().begin(), messages().end(), [&](const Named& n) { return n.message.name == name; });
    ASSERT_NE(read, messages().end()) << name;
    EXPECT_EQ(read->message.text, as_utf8(constant.second)) << name;
  }
}

TEST(MessageTable, EveryMessageConstantIsARowOfTheReferencesTable) {
  ASSERT_GT(table().size(), 30u) << "the table of section " << kMessagesHeading << " was not found";
  ASSERT_GT(messages().size(), 30u);
  for (const Named& n : messages()) {
    bool found = std::any_of(table().begin(), table().end(), [&](const DocMessage& row) {
      return is_caption(n.message) ? row.caption == n.message.text : table_writes(row.text, n.message.text);
    });
    EXPECT_TRUE(found) << n.where << " \"" << one_line(n.message.text) << "\" is no row of the message table";
  }
}

TEST(MessageTable, EveryJapaneseRowOfTheTableIsAMessageConstant) {
  for (const DocMessage& row : table()) {
    EXPECT_TRUE(constant_of(row, true)) << "line " << row.line << ": the caption \"" << row.caption << "\" is no constant";
    if (japanese(row.text)) {
      EXPECT_TRUE(constant_of(row, false)) << "line " << row.line << ": \"" << row.text << "\" is no message constant";
    }
  }
}

}  // namespace
