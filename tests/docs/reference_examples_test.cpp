// Every example of the script language reference, run with snipex-split: the document shows
// what the program does, or this test fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/cp932/cp932.h"
#include "tests/cli/run_program.h"
#include "tests/docs/doc_examples.h"
#include "tests/engine/split_fixture.h"
#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::DocExample;
using testing_support::DocFile;

// The run works inside the example's own folder, so this relative name serves both as the -o
// argument and as the start of result names such as out/x.
constexpr const char kOutDir[] = "out";

// The document is parsed on the first call and kept for the whole run, so references to its
// examples stay valid in every test.
const std::vector<DocExample>& reference_examples() {
  static const std::vector<DocExample> examples =
      testing_support::doc_examples(testing_support::read_host_file(SNIPEX_REFERENCE));
  return examples;
}

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The file's bytes: code page 932 (or UTF-8 after its mark) with CR LF line ends.
std::string dos_bytes(const DocFile& f) {
  if (f.utf8) return (f.bom ? kByteOrderMark : "") + testing_support::to_crlf(f.text);
  std::string cp932;
  size_t failed_at = 0;
  // A failed conversion marks the test as failed but does not stop it; whatever was converted is
  // still written.
  if (!platform::utf8_to_cp932_exact(f.text, cp932, failed_at))
    ADD_FAILURE() << f.name << ": no code page 932 form at byte " << failed_at;
  // No trail byte of code page 932 is 0x0A, so adding the CRs after the conversion cannot split a
  // character.
  return testing_support::to_crlf(cp932);
}

