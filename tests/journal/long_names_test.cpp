// Logs named as Linux users name their captures: split under a short alias of their names,
// with outputs byte for byte those of the same log under an 8.3 name, the backup and the rest
// under the host's names, nothing else in the folder changed, and --undo taking each back.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/journal/case_folder.h"
#include "tests/testing/temp_prefix.h"

namespace journal_testing {
namespace {

using testing_support::TreeListing;
using testing_support::tree_changes;

const char* utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const std::string kScript = crlf(
    "No.# *\t//OPEN $1.TXT\n\t//NSAY == $1 ==\n\t//SPACE 1\n\n"
    "END LIST\t//CLOSE +1\n\nEND\t//CLOSE\n\n"
    "=== LIST\t//OPEN LIST.IDX\n\t//UPDATE END,1,3,BAK\n");
const std::string kLog = crlf(
    "hi\nNo.1 alpha\nbody 1\nEND\n=== LIST\n103 c\n102 b\nEND LIST\nbye\nNo.2 beta\nbody 2\nEND\n");
constexpr char kReference[] = "logs/REF.LOG";

struct NameCase {
  const char* what;
  std::string name;    // the log's host name in logs/
  std::string backup;  // the name its backup takes
  Files others;        // files beside it that the run must leave alone
};

const NameCase kNames[] = {
    {"a long name", "2024-06-11-nifty.log", "2024-06-11-nifty.bak", {}},
    {"Japanese in UTF-8", utf8(u8"ニフティ 6月.txt"), utf8(u8"ニフティ 6月.bak"), {}},
    {"blanks", "my capture.log", "my capture.bak", {}},
    {"two dots", "session.2024.log", "session.2024.bak", {}},
    {"an alias that an 8.3 file has", "ni fty.log", "ni fty.bak",
     {{"logs/NIFTY~1.LOG", crlf("No.9 other\nnot this log\nEND\n")}, {"logs/NIFTY~1.bak", "its backup\r\n"}}},
    {"no extension", "capture-2024-06-11", "capture-2024-06-11.bak", {}},
    {"an emoji without a code page 932 form", utf8(u8"log🎉.txt"), utf8(u8"log🎉.bak"), {}},
    {"lower case and a long extension", "day0525.text", "day0525.bak", {}},
};

// The names in a host folder.
std::vector<std::string> names_in(const std::string& dir_path) {
  std::vector<std::string> names;
  DIR* dir = opendir(dir_path.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir))
    if (std::string name = e->d_name; name != "." && name != "..") names.push_back(name);
  closedir(dir);
  return names;
}

class LongNames : public CaseFolder {
 protected:
  Outcome run(int disposition, const std::string& log) {
    return split({"-q", "-y", "-s", "t.scr", "-o", "out", "-d", std::to_string(disposition), log});
  }

  // The output folder's files and their bytes, the journal's own (".snipex-...") left out.
  std::map<std::string, std::string> outputs() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : names_in(path("out")))
      if (name.rfind(".snipex-", 0) != 0) files[name] = read("out/" + name);
    return files;
  }

  // The journal's links beside the log are its own, and go with it.
  static TreeListing without_journal(TreeListing listing) {
    for (auto it = listing.begin(); it != listing.end();)
      it = it->first.find("/.snipex-") != std::string::npos ? listing.erase(it) : std::next(it);
    return listing;
  }
};

TEST_F(LongNames, SplitAsUnderAnEightThreeNameAndTakenBack) {
  for (int disposition : {0, 1, 2}) {
    reset({{"t.scr", kScript}, {kReference, kLog}});
    ASSERT_EQ(run(disposition, kReference).status, 0);
    std::map<std::string, std::string> expected_outputs = outputs();
    std::string expected_rest = disposition == 0 ? kLog : read(kReference);
    for (const NameCase& c : kNames) {
      SCOPED_TRACE(std::string(c.what) + ", disposition " + std::to_string(disposition));
      Files files = {{"t.scr", kScript}, {"logs/" + c.name, kLog}};
      files.insert(files.end(), c.others.begin(), c.others.end());
      reset(files);
      TreeListing before = tree();
      Outcome r = run(disposition, "logs/" + c.name);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(outputs(), expected_outputs);
      EXPECT_EQ(read("logs/" + c.name), expected_rest);
      EXPECT_EQ(exists("logs/" + c.backup), disposition == 1);
      if (disposition == 1) {
        EXPECT_EQ(read("logs/" + c.backup), kLog);
      }
      // Nothing else: no rest left beside the log, no file under its alias, the others as
      // they were.
      EXPECT_EQ(tree_changes(without_journal(before), without_journal(tree()), {"out", "logs/" + c.name, "logs/" + c.backup}),
                "");
      Outcome u = split({"--undo", "-o", "out"});
      EXPECT_EQ(u.status, 0) << u.err;
      EXPECT_EQ(tree_changes(before, tree()), "");
    }
  }
}

// What the run tells and keeps speaks of the host name; what the engine shows is the alias.
TEST_F(LongNames, TheSummaryTheReportAndTheQuestionsNameTheHostName) {
  reset({{"t.scr", kScript},
         {"logs/ni fty.log", kLog},
         {"logs/NIFTY~1.LOG", crlf("other\n")},
         {"logs/ni fty.bak", "an older backup\r\n"}});
  Outcome asked = split({"-s", "t.scr", "-o", "out", "-d", "1", "--report=report.json", "logs/ni fty.log"});
  EXPECT_EQ(asked.status, 3);
  // The backup question is the engine's, which knows the log by its alias: the next number.
  EXPECT_NE(asked.err.find(utf8(u8"NIFTY~2.LOGのバックアップ・ファイルが")), std::string::npos) << asked.err;
  Outcome r = split({"-y", "-s", "t.scr", "-o", "out", "-d", "1", "--report=report.json", "logs/ni fty.log"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\nni fty.log: 12 lines split into"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the old log kept as ni fty.bak"), std::string::npos) << r.err;
  std::string report = read("report.json");
  EXPECT_NE(report.find("\"name\": \"ni fty.log\", \"dos_path\": null"), std::string::npos) << report;
  EXPECT_EQ(report.find("NIFTY~"), std::string::npos) << report;
  for (const std::string& name : names_in(path("out")))
    if (name.rfind(".snipex-journal", 0) == 0) {
      EXPECT_EQ(read("out/" + name).find("NIFTY~"), std::string::npos) << name;
    }
  // Split again into the same folder: the question names the log as the user named it.
  reset({{"t.scr", kScript}, {"logs/ni fty.log", kLog}});
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", "0", "logs/ni fty.log"}).status, 0);
  Outcome again = split({"-s", "t.scr", "-o", "out", "-d", "0", "logs/ni fty.log"});
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find(utf8(u8"ni fty.logは既にこの出力先に分割されています。")), std::string::npos) << again.err;
}

}  // namespace
}  // namespace journal_testing
