// The undo's locks: the newest journal looked at first, without the folder held, so that an
// undo never holds the folder while it waits for a run that will need it.
#include "journal/undo_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/run_driver.h"
#include "engine/run_guard.h"
#include "journal/journal_file.h"
#include "journal/journal_trust.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "support/format.h"
#include "platform/seam/system_calls.h"

namespace journal {

namespace sys = platform::sys;
namespace {

constexpr int kMostRounds = 100;  // runs that keep starting one after another are given up on

enum class RunState { kNone, kRunning, kInterrupted };

// Whether a run still writes the newest journal; with `wait`, until it ends. A file under a
// journal's name that is no journal of this user's is passed over: no run of ours holds it.
RunState last_run_state(const std::string& folder, bool wait) {
  std::vector<std::string> journals = journals_in(folder);
  int fd = -1;
  while (fd < 0 && !journals.empty()) {
    Verdict verdict;
    fd = open_journal(journals.back(), verdict);
    journals.pop_back();
  }
  if (fd < 0) return RunState::kNone;  // none, or gone meanwhile: pruned by a run that ended
  int taken = sys::flock(fd, LOCK_SH | (wait ? 0 : LOCK_NB));
  int error = errno;
  sys::close(fd);
  if (taken == 0) return RunState::kNone;
  return error == EINTR ? RunState::kInterrupted : RunState::kRunning;
}

void refuse(const char* dos_out_dir) {
  platform::MessageBox(platform::main_window, format_text(kOutDirBusy, dos_out_dir).c_str(), kRunCaption,
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace

bool lock_for_undo(const char* dos_out_dir, dos::FileLock& folder, bool wait) {
  std::string host = dos::to_host(dos_out_dir);
  for (int round = 0; round < kMostRounds; ++round) {
    RunState state = last_run_state(host, wait);
    if (state == RunState::kInterrupted) return false;
    if (state == RunState::kRunning) return refuse(dos_out_dir), false;
    if (!lock_output_folder(folder, dos_out_dir, wait)) return false;
    if (last_run_state(host, false) == RunState::kNone) return true;
    folder.release();  // a run began meanwhile and waits for the folder: it goes first
  }
  refuse(dos_out_dir);
  return false;
}

// A lock on a file just made with O_EXCL: nobody else can hold it yet.
void hold_journal(int fd) { (void)sys::flock(fd, LOCK_EX | LOCK_NB); }

}  // namespace journal
