// The index update that reads the index through the output's own descriptor and keeps the
// merged file open as the index: whichever of its steps fails, the index with the new listing
// is still whole under its name or its backup's, and a name that another program changes
// meanwhile is never written through the file kept from before.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/reliability/split_folder.h"
#include "tests/testing/tree_listing.h"

namespace {

using testing_support::Call;
using testing_support::CallFaults;
using testing_support::ProgramResult;
using testing_support::SplitFolder;

constexpr char kOldIndex[] = "Board list\r\n105 e\r\n103 c\r\n";
constexpr char kScript[] = "IDX\t//OPEN LIST.TXT\r\n\t//UPDATE ,1,3,BAK\r\n\r\nMSG\t//OPEN MSG.TXT\r\n";
// What the index holds once this run's listing is in it: the backup, as it has always been.
constexpr char kIndexWithListing[] = "Board list\r\n105 e\r\n103 c\r\nIDX\r\n106 f\r\n";
constexpr char kMerged[] = "IDX\r\n106 f\r\n105 e\r\n103 c\r\n";

class IndexRewrite : public SplitFolder {
 protected:
  void SetUp() override {
    write("t.scr", kScript);
    write("out/LIST.TXT", kOldIndex);
  }
  ProgramResult split(const std::function<void(CallFaults&)>& arrange) {
    return run_in_child({"-y", "-s", "t.scr", "-o", "out", "-d", "2", "logs/A.LOG"}, arrange);
  }
};

TEST_F(IndexRewrite, AStepThatFailsLeavesTheIndexWholeUnderItsNameOrItsBackups) {
  struct Case {
    const char* what;
    Call call;
    const char* file;
    int error;
  };
  // Every read of the index fails, the end-mark look at its open too.
  const Case cases[] = {
      {"the index cannot be read back", Call::kRead, "/LIST.TXT", EIO},
      {"the merged file cannot be made", Call::kOpen, "/index$", EMFILE},
      {"the merged file cannot be written", Call::kWrite, "/index$", ENOSPC},
      {"the old backup cannot be deleted", Call::kUnlink, "/LIST.BAK", EACCES},
      {"the index cannot become the backup", Call::kRename, "/LIST.TXT", EIO},
      {"the merged file cannot take the index's name", Call::kRename, "/index$", EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write("out/LIST.BAK", "an old backup\r\n");
    write("logs/A.LOG", "IDX\r\n106 f\r\n");
    testing_support::TreeListing before = testing_support::list_tree(prefix.root());
    ProgramResult r = split([&](CallFaults& faults) { faults.fail({c.call, 1, c.file}, c.error, 100); });
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(read("out/LIST.TXT") == kIndexWithListing || read("out/LIST.BAK") == kIndexWithListing)
        << listing("out");
    // The merged file stays only once the index has left its name, and then holds the merge.
    if (exists("out/index$AA.AAA")) {
      EXPECT_FALSE(exists("out/LIST.TXT"));
      EXPECT_EQ(read("out/index$AA.AAA"), kMerged);
    }
    EXPECT_EQ(read("logs/A.LOG"), "IDX\r\n106 f\r\n");
    EXPECT_EQ(testing_support::tree_changes(before, testing_support::list_tree(prefix.root()),
                                            {"work/out", "stderr.txt"}),
              "");
    for (const char* name : {"out/LIST.TXT", "out/LIST.BAK", "out/index$AA.AAA"})
      std::remove(path(name).c_str());
  }
}

// The merged file's first free name, taken by another program's file in either case: that
// file stays as it was and the merge goes by the next name.
TEST_F(IndexRewrite, AFileUnderTheFirstFreeNameIsLeftAlone) {
  for (const char* theirs : {"out/index$AA.AAA", "out/INDEX$AA.AAA"}) {
    SCOPED_TRACE(theirs);
    SetUp();
    std::remove(path("out/LIST.BAK").c_str());
    write(theirs, "theirs\r\n");
    write("logs/A.LOG", "IDX\r\n106 f\r\n");
    ProgramResult r = split([](CallFaults&) {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(theirs), "theirs\r\n");
    EXPECT_EQ(read("out/LIST.TXT"), kMerged);
    EXPECT_EQ(read("out/LIST.BAK"), kIndexWithListing);
    EXPECT_FALSE(exists("out/index$AA.AAB"));  // renamed to LIST.TXT
    std::remove(path(theirs).c_str());
  }
}

TEST_F(IndexRewrite, TheMergedFileKeptOpenTakesTheNextListing) {
  write("logs/A.LOG", "IDX\r\n106 f\r\nMSG\r\nhello\r\nIDX\r\n107 g\r\n");
  ProgramResult r = split([](CallFaults&) {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("out/LIST.TXT"), "IDX\r\n107 g\r\n106 f\r\n105 e\r\n103 c\r\n");
  EXPECT_EQ(read("out/LIST.BAK"), std::string(kMerged) + "IDX\r\n107 g\r\n");
  EXPECT_EQ(listing("out"), "LIST.BAK LIST.TXT MSG.TXT ");
}

// Another program puts a file of its own in the index's place after the update, before the
// next OPEN of the index: at once after the update's renames (at the next call of any kind),
// before their notices are read where they are read (without the notices' ring), or later.
// The next listing goes to that file.
TEST_F(IndexRewrite, AnIndexReplacedByAnotherProgramAfterTheUpdateIsOpenedAnew) {
  struct Case {
    const char* what;
    bool any_call;  // else the first matching `call` on `file`
    Call call;
    const char* file;
    bool ring_refused;
  };
  const Case cases[] = {
      {"at once after the update's renames", true, Call::kOpen, "", false},
      {"before the notices of the update's renames are read", false, Call::kRead, "inotify", true},
      {"while another output is opened", false, Call::kOpen, "/MSG.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::remove(path("out/LIST.BAK").c_str());
    std::remove(path("out/MSG.TXT").c_str());
    write("logs/A.LOG", "IDX\r\n106 f\r\nMSG\r\nhello\r\nIDX\r\n107 g\r\n");
    std::string other = path("out/OTHER.TXT");
    std::string index = path("out/LIST.TXT");
    ProgramResult r = split([&](CallFaults& faults) {
      if (c.ring_refused) setenv("SNIPEX_NO_NOTICE_RING", "1", 1);  // in the child, before its first question
      // Armed by the rename that gives the merged file the index's name; once only.
      auto armed = std::make_shared<int>(0);
      faults.at({Call::kRename, 1, "/index$"}, [armed] {
        *armed = 1;
        return 0;
      });
      auto replace = [armed, other, index, this] {
        if (*armed != 1) return 0;
        *armed = 2;
        prefix.write(other, "Other\r\n100 z\r\n");
        std::rename(other.c_str(), index.c_str());
        return 0;
      };
      if (c.any_call) faults.watch([replace](const platform::sys::CallSite&, const std::string&) { replace(); });
      for (long n = 1; n <= 200 && !c.any_call; ++n) faults.at({c.call, n, c.file}, replace);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("out/LIST.BAK"), "Other\r\n100 z\r\nIDX\r\n107 g\r\n");
    EXPECT_EQ(read("out/LIST.TXT"), "IDX\r\n107 g\r\n100 z\r\n");
    EXPECT_EQ(listing("out"), "LIST.BAK LIST.TXT MSG.TXT ");
  }
}

// From the merged file that the run wrote, the next update merges without reading it, and an
// update that would leave the index and its backup byte for byte as they are makes no change
// at all: here the third of four listings, the second having made the backup the index with
// that same listing. A later listing that changes the index is merged as ever, and the undo
// takes the run back.
TEST_F(IndexRewrite, AnUpdateThatChangesNothingTouchesNoFile) {
  const std::string same = "IDX\r\n106 f\r\nMSG\r\nhello\r\n";
  write("logs/A.LOG", same + same + same + "IDX\r\n107 g\r\n");
  std::string renames = path("renames.txt");
  ProgramResult r = split([&](CallFaults& faults) {
    for (long n = 1; n <= 10; ++n)
      faults.at({Call::kRename, n, "/index$"}, [renames, this] {
        prefix.write(renames, prefix.read(renames) + "r");
        return 0;
      });
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("renames.txt"), "rrr");  // the first, second and fourth updates
  EXPECT_EQ(read("out/LIST.TXT"), "IDX\r\n107 g\r\n106 f\r\n105 e\r\n103 c\r\n");
  EXPECT_EQ(read("out/LIST.BAK"), std::string(kMerged) + "IDX\r\n107 g\r\n");
  EXPECT_EQ(listing("out"), "LIST.BAK LIST.TXT MSG.TXT ");

  ProgramResult undone = run({"--undo", "-o", "out"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(read("out/LIST.TXT"), kOldIndex);
  EXPECT_EQ(listing("out"), "LIST.TXT ");
}

// Another program's change to the backup's name after an update is seen: the next update, which
// would have changed nothing, writes the backup again, as the sequence of an update leaves it.
TEST_F(IndexRewrite, ABackupReplacedByAnotherProgramIsWrittenAgain) {
  const std::string same = "IDX\r\n106 f\r\nMSG\r\nhello\r\n";
  write("logs/A.LOG", same + same + same);
  std::string other = path("out/OTHER.TXT");
  std::string backup = path("out/LIST.BAK");
  ProgramResult r = split([&](CallFaults& faults) {
    // Within the second update, once the index has become the backup, before the merged file
    // takes the index's name: the notices of the update's own renames come before this one's.
    faults.at({Call::kRename, 2, "/index$"}, [other, backup, this] {
      prefix.write(other, "theirs\r\n");
      std::rename(other.c_str(), backup.c_str());
      return 0;
    });
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("out/LIST.TXT"), kMerged);
  EXPECT_EQ(read("out/LIST.BAK"), std::string(kMerged) + "IDX\r\n106 f\r\n");
  EXPECT_EQ(listing("out"), "LIST.BAK LIST.TXT MSG.TXT ");
}

}  // namespace