void set_date(const std::string& path, const std::string& date) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // All six numbers are required: a date without a time reads only three and fails. The assertion
  // leaves just this function, and the caller goes on.
  ASSERT_EQ(std::sscanf(date.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << date;
  testing_support::set_host_mtime(path, y, mo, d, h, mi, s);
}

// For scripts a.scr and b.scr with the log A.LOG this gives -s a.scr -o out A.LOG: only the first
// script is named. There must be at least one script.
std::vector<std::string> default_args(const DocExample& e) {
  std::vector<std::string> args = {"-s", e.scripts.front().name, "-o", kOutDir};
  for (const DocFile& log : e.logs) args.push_back(log.name);
  return args;
}

// Every file below `root`, by its path from there; the files of a run's journal, which the
// reference leaves out, are left out.
std::set<std::string> files_below(const std::string& root) {
  std::set<std::string> names;
  // A search limited to position 0 tests for a prefix, so a name with .snipex- further in is still
  // counted. The iterator throws when the root does not exist.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().filename().string().rfind(".snipex-", 0) != 0)
      names.insert(std::filesystem::relative(entry.path(), root).string());
  return names;
}

// The parameter is an index into reference_examples(). Each test gets a new fixture and so writes
// its inputs afresh before the program runs.
class ReferenceExample : public ::testing::TestWithParam<size_t> {
 protected:
  std::string path(const std::string& name) const { return work + "/" + name; }

  void write_inputs(const DocExample& e) {
    // The folder must exist even if the run writes nothing, because files_below() is later asked
    // to walk it.
    prefix.make_dir(path(kOutDir));
    for (const DocFile& f : e.scripts) prefix.write(path(f.name), dos_bytes(f));
    for (const DocFile& f : e.files_in) prefix.write(path(f.name), dos_bytes(f));
    for (const DocFile& f : e.logs) {
      prefix.write(path(f.name), dos_bytes(f));
      if (!f.date.empty()) set_date(path(f.name), f.date);
    }
  }

  std::string text_of(const std::string& name) const {
    return testing_support::from_crlf(platform::cp932_to_utf8(prefix.read(path(name))));
  }

  // Each file the run made or changed is shown; every input the example does not show is
  // as it was.
  void expect_nothing_unshown(const DocExample& e) {
    std::set<std::string> shown;
    for (const DocFile& r : e.results) shown.insert(r.name);
    // The files block lists names as seen from the output folder, so they get its prefix to match
    // the paths found below the work folder.
    for (const std::string& f : e.files) shown.insert(std::string(kOutDir) + "/" + f);
    std::vector<DocFile> inputs = e.scripts;
    inputs.insert(inputs.end(), e.logs.begin(), e.logs.end());
    inputs.insert(inputs.end(), e.files_in.begin(), e.files_in.end());
    for (const DocFile& f : inputs) {
      // An input that is also a result was already compared with the result's text, so it may
      // differ from what was written.
      if (shown.count(f.name)) continue;
      // Unchanged inputs join the set so that the walk below reports only files the run added.
      shown.insert(f.name);
      EXPECT_TRUE(prefix.read(path(f.name)) == dos_bytes(f)) << f.name << " changed, and the example does not show it";
    }
    for (const std::string& name : files_below(work))
      EXPECT_TRUE(shown.count(name)) << name << " was made, and the example does not show it";
    // The walk above catches only extra files; comparing the sets also catches a listed file that
    // was never made.
    if (e.has_files) {
      std::set<std::string> listed(e.files.begin(), e.files.end());
      EXPECT_EQ(listed, files_below(path(kOutDir))) << "the ```files out block";
    }
  }

  testing_support::TempPrefix prefix;
  // The initializer reads prefix, which therefore has to be declared first.
  std::string work = prefix.root() + "/example";
};

TEST_P(ReferenceExample, GivesWhatTheReferenceShows) {
  const DocExample& e = reference_examples()[GetParam()];
  SCOPED_TRACE("docs/script-language.md:" + std::to_string(e.line));
  // A badly formed example stops here, before its possibly missing blocks are used.
  ASSERT_EQ(e.problem, "");
  write_inputs(e);
  testing_support::ProgramResult r =
      testing_support::run_program(SNIPEX_SPLIT, e.args.empty() ? default_args(e) : e.args, work, prefix.root());
  EXPECT_EQ(r.status, e.status) << r.err;
  EXPECT_EQ(testing_support::without_summary(r.err), e.stderr_text) << r.err;
  EXPECT_EQ(r.out, e.stdout_text);
  for (const DocFile& result : e.results) EXPECT_EQ(text_of(result.name), result.text) << result.name;
  expect_nothing_unshown(e);
}

std::string example_name(const ::testing::TestParamInfo<size_t>& info) {
  const DocExample& e = reference_examples()[info.param];
  std::string name = "line_" + std::to_string(e.line) + "_" + (e.scripts.empty() ? "" : e.scripts.front().name);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::vector<size_t> example_indices() {
  std::vector<size_t> indices(reference_examples().size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return indices;
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceExample, ::testing::ValuesIn(example_indices()), example_name);

// If the reader stopped recognising the blocks, the suite would shrink without any example
// failing; this lower bound catches that.
TEST(Reference, HasItsExamples) { EXPECT_GE(reference_examples().size(), 20u); }

// The reader of the examples itself: how blocks group and what it refuses.
TEST(DocExamples, GroupBlocksIntoExamples) {
  std::string doc =
      "text\n```script a.scr\nA\t//OPEN x\n```\n```script b.scr\nB\n```\n```log A.LOG 1993-05-25 21:03:12\nA\n```\n"
      "```\nnot an example\n```\n```result out/x\nA\n```\n```script c.scr\nC\n```\n```log C.LOG\nC\n```\n"
      "```run 3\nsnipex-split C.LOG\n```\n```stderr\noops\n```\n```script d.scr\nD\n```\n";
  std::vector<DocExample> e = testing_support::doc_examples(doc);
  // Both scripts before the first log belong to one example, the untagged block is ignored, and a
  // script that follows a result or stderr block begins the next example.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].scripts.size(), 2u);
  EXPECT_EQ(e[0].logs[0].date, "1993-05-25 21:03:12");
  EXPECT_EQ(e[0].results[0].name, "out/x");
  EXPECT_EQ(e[0].problem, "");
  EXPECT_EQ(e[1].status, 3);
  EXPECT_EQ(e[1].stderr_text, "oops\n");
  EXPECT_EQ(e[2].problem, "an example without a ```log block");
}

}  // namespace
