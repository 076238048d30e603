// What the journal notes of the outputs a run opens: each once, however often it is opened.
#include "journal/run_journal.h"

#include <gtest/gtest.h>

#include <sstream>

#include "journal/undo.h"
#include "platform/dos/dos_file.h"
#include "tests/testing/temp_prefix.h"

namespace journal {
namespace {

// The records of the journal that tell of `host`.
int records_of(const std::string& journal, const std::string& host) {
  std::istringstream lines(testing_support::read_host_file(journal));
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find(" " + host) != std::string::npos) ++count;
  return count;
}

TEST(RunJournal, AnOutputOpenedAgainIsNotedOnce) {
  testing_support::TempPrefix prefix;
  prefix.make_dir(prefix.host("\\OUT"));
  prefix.write(prefix.host("\\OUT\\OLD.TXT"), "before\r\n");
  auto journal = RunJournal::begin("C:\\OUT");
  ASSERT_TRUE(journal);
  for (int i = 0; i < 3; ++i) {
    journal->output_opening("C:\\OUT\\OLD.TXT");
    journal->output_opening("C:\\OUT\\NEW.TXT");
  }
  dos::before_name_change();  // as the open that would make NEW.TXT does first
  EXPECT_EQ(records_of(journal->path(), prefix.host("\\OUT\\OLD.TXT")), 1);
  EXPECT_EQ(records_of(journal->path(), prefix.host("\\OUT\\NEW.TXT")), 1);
}

// A name that another program took is forgotten, so that a later open of it is noted anew.
TEST(RunJournal, AnOutputIsNotedAgainOnceItsNameWasForgotten) {
  testing_support::TempPrefix prefix;
  prefix.make_dir(prefix.host("\\OUT"));
  auto journal = RunJournal::begin("C:\\OUT");
  ASSERT_TRUE(journal);
  journal->output_opening("C:\\OUT\\TEMP$A");
  journal->rest_taken("C:\\OUT\\TEMP$A");
  journal->output_opening("C:\\OUT\\TEMP$A");
  EXPECT_EQ(records_of(journal->path(), prefix.host("\\OUT\\TEMP$A")), 3);  // new, undone, new
}

// The file the run made under that name at last is its own: an undo removes it, and leaves
// the other program's file of the other name that the run gave up.
TEST(RunJournal, ANameOpenedAgainAfterItWasGivenUpIsTakenBackByAnUndo) {
  testing_support::TempPrefix prefix;
  prefix.make_dir(prefix.host("\\OUT"));
  const std::string given_up = prefix.host("\\OUT\\TEMP$A"), other = prefix.host("\\OUT\\OTHER.TXT");
  {
    auto journal = RunJournal::begin("C:\\OUT");
    ASSERT_TRUE(journal);
    journal->output_opening("C:\\OUT\\TEMP$A");
    journal->rest_taken("C:\\OUT\\TEMP$A");
    journal->output_opening("C:\\OUT\\TEMP$A");
    prefix.write(given_up, "the run's\r\n");
    prefix.write(other, "another program's\r\n");
    journal->end(true, kDefaultKeep);
  }
  UndoResult result = undo_last_run(prefix.host("\\OUT"));
  EXPECT_EQ(result.outcome, UndoResult::kUndone);
  EXPECT_EQ(result.removed, 1);
  EXPECT_FALSE(prefix.exists(given_up));
  EXPECT_TRUE(prefix.exists(other));
}

}  // namespace
}  // namespace journal
