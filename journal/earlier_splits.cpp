// The logs of the journals of a folder, compared with a log as it is now.
#include "journal/earlier_splits.h"

#include "platform/seam/host_files.h"
#include "journal/journal_file.h"
#include "journal/journal_trust.h"
#include "platform/cp932/cp932.h"
#include "platform/dialogs/message_box.h"
#include "platform/dos/short_names.h"
#include "support/format.h"

namespace journal {

bool split_before(const std::string& out_dir, const std::string& log) {
  FileState now = state_of(log);
  if (!now.exists) return false;
  for (const std::string& path : journals_in(out_dir)) {
    JournalFile journal;
    if (Verdict v = load_journal(path, journal); !v.trusted()) {
      if (v.trust != Trust::kNeverBegun) tell_distrust(path, v);
      continue;
    }
    for (const LogIdentity& earlier : journal.logs) {
      if (earlier.state.same_as(now)) return true;
      // The same file beginning with the same bytes, grown since (a capture file written on).
      if (earlier.fingerprint != 0 && earlier.state.same_inode(now) && now.size >= earlier.state.size &&
          log_fingerprint(log, earlier.state.size) == earlier.fingerprint)
        return true;
    }
  }
  return false;
}

bool may_split_again(const std::string& out_dir, const std::string& log, const char* name) {
  if (!split_before(out_dir, log)) return true;
  // A journal is the user's record of their files: it speaks of the name they gave the log.
  std::string long_name = dos::long_host_name(log);
  std::string shown = long_name.empty() ? name : platform::utf8_to_cp932(long_name);
  int answer = platform::MessageBox(platform::main_window, format_text(kSplitAgainQuestion, shown.c_str()).c_str(),
                                    kSplitAgainCaption,
                                    platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
  return answer != platform::IDNO;
}

}  // namespace journal
