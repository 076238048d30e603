// Which names a host folder holds, ignoring case, kept current by the kernel's notices of
// changes, so that a name missing from a large folder is known to be missing without reading
// the folder every time.
//
// What it buys: every output file a split makes is first looked for ignoring case; without the
// index each look reads the whole output folder, so a split would slow down with every file
// its folder gains.
#pragma once

#include <string>

namespace dos {

enum class Presence {
  kAbsent,    // no entry of the folder equals the name ignoring case
  kPossible,  // an entry may: read the folder to find which
  kUnknown,   // the folder has no index (a file system without dependable notices, no memory)
};

/// Whether an entry of the host folder `dir` may equal `wanted` (code page 932) ignoring the
/// case of ASCII letters. The first question about a folder reads it once; later ones cost a
/// stat and a read of the pending notices.
Presence find_ignoring_case(const std::string& dir, const std::string& wanted);

/// Forgets every index and stops watching their folders.
void forget_folder_indexes();

/// What a notice shows of a name: made, moved in (over any file that had it), or gone
/// (deleted or moved out).
enum class NameChange { kMade, kMovedIn, kGone };
/// Told of each name that a notice shows changed in a folder that has an index, and once with
/// an empty name when a folder's index is dropped: from then on nothing is known of that
/// folder's names. It must not call back into the indexes.
using NameNotice = void (*)(const std::string& dir, const char* host_name, NameChange change);
void set_name_notice(NameNotice notice);
/// True when the host folder has an index, which is built now if it had none, and every
/// folder on the way to it is watched too (links followed): from then on the index is dropped,
/// and its notice told, as soon as a change there may make the path lead to another folder (a
/// folder on the way renamed or deleted, a name on the way made, removed or moved, or one equal
/// to it ignoring case).
bool watch_folder(const std::string& dir);
/// Applies the notices that have come since the last question.
void apply_pending_notices();

/// While one lives, the notices are read at the first question and then again only once this
/// program has made, renamed or deleted a name itself (see names_changed_here): a block's
/// commands ask about their names within a moment, and each question would otherwise read the
/// notices anew, nearly always finding none. Outside one, every question reads them.
class NoticeBatch {
 public:
  NoticeBatch();
  ~NoticeBatch();
  NoticeBatch(const NoticeBatch&) = delete;
  NoticeBatch& operator=(const NoticeBatch&) = delete;
};
/// While one lives, this program's own changes send no signal each (see folder_index.cpp): an
/// index rewrite makes a file, deletes one and renames two in a row. What they and any other
/// program changed meanwhile is read at the next question, as ever. Where the notices come
/// through the io_uring no change sends a signal, and it does nothing.
class OwnChanges {
 public:
  OwnChanges();
  ~OwnChanges();
  OwnChanges(const OwnChanges&) = delete;
  OwnChanges& operator=(const OwnChanges&) = delete;

 private:
  bool quiet_ = false;
};
/// Told by the system calls that make, rename or delete a name: its notice is to be read
/// before the next answer.
void names_changed_here();

/// This program's own creations are recorded as it makes them, and their notices dropped
/// unapplied (see folder_index.cpp): taken just before a call that may create a file...
unsigned long long notice_mark();
/// ...and, once it has made the file `host_path`, told with that mark: true when the folder's
/// index has recorded the name, whose notice then reaches no one (nor set_name_notice's
/// listener); false when it is read and told as any other.
bool made_here(const std::string& host_path, unsigned long long mark);

}  // namespace dos
