// What keeps a split off the files of other runs and off the changes of other programs: the
// locks on the output folder and on the log, held from the start of a log to its end, and
// the log as it was when reading ended, which its rest replaces only while it is still so.
//
// Every lock that keeps runs and undos apart is taken here, in one order: a run takes the
// output folder before the log, an undo takes the folder only between runs. What they are
// taken over lives below: the lock itself (platform/host/file_lock.h) and the held log
// (platform/host/held_log.h, whose lock's descriptor is also what the log's replacement checks
// and reads from). The journal keeps one lock of its own (journal/journal_lock.h): a run holds
// its journal locked on the journal's own descriptor, which is how an undo tells that the run
// is still under way; that lock is part of the journal as it is stored, not a lock taken here.
#pragma once

#include <string>

#include "platform/host/file_lock.h"
#include "platform/host/held_log.h"

constexpr const char kLogBusy[] = "%sは、他のSnipexが分割中です。";
constexpr const char kOutDirBusy[] = "出力ディレクトリ%sは、\n他のSnipexが使用中です。";
constexpr const char kBackupIsLog[] = "  %sのバックアップ・ファイル名が\nログ自身と同じです。実行できません。";
constexpr const char kBackupExists[] = "  %sのバックアップ・ファイルが\n既に存在します。構わず実行しますか？";
constexpr const char kOwnerNotCarried[] = "%sの所有者とグループを\n新しいログに引き継げません。";
/// The log changed after its last line was read: it stays, and its rest is put beside it.
constexpr const char kLogChanged[] = "ファイル(%s)は分割中に変更されました. ログはそのままにし、残りは%sに置きました.";
/// The log changed while its rest took its place: the old one is saved under another name.
constexpr const char kOldLogSaved[] = "ファイル(%s)は置き換えの途中で変更されました. 元のログは%sに残しました.";
/// Text after a 0x1A in the middle of a log that disposition 2 would delete: reading never reaches it.
constexpr const char kTextAfterEndMark[] = "ファイル(%s)は0x1Aの後にも続いています. ログはそのままにしました.";

struct RunGuard {
  /// Whether a log or output folder that another run holds is waited for; otherwise the log
  /// is not split. The desktop program, whose window must not hang, never waits.
  bool wait_for_others = false;
  dos::FileLock out_dir;
  dos::HeldLog log;
};

class SplitEngine;

/// Locks the output folder `out_dir` (a DOS path) as a run does, waiting for another holder
/// when `wait`. False when another run holds it and waiting was not wanted (a box said so) or
/// a signal came while waiting. An undo takes it too, so that it never mixes with a run.
bool lock_output_folder(dos::FileLock& lock, const char* out_dir, bool wait);

/// Whether a run into an output folder is under way, as the one who asks can tell.
enum class RunInFolder { kNone, kRunning, kInterrupted };
/// Tells it for the output folder at `host_folder`; with `wait`, once the run has ended or a
/// signal came (kInterrupted).
using RunInFolderCheck = RunInFolder (*)(const std::string& host_folder, bool wait);

/// Locks the output folder `out_dir` (a DOS path) at a moment between runs into it, as
/// `running` tells them, waiting for them when `wait`. The folder is never held while a run is
/// waited for: that run will need it. False when a run is in the way and waiting was not
/// wanted (a box said so) or a signal came while waiting; nothing is held then.
bool lock_output_folder_between_runs(dos::FileLock& lock, const char* out_dir, bool wait, RunInFolderCheck running);

/// Locks the output folder, opens the log `name` in the engine's LOG and locks it: shared when
/// the split leaves the log as it is (`changes_log` false). A log that another run replaced
/// while this one waited is opened again. False when the log is not to be split: another run
/// holds it or the folder (a box said so), or a signal came while waiting; nothing is held then.
bool open_guarded_log(SplitEngine& engine, const char* name, bool changes_log);
/// Releases both locks.
void release_guard(SplitEngine& engine);
/// True when the backup path (NAME.bak, found ignoring case) names the open log itself.
bool backup_is_the_log(SplitEngine& engine, const char* backup_path);
