// The journal of a run as it lies in the output folder: a hidden text file of records, one a
// line, each written whole by one write so that a run killed at any moment leaves whole lines.
//
//   snipex-journal 1 TOKEN STARTED     the first line: the run's token and start (unix seconds)
//   log PATH DEV INO SIZE MTIME PRINT  a log the run began to split, as it was then; PRINT a
//                                      checksum of its first and last 64 KiB
//   new PATH                           a file that did not exist before the run
//   old PATH DEV INO SIZE MTIME EOF    a file that did (EOF 1: it ended with a 0x1A mark)
//   other PATH                         something that is not a regular file was there
//   kept PATH LINK                     the old file's inode is kept at LINK, a hard link
//   moved PATH TO                      the old file is to become TO (a log its NAME.bak)
//   unkept PATH                        ... could not be kept (no hard links there)
//   after PATH - | DEV INO SIZE MTIME  the file as the run left it
//   end                                the run is over; every file has its after line
//   undoing                            an undo found everything as the run left it and began
//   undone PATH                        the undo has put the file back (or, from the run: a rest
//                                      name that another program took first, not the run's)
//
// Paths are host paths with every byte below 0x21, 0x7F and % written as %XX. MTIME is in
// nanoseconds. A record names a file by its first new, old or other line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "journal/file_state.h"

namespace journal {

constexpr char kJournalPrefix[] = ".snipex-journal.";
constexpr char kKeptPrefix[] = ".snipex-kept.";
constexpr char kMagic[] = "snipex-journal";
constexpr int kFormat = 1;

std::string escape(const std::string& field);
std::string unescape(const std::string& field);
/// The fields of a state ("-" for none, else device, inode, size and time).
std::string state_fields(const FileState& state);

/// A file the run changed, with all that the journal says of it.
struct JournalEntry {
  std::string path;
  enum Kind { kNew, kOld, kOther } kind = kNew;
  FileState before;
  bool end_mark = false;
  std::string kept;   // the hard link that keeps the old inode, empty when none
  std::string moved;  // the name the run gives the old file instead, empty when none
  bool has_after = false;
  FileState after;
  bool undone = false;
};

/// A log as it was when the run began to split it.
struct LogIdentity {
  std::string path;
  FileState state;
  unsigned long long print = 0;
};

/// A checksum of the first and the last 64 KiB of the first `size` bytes of a host file: the
/// same for the same log, also when it has grown since; 0 when it cannot be read.
unsigned long long log_print(const std::string& host, long long size);

struct JournalFile {
  std::string path;
  std::string token;
  long long started = 0;
  std::vector<JournalEntry> files;  // in the order the run first changed them
  std::vector<LogIdentity> logs;
  bool ended = false;
  bool undoing = false;
};

/// From one line of a journal, a record that tells what a file was before the run first
/// changed it (new, old or other: for other, `before` tells only that something was there);
/// false for a line that holds none. `field`, when given, is set to the path as the line has it.
bool read_before_record(std::string_view line, std::string& path, JournalEntry::Kind& kind, FileState& before,
                        std::string_view* field = nullptr);

/// Reads a journal; false when it is not one (a cut last line is left out, as never written).
bool read_journal(const std::string& path, JournalFile& journal);

/// The journals in a host folder, oldest first.
std::vector<std::string> journals_in(const std::string& folder);
/// The number of the journal at `path` (from its name), 0 when it has none.
long long journal_number(const std::string& path);

/// True for a journal whose first line was never written whole: its run was killed before it
/// changed anything, and the journal is only to be removed.
bool never_begun(const std::string& path);

/// Removes a journal and the hard links it kept; what is already gone is passed over.
void remove_journal(const JournalFile& journal);

}  // namespace journal
