// The disposition of a log, held at its steps through the system-call seam: when the log is
// deleted or becomes its backup, every line it held is already in the files on the disk, the
// outputs written out and synced, the rest whole under its temporary name.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/engine/split_fixture.h"
#include "tests/testing/call_faults.h"

namespace {

using testing_support::Call;
using testing_support::CallFaults;
using testing_support::SplitFixture;

constexpr int kPatienceSeconds = 30;  // a bound for a test that went wrong, not a measurement

// Messages to three outputs, each opened again for every message, with lines for the rest.
std::string message_log() {
  std::string log;
  for (int n = 1; n <= 300; ++n)
    log += "No." + std::to_string(n) + " box" + std::to_string(n % 3) + "\nbody of " + std::to_string(n) +
           "\nEND\nbetween " + std::to_string(n) + "\n";
  return log;
}

std::string box(int which) {
  std::string text;
  for (int n = 1; n <= 300; ++n)
    if (n % 3 == which) text += "No." + std::to_string(n) + " box" + std::to_string(which) + "\nbody of " +
                                std::to_string(n) + "\n";
  return text;
}

std::string rest() {
  std::string text;
  for (int n = 1; n <= 300; ++n) text += "END\nbetween " + std::to_string(n) + "\n";
  return text;
}

class Disposition : public SplitFixture {
 protected:
  Disposition() {
    script("No.# *\t//OPEN $1.TXT\n\nEND\t//CLOSE\n");
    log("A.LOG", message_log());
  }

  // What the disk holds while the run waits at the call `held`.
  struct Held {
    bool reached = false;
    std::string outputs[3];
    std::string rest;
    long syncs = 0;
  };

  Held split_held_at(const testing_support::CallMatch& held) {
    CallFaults faults;
    faults.pause(held);
    bool failed = false;
    std::thread run([&] {
      try {
        split("A.LOG");
      } catch (...) {
        failed = true;
      }
    });
    Held seen;
    seen.reached = faults.wait_for_pause(kPatienceSeconds);
    if (seen.reached) {
      for (int i = 0; i < 3; ++i) seen.outputs[i] = out("box" + std::to_string(i) + ".TXT");
      seen.rest = logs("temp$AA.AAA");
      seen.syncs = faults.count(Call::kSync);
    }
    faults.release();
    run.join();
    EXPECT_FALSE(failed);
    return seen;
  }
};

// The rest takes the log's name in one exchange of the two names: the log's lines leave it there.
TEST_F(Disposition, WhenTheLogIsDeletedItsLinesAreOnTheDisk) {
  e.settings.LogDisp = 2;
  Held held = split_held_at({Call::kRename, 1, "/LOGS/temp$AA.AAA"});
  ASSERT_TRUE(held.reached);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(held.outputs[i], box(i)) << i;
  EXPECT_EQ(held.rest, rest());
  EXPECT_EQ(held.syncs, 1);
  EXPECT_EQ(logs("A.LOG"), rest());
}

// The backup is made as a second name of the log, before the rest takes the log's name.
TEST_F(Disposition, WhenTheLogBecomesItsBackupItsLinesAreOnTheDisk) {
  e.settings.LogDisp = 1;
  Held held = split_held_at({Call::kLink, 1, "/LOGS/A.LOG"});
  ASSERT_TRUE(held.reached);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(held.outputs[i], box(i)) << i;
  EXPECT_EQ(held.rest, rest());
  EXPECT_EQ(held.syncs, 0);  // the backup still holds every line, whatever is lost
  EXPECT_EQ(logs("A.bak"), message_log());
  EXPECT_EQ(logs("A.LOG"), rest());
}

}  // namespace
