// TMainDialog: the main window. It is the log file selector, starts and runs the batch on its
// timer, and leads to the settings dialog, the editor, the browser and the about box.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/run_driver.h"
#include "platform/windows/dialog.h"
#include "shell/abort_dialog.h"
#include "support/paths.h"
#include "support/settings.h"

class BatchRecords;
class SplitEngine;

/// What validate_path wants a path to name.
enum class PathKind { kDirectory, kRegularFile };

class TMainDialog : public win::TDialog {
 public:
  static constexpr int kQueueSize = 100;  // names a run or a tool takes at most
  static constexpr unsigned kBatchTimer = 1;

  /// Reads the settings file (fatal when it is missing); the window does not exist yet. The
  /// window runs its batches on `engine` and keeps the engine's settings.
  TMainDialog(win::TWindowsObject* parent, win::ResourceId resource, SplitEngine& engine);
  ~TMainDialog() override;

  const char* GetClassName() override;
  /// The program's icon for the window class "snipex".
  void GetWindowClass(win::WNDCLASS& record) override;
  /// Sets the sort buttons from Sort and lists LogPath.
  void SetupWindow() override;

  // The log file selector.
  /// Lists the directory and files of `path_spec` (a pattern, possibly with a drive and a
  /// directory) and remembers them in LogPath.
  void refresh(const char* path_spec);
  void update_count();
  /// The selected names into `queue`, at most kQueueSize, in lstrcmp order.
  void collect_selection();
  /// The next name of `queue`, or none.
  const char* next_selected();
  /// 1 when the pattern edit holds another pattern than the one last listed (case aside).
  int pattern_changed();

  // The batch run.
  void start_batch();
  /// Sets the batch timer, asking to retry while none is left; Cancel ends the batch.
  void start_timer();
  void end_batch();

  // The end of the desktop session (a signal, the X server gone).
  /// Has the end of the session told to this window from now on.
  void watch_session();
  /// A batch that runs is stopped as 終了 直ちに stops it and its journal ended, the settings
  /// are written, and after a signal the program ends by it. Called when the session ends; in
  /// the middle of an engine call it waits for the engine's boxes to be answered (a signal) or
  /// can only take the scratch files away (the desktop gone).
  void session_ending(int signal_number);
  /// The window that watch_session made the one told, until it goes.
  static TMainDialog* session_watcher;

  // The settings and the programs started from here.
  /// 1 when `path` is a full path of an existing entry of `kind`; else 0 after a box.
  int validate_path(const char* path, PathKind kind, const char* caption);
  /// 1 when an 8.3 name fits after the folder `out_dir`, or after the folder of `script`,
  /// within the program's paths; else 0 after a box that names the limit.
  int out_dir_leaves_room(const char* out_dir);
  int script_dir_leaves_room(const char* script);
  /// Tells in a box each setting read from the settings file that the dialog would refuse.
  void check_settings_read();
  /// 1 when the output folder is there and it and the script's folder leave room for the
  /// run's names; else 0 after the box.
  int runs_with_settings();
  /// Starts `program` with the full path of the first selected log in name order, if any.
  void launch(const char* program, const char* caption);
  void report_launch(unsigned result, const char* caption);

  SettingsTransfer settings_transfer;
  AbortTransfer abort_transfer;
  char list_dir[kPathSize] = {};
  char pattern[kPathSize] = {};
  char queue[kQueueSize][kNameSize] = {};
  int16_t selected_count = 0;
  int16_t queue_next = 0;
  int16_t file_count = 0;
  int16_t queue_length = 0;  // names collected into `queue`
  int16_t logs_split = 0;    // logs of the current or last batch split to their end
  /// The journal and the account of the batch that runs, none between batches.
  std::unique_ptr<BatchRecords> batch_records;

 private:
  SplitEngine& engine_;
  Settings& settings_;
  bool engine_busy_ = false;  // inside start_log (with the batch's questions), step_line or finish_log
  bool log_open_ = false;     // a log of the batch is started and not finished
  int session_end_ = -1;      // the signal that ended the session, 0 for the desktop gone

  // Handlers of the response table.
  void run_selected(win::TMessage& message);
  void select_all(win::TMessage& message);
  void deselect_all(win::TMessage& message);
  void directory_notify(win::TMessage& message);
  void file_list_notify(win::TMessage& message);
  void pattern_notify(win::TMessage& message);
  void sort_by_date(win::TMessage& message);
  void sort_by_name(win::TMessage& message);
  void timer_tick(win::TMessage& message);
  void show_about(win::TMessage& message);
  void launch_browser(win::TMessage& message);
  void launch_editor(win::TMessage& message);
  void edit_script(win::TMessage& message);
  void edit_settings(win::TMessage& message);
  void undo_last_run(win::TMessage& message);

  win::HWND item(int id) const;
  /// `list_dir` as the engine and the settings are to join names to it.
  void copy_list_dir(char* dest) const;
  void refresh_from_edit();
  void list_fallback();
  bool leave_long_directory();
  void ask_abort();
  bool start_next_log(const char* name);
  void show_line_number();
  StepResult step();
  void finish(bool completed);
  void end_for_session();
  void tell_batch_result();
};
