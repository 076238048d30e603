// The journal's lock is taken on the journal's own descriptor through the system-call seam,
// and looked at on a descriptor of its own: the newest journal is looked at without the folder
// held, so that an undo never holds the folder while it waits for a run that will need it.
#include "journal/journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "journal/journal_file.h"
#include "journal/journal_trust.h"
#include "platform/seam/system_calls.h"

namespace journal {

namespace sys = platform::sys;

RunInFolder last_run_state(const std::string& folder, bool wait) {
  std::vector<std::string> journals = journals_in(folder);
  int fd = -1;
  while (fd < 0 && !journals.empty()) {
    Verdict verdict;
    fd = open_journal(journals.back(), verdict);
    journals.pop_back();
  }
  if (fd < 0) return RunInFolder::kNone;  // none, or gone meanwhile: pruned by a run that ended
  int taken = sys::flock(fd, LOCK_SH | (wait ? 0 : LOCK_NB));
  int error = errno;
  sys::close(fd);
  if (taken == 0) return RunInFolder::kNone;
  return error == EINTR ? RunInFolder::kInterrupted : RunInFolder::kRunning;
}

bool lock_for_undo(const char* dos_out_dir, dos::FileLock& folder, bool wait) {
  return lock_output_folder_between_runs(folder, dos_out_dir, wait, last_run_state);
}

// A lock on a file just made with O_EXCL: nobody else can hold it yet.
void hold_journal(int fd) { (void)sys::flock(fd, LOCK_EX | LOCK_NB); }

}  // namespace journal
