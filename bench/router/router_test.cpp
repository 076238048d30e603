// snipex-router against snipex-split: on a generated log of each kind, both write the same
// output files, byte for byte, and leave the same rest. Each case also checks that its log
// and script make the shape of work they are there for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "capture_writer.h"
#include "tests/cli/run_program.h"
#include "tests/testing/temp_prefix.h"
#include "tests/testing/tree_listing.h"
#include "text_sink.h"
#include "vocabulary.h"

namespace {

using testing_support::list_tree;
using testing_support::ProgramResult;
using testing_support::read_host_file;
using testing_support::run_program;
using testing_support::TempPrefix;

constexpr std::uint64_t kSeed = 4;

struct Case {
  const char* name;
  loggen::LogKind kind;
  std::uint64_t bytes;
  const char* route;  // also the script's name
  std::size_t fewest_files;  // the outputs, the journal among them, that show a split into many
  bool updates_boards;       // BOARDS.IDX is kept merged, with BOARDS.BAK
  const char* same_as_route;  // another route that must write the same (its blocks add nothing)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void generate(const std::string& path, loggen::LogKind kind, std::uint64_t bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  {
    loggen::TextSink sink(file);
    loggen::CaptureWriter writer(kSeed, sink, kind);
    while (sink.size() < bytes) writer.session();
  }
  std::fclose(file);
}

class RouterMatchesSplit : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!loggen::words::texts_are_cp932()) GTEST_FAIL() << "built without the CP932 execution charset";
    for (const char* dir : {"/log", "/split", "/router", "/other"}) prefix.make_dir(work + dir);
    generate(work + "/log/G.LOG", GetParam().kind, GetParam().bytes);
    original = read_host_file(work + "/log/G.LOG");
  }

  TempPrefix prefix;
  std::string work = prefix.root() + "/work";
  std::string original;
};

TEST_P(RouterMatchesSplit, WritesTheSameFilesAndRest) {
  const Case& c = GetParam();
  std::string script = std::string(SNIPEX_BENCH_SCRIPTS) + "/" + c.route + ".scr";
  ProgramResult split = run_program(
      SNIPEX_SPLIT, {"-q", "-y", "--disp=1", "--script=" + script, "--out-dir=" + work + "/split", work + "/log/G.LOG"},
      work, prefix.root());
  ASSERT_EQ(split.status, 0) << split.err;
  ProgramResult routed = run_program(
      SNIPEX_ROUTER, {"--route", c.route, "--out-dir", work + "/router", "--rest", work + "/REST", work + "/log/G.bak"},
      work, prefix.root());
  ASSERT_EQ(routed.status, 0) << routed.err;

  // The journal that snipex-split keeps for --undo is its own.
  EXPECT_EQ(testing_support::tree_changes(list_tree(work + "/split"), list_tree(work + "/router"),
                                          {".snipex-journal.000001"}),
            "");
  EXPECT_EQ(read_host_file(work + "/REST"), read_host_file(work + "/log/G.LOG"));
  // The comparison means something only when the log was split into many files, with
  // index updates among them where the script has them, and most of it went to the files.
  EXPECT_EQ(prefix.exists(work + "/split/BOARDS.BAK"), c.updates_boards);
  EXPECT_GE(list_tree(work + "/split").size(), c.fewest_files);
  EXPECT_LT(read_host_file(work + "/REST").size() * 4, original.size());
  if (c.same_as_route) {
    ProgramResult other = run_program(
        SNIPEX_ROUTER, {"--route", c.same_as_route, "--out-dir", work + "/other", "--rest", work + "/OTHER", work + "/log/G.bak"},
        work, prefix.root());
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(testing_support::tree_changes(list_tree(work + "/router"), list_tree(work + "/other")), "");
    EXPECT_EQ(read_host_file(work + "/OTHER"), read_host_file(work + "/REST"));
  }
}

// Every board list of the steady kind is the same text, so from the second update on the
// index is merged back to that one list, and its backup holds the list twice.
TEST(RouterWorkload, TheSteadyKindRewritesTheSameIndexAtEveryUpdateAfterTheSecond) {
  TempPrefix prefix;
  std::string work = prefix.root() + "/work";
  for (const char* dir : {"/log", "/split"}) prefix.make_dir(work + dir);
  generate(work + "/log/G.LOG", loggen::LogKind::steady, 256u << 10);
  std::string script = std::string(SNIPEX_BENCH_SCRIPTS) + "/steady.scr";
  ProgramResult split = run_program(
      SNIPEX_SPLIT, {"-q", "--script=" + script, "--out-dir=" + work + "/split", work + "/log/G.LOG"}, work,
      prefix.root());
  ASSERT_EQ(split.status, 0) << split.err;
  std::string index = read_host_file(work + "/split/BOARDS.IDX");
  EXPECT_TRUE(index.starts_with("=== 電子会議室一覧 ===\r\n")) << index.substr(0, 40);
  EXPECT_TRUE(index.ends_with("\r\n=== 以上 ===\r\n"));
  EXPECT_EQ(read_host_file(work + "/split/BOARDS.BAK"), index + index);
}

// One file per message: a message's file holds its header and its line, and every header of
// the log names a file.
TEST(RouterWorkload, TheMessagesKindGivesEachMessageAFileOfItsOwn) {
  TempPrefix prefix;
  std::string work = prefix.root() + "/work";
  for (const char* dir : {"/log", "/split"}) prefix.make_dir(work + dir);
  generate(work + "/log/G.LOG", loggen::LogKind::messages, 64u << 10);
  std::string log = read_host_file(work + "/log/G.LOG");
  std::string script = std::string(SNIPEX_BENCH_SCRIPTS) + "/messages.scr";
  ProgramResult split = run_program(
      SNIPEX_SPLIT, {"-q", "--script=" + script, "--out-dir=" + work + "/split", work + "/log/G.LOG"}, work,
      prefix.root());
  ASSERT_EQ(split.status, 0) << split.err;
  const std::string kHeader = "\r\n番号 ";
  std::size_t headers = 0;
  for (std::size_t at = log.find(kHeader); at != std::string::npos; at = log.find(kHeader, at + 1)) {
    ++headers;
    std::string number = log.substr(at + kHeader.size(), 8);
    std::string file = read_host_file(work + "/split/" + number + ".MSG");
    std::size_t end = log.find("\r\n", log.find("\r\n", at + 2) + 2) + 2;
    EXPECT_EQ(file, log.substr(at + 2, end - at - 2)) << number;
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(headers, 500u);
  EXPECT_EQ(list_tree(work + "/split").size(), headers + 2);  // SESSION.TXT and the journal
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, RouterMatchesSplit,
    ::testing::Values(
        Case{"BenchScriptOnTheArchiveKind", loggen::LogKind::archive, 4u << 20, "bench", 11, true, nullptr},
        Case{"ListsScriptOnTheListsKind", loggen::LogKind::lists, 2u << 20, "lists", 11, true, nullptr},
        Case{"SteadyScriptOnTheSteadyKind", loggen::LogKind::steady, 2u << 20, "steady", 13, true, nullptr},
        Case{"WordsScriptOnTheArchiveKind", loggen::LogKind::archive, 4u << 20, "words", 11, true, "bench"},
        Case{"MessagesScriptOnTheMessagesKind", loggen::LogKind::messages, 512u << 10, "messages", 5000, false,
             nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
