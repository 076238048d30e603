// --undo made in the test's own process, its calls through the seam: an undo whose Nth change
// fails stops with the journal marked and changes nothing more, and the next undo finishes it,
// for every change of every kind.
#include <gtest/gtest.h>

#include <filesystem>

#include "journal/undo.h"
#include "tests/journal/case_folder.h"
#include "tests/testing/call_faults.h"
#include "tests/testing/tree_listing.h"

namespace journal_testing {
namespace {

using testing_support::Call;
using testing_support::CallFaults;
using testing_support::CallMatch;
using testing_support::TreeListing;
using testing_support::tree_changes;

// An index and its backup rewritten, an output appended to, the log kept as its backup.
const Files kFiles = {
    {"t.scr", crlf("No.# *\t//OPEN $1.TXT\n\nEND LIST\t//CLOSE +1\n\nEND\t//CLOSE\n\n"
                   "=== LIST\t//OPEN LIST.IDX\n\t//UPDATE END,1,3,BAK\n")},
    {"logs/A.LOG", crlf("No.1 alpha\nbody\nEND\n=== LIST\n103 c\n102 b\nEND LIST\nbye\n")},
    {"out/alpha.TXT", "older\r\n"},
    {"out/LIST.IDX", crlf("=== LIST\n104 d\nEND\n")},
    {"out/LIST.BAK", "an old backup\r\n"}};

class UndoInProcess : public CaseFolder {
 protected:
  void reset() {
    std::filesystem::remove_all(path("out"));
    std::filesystem::remove_all(path("logs"));
    prefix.make_dir(path("out"));
    prefix.make_dir(path("logs"));
    write_files(kFiles);
  }
};

// Each call of each kind fails in turn, until the undo makes fewer calls of the kind than that.
TEST_F(UndoInProcess, AnUndoThatFailsPartWayIsFinishedByTheNext) {
  for (const char* disposition : {"1", "2"})
  for (Call kind : {Call::kRename, Call::kUnlink, Call::kTruncate, Call::kWrite}) {
    SCOPED_TRACE(std::string("disposition ") + disposition);
    int stopped = 0;
    for (long n = 1;; ++n) {
      SCOPED_TRACE("call kind " + std::to_string(static_cast<int>(kind)) + ", call " + std::to_string(n));
      ASSERT_LT(n, 100) << "an undo that never gets through";
      reset();
      TreeListing before = tree();
      ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", disposition, "logs/A.LOG"}).status, 0);
      journal::UndoResult first;
      long made = 0;
      {
        CallFaults faults;
        faults.fail(CallMatch{kind, n}, EIO);
        first = journal::undo_last_run(path("out"));
        made = faults.count(kind);
      }
      if (first.outcome != journal::UndoResult::kUndone) {
        ++stopped;
        ASSERT_EQ(first.outcome, journal::UndoResult::kFailed);
        journal::UndoResult second = journal::undo_last_run(path("out"));
        ASSERT_EQ(second.outcome, journal::UndoResult::kUndone);
      }
      EXPECT_EQ(tree_changes(before, tree()), "");
      if (made < n) break;
    }
    EXPECT_GT(stopped, 0) << "no failing call of the kind " << static_cast<int>(kind) << " stopped an undo";
  }
}

}  // namespace
}  // namespace journal_testing
