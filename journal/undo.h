// Taking the last run into an output folder back, from its journal: the files it made are
// deleted, the files it appended to are cut back to their old size, the files it replaced or
// deleted are put back from the hard links it made, each with its old time of last write.
//
// Nothing is changed unless every file is still as the run left it, and nothing outside the
// output folder and the folders of the run's logs is ever touched, whatever the journal says.
// A log is put back under its lock, by an exchange of names that keeps what reached it
// meanwhile. An undo that is stopped
// part way (killed, the power gone) has marked its journal first, and the next undo finishes
// the work from where it stood, file by file.
#pragma once

#include <string>
#include <vector>

namespace journal {

struct UndoProblem {
  enum Reason {
    kChanged,      // written by another program since the run
    kOldVersionLost,      // replaced or deleted by the run, which could not keep its old version
    kNotRegular,   // not a regular file, which the journal cannot put back
    kFailed,       // putting it back failed (errno)
    kBadJournal,   // the journal itself cannot be read
    kOtherFolder,  // the journal is a copy of another folder's (detail: that folder)
    kOutside,      // the journal names a file (detail) that no run into the folder changes
    kBusy,         // a log that another run is splitting
  };
  std::string path;  // host path
  Reason reason;
  int error = 0;
  std::string detail;
};

struct UndoResult {
  enum Outcome { kUndone, kNothingToUndo, kRefused, kFailed };
  Outcome outcome = kNothingToUndo;
  std::vector<UndoProblem> problems;
  int removed = 0;   // files the run had made
  int cut_back = 0;  // files it had appended to
  int put_back = 0;  // files it had replaced or deleted
  long long started = 0;  // when the run undone had begun (unix seconds)
  bool finished_earlier_undo = false;  // it completed an undo that had been stopped
};

/// Takes back the run of the newest journal in the host folder `out_dir`.
UndoResult undo_last_run(const std::string& out_dir);

/// Whether there is a run to take back in the host folder, and when it began (unix seconds).
bool last_run(const std::string& out_dir, long long& started);

/// True when the newest journal in the folder belongs to an undo that was stopped part way;
/// a new run must not start before that undo is finished.
bool undo_pending(const std::string& out_dir);

}  // namespace journal
