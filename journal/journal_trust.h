// What a journal found in a folder is trusted for. A file under a journal's name is data from
// outside until it has proved otherwise: another user may have put it into a shared folder, it
// may have come in with a copied folder or been edited, or be no file at all (a FIFO, a link
// to a device). It is acted on only as this user's own journal of this very folder, and then
// only for the paths that a run into the folder could have changed.
#pragma once

#include <string>

#include "journal/journal_file.h"

namespace journal {

/// A journal larger than this is no journal of this program's (a run of a million outputs
/// writes some 200 MB).
constexpr long long kMostJournalBytes = 512LL << 20;

enum class Trust {
  kTrusted,
  kNotRegular,    // a FIFO, a device, a folder, a symbolic link
  kNotOwn,        // another user's file
  kOpenToOthers,  // others may write it
  kTooLarge,      // more than kMostJournalBytes
  kUnreadable,    // it could not be read (error)
  kNotJournal,    // its text is no journal's
  kNeverBegun,    // its first line was never written whole: a run killed before it changed anything
  kOtherFolder,   // written in another folder (detail): a copy of a journal
  kOutside,       // it names a path (detail) that no run into this folder could have changed
};

struct Verdict {
  Trust trust = Trust::kTrusted;
  std::string detail;
  int error = 0;
  bool trusted() const { return trust == Trust::kTrusted; }
};

/// Opens the journal at `path` for reading, without following a link and without waiting on
/// a FIFO: -1 unless it is a regular file of this user's that others cannot write (nor, in a
/// folder others can write to, its group), of at most kMostJournalBytes.
int open_journal(const std::string& path, Verdict& verdict);

/// Reads and parses the journal at `path`, opened as open_journal opens it.
Verdict load_journal(const std::string& path, JournalFile& journal);

/// Whether a journal read from the host folder `folder` was written there, and names only what
/// a run into it could have changed: files in the folder, and in the folder of each log it
/// names the log and the files made beside it (NAME.*, temp$*), each link a `.snipex-kept.`
/// name beside its file.
Verdict check_scope(const JournalFile& journal, const std::string& folder);

/// load_journal and then check_scope.
Verdict trusted_journal(const std::string& path, const std::string& folder, JournalFile& journal);

/// True when the entry's link (or the name it was moved to) still holds the file the
/// journal recorded: the same inode, as large as it was or grown since.
bool holding_name_holds(const JournalEntry& entry);

/// Removes a journal whose scope was checked, with the links that prove to be its own.
void remove_journal(const JournalFile& journal);

/// The reason a journal was not trusted, in words.
std::string verdict_text(const Verdict& verdict);

/// Told once per journal that is left alone, with its path and the reason; none by default.
using DistrustNotice = void (*)(const std::string& path, const std::string& reason);
void set_distrust_notice(DistrustNotice notice);
/// Tells the notice of a journal left alone (once per path in a process).
void tell_distrust(const std::string& path, const Verdict& verdict);

}  // namespace journal
