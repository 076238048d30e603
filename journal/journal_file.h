// The journal of a run as it lies in the output folder: a hidden text file of records, one a
// line, each ending with its newline, which is written last: a run killed at any moment leaves
// whole lines, perhaps a cut one after them, and (copied into a mapping of the file, see
// platform/host/mapped_records.h) zero bytes of room it had taken, which the end of a run cuts.
//
//   snipex-journal 2 TOKEN STARTED DEV INO FOLDER
//                                      the first line: the run's token and start (unix seconds),
//                                      and the output folder it belongs to (format 1: no folder)
//   log PATH DEV INO SIZE MTIME PRINT  a log the run began to split, as it was then; PRINT a
//                                      checksum of its first and last 64 KiB
//   new PATH                           a file that did not exist before the run
//   old PATH DEV INO SIZE MTIME EOF    a file that did (EOF 1: it ended with a 0x1A mark)
//   other PATH                         something that is not a regular file was there
//   kept PATH LINK                     the old file's inode is held at LINK, a hard link
//   moved PATH TO                      the old file is to become TO (a log its NAME.bak)
//   unkept PATH                        ... could not be linked (no hard links there)
//   grow PATH FROM TO [DEST]           the run is about to write PATH from FROM to TO bytes (or
//                                      drop its final 0x1A); DEST: the name it is then to take
//                                      (FROM and TO the same: only renamed, an index to its backup)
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
#include <map>
#include <string_view>
#include <vector>

#include "platform/seam/host_files.h"

namespace journal {

using host::FileState;
using host::state_of;

constexpr char kJournalPrefix[] = ".snipex-journal.";
// The name of a journal's hard link begins so; stored journals name their links with it.
constexpr char kLinkPrefix[] = ".snipex-kept.";
constexpr char kMagic[] = "snipex-journal";
constexpr int kFormat = 2;
constexpr int kFirstFormat = 1;  // journals of earlier versions, which do not name their folder
/// Journal numbers have at most this many digits; a name with more is no journal.
constexpr int kMostNumberDigits = 9;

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
  std::string link;   // the hard link that holds the old inode, empty when none (record `kept`)
  std::string moved;  // the name the run gives the old file instead, empty when none
  bool has_after = false;
  FileState after;
  bool undone = false;
};

/// The sizes of a file's last write that the run announced.
struct Growth {
  long long from = 0;
  long long to = 0;
};

/// The output folder a journal was written in: its identity and its host path then.
struct FolderMark {
  bool known = false;  // false for a journal of the first format
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
};

/// A log as it was when the run began to split it.
struct LogIdentity {
  std::string path;
  FileState state;
  unsigned long long fingerprint = 0;
};

/// A checksum of the first and the last 64 KiB of the first `size` bytes of a host file: the
/// same for the same log, also when it has grown since; 0 when it cannot be read.
unsigned long long log_fingerprint(const std::string& host, long long size);

struct JournalFile {
  std::string path;
  std::string token;
  long long started = 0;
  FolderMark folder;
  std::vector<JournalEntry> files;  // in the order the run first changed them
  std::vector<LogIdentity> logs;
  bool ended = false;
  bool undoing = false;
  /// Where its last whole line ends: after it, a line cut short or the room that a run killed
  /// before its end had taken for more, zero bytes.
  long long records_end = 0;
  std::map<std::string, Growth> grown;       // by the path written: its last write
  std::map<std::string, Growth> grown_into;  // by the name a file written elsewhere was to take
  // Every size announced for a path over the run, a file written elsewhere that was to take the
  // name counted with its size: a name the run gives one file after another (an index merged
  // again and again, its backup) may be left holding any of them.
  std::map<std::string, std::vector<long long>> announced;
};

/// From one line of a journal, a record that tells what a file was before the run first
/// changed it (new, old or other: for other, `before` tells only that something was there);
/// false for a line that holds none. `field`, when given, is set to the path as the line has it.
bool read_before_record(std::string_view line, std::string& path, JournalEntry::Kind& kind, FileState& before,
                        std::string_view* field = nullptr);

/// Parses the text of a journal; false when it is not one (a cut last line is left out, as
/// never written). It says nothing of whether the journal is to be trusted: see
/// journal_trust.h, which reads journals from their folders.
bool parse_journal(const std::string& text, JournalFile& journal);

/// The first line of a journal of this format for the folder.
std::string journal_head(const std::string& token, long long started, const FolderMark& folder);

/// The folder part of an absolute host path ("/" for a file at the root).
std::string folder_of(const std::string& host_path);

/// The journals in a host folder, oldest first.
std::vector<std::string> journals_in(const std::string& folder);
/// The number of the journal at `path` (from its name: the prefix and 1 to kMostNumberDigits
/// digits), 0 when it has none.
long long journal_number(const std::string& path);

}  // namespace journal
