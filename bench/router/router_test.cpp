// snipex-router against snipex-split: on a generated log of each kind, both write the same
// output files, byte for byte, and leave the same rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
};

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
    for (const char* dir : {"/log", "/split", "/router"}) prefix.make_dir(work + dir);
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
  // index updates among them, and most of it went to the files.
  EXPECT_TRUE(prefix.exists(work + "/split/BOARDS.BAK"));
  EXPECT_GE(list_tree(work + "/split").size(), 11u);
  EXPECT_LT(read_host_file(work + "/REST").size() * 4, original.size());
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds, RouterMatchesSplit,
    ::testing::Values(Case{"BenchScriptOnTheArchiveKind", loggen::LogKind::archive, 4u << 20, "bench"},
                      Case{"ListsScriptOnTheListsKind", loggen::LogKind::lists, 2u << 20, "lists"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
