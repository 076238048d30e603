// The timed batch run of the main window: the run button, the start of a batch, its ticks,
// the abort dialog and the end of the batch.
#include <time.h>

#include "engine/run_driver.h"
#include "engine/split_engine.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/progress.h"
#include "platform/windows/application.h"
#include "platform/windows/list_box.h"
#include "platform/windows/user.h"
#include "shell/batch_flags.h"
#include "shell/batch_records.h"
#include "shell/main_dialog.h"
#include "shell/progress_dialog.h"
#include "shell/resources.h"
#include "support/format.h"
#include "support/text.h"

namespace {

constexpr char kTooManyFiles[] = "選択可能ファイル数:%d";
constexpr char kErrorCaption[] = "エラー";
constexpr char kNoTimer[] = "時計かタイマーが多すぎる";
constexpr char kProgramCaption[] = "Snipex";
constexpr char kLineProgress[] = " %5lld  %s";
constexpr char kBatchDone[] = "ログ %d 件を分割しました。出力先: %s";
constexpr char kBatchStopped[] = "中断しました。分割したログ %d 件、出力先: %s";
constexpr char kBatchAccount[] = "ファイル: 新規 %d、追記 %d　索引の更新 %d　残り %lld 行";

// A Unit of 0 or less would make ticks that do nothing, so that the batch never advanced and
// its abort button was never read: every tick makes at least one step.
int steps_per_tick(const Settings& settings) {
  int16_t unit = settings.Unit;
  return unit > 0 ? unit : 1;
}

// A tick also ends once it has run this long, whatever Unit says: a click on 中 断 (or on any
// window of the program) waits for the tick under way, so a tick of bounded time keeps the
// windows answering within about this and Interval however many lines Unit asks for. The clock
// is read every few steps, not at each.
constexpr long long kTickBudgetMs = 50;
constexpr int kStepsBetweenClockReads = 64;

long long clock_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool tick_is_over(int steps, long long started_ms) {
  return steps > 0 && steps % kStepsBetweenClockReads == 0 && clock_ms() - started_ms >= kTickBudgetMs;
}

// A negative Interval would wrap into a pause of weeks; it is taken as no pause.
unsigned tick_interval(const Settings& settings) {
  int16_t interval = settings.Interval;
  return interval > 0 ? static_cast<unsigned>(interval) : 0;
}

}  // namespace

// Marks a call into the engine, during which a box of the engine may run a loop that a session's
// end comes in.
class EngineCall {
 public:
  explicit EngineCall(bool& busy) : busy_(busy) { busy_ = true; }
  ~EngineCall() { busy_ = false; }
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;

 private:
  bool& busy_;
};

int16_t abort_requested = 0;
AbortMode abort_mode = AbortMode::kRunNormally;

void TMainDialog::run_selected(win::TMessage&) {
  if (pattern_changed()) {
    refresh_from_edit();
    return;
  }
  if (selected_count > kQueueSize) {
    platform::MessageBox(platform::main_window, format_text(kTooManyFiles, kQueueSize).c_str(), kErrorCaption,
                         platform::MB_OK);
    return;
  }
  if (selected_count <= 0) return;
  if (!runs_with_settings()) return;
  char dir[kPathSize];
  copy_list_dir(dir);
  engine_.log.set_dir(dir);  // the list's directory always fits
  start_batch();
}

// A log is started through the batch's records: the journal must hold its rest file before
// start_log makes it.
bool TMainDialog::start_next_log(const char* name) {
  EngineCall call(engine_busy_);
  log_open_ = name && batch_records->start(name);
  return log_open_;
}

StepResult TMainDialog::step() {
  EngineCall call(engine_busy_);
  return engine_.step_line(abort_mode);
}

void TMainDialog::finish(bool completed) {
  EngineCall call(engine_busy_);
  log_open_ = false;
  engine_.finish_log(completed);
}

void TMainDialog::start_batch() {
  collect_selection();
  batch_records = std::make_unique<BatchRecords>(engine_);
  if (!start_next_log(next_selected())) {
    if (session_end_ >= 0) return end_for_session();
    batch_records->end();  // nothing was split: the journal goes, the last account stays shown
    batch_records.reset();
    return;
  }
  win::EnableWindow(HWindow, false);
  abort_mode = AbortMode::kRunNormally;
  abort_requested = 0;
  logs_split = 0;
  win::SetDlgItemText(HWindow, kStatusText, "");
  win::SetDlgItemText(HWindow, kAccountText, "");
  auto* progress = new TProgressDialog(this);
  if (GetApplication()->MakeWindow(progress)) platform::progress_dialog = progress;
  start_timer();
}

void TMainDialog::start_timer() {
  while (!win::SetTimer(HWindow, kBatchTimer, tick_interval(settings_))) {
    int answer = platform::MessageBox(platform::main_window, kNoTimer, kProgramCaption,
                                      platform::MB_RETRYCANCEL | platform::MB_ICONEXCLAMATION);
    if (answer == platform::IDRETRY) continue;
    // Without a timer the batch would stand still behind a disabled window: the open log is
    // abandoned as an abort at once abandons it, and the batch ends.
    abort_mode = AbortMode::kStopAtOnce;
    end_batch();
    return;
  }
}

void TMainDialog::timer_tick(win::TMessage&) {
  win::KillTimer(HWindow, kBatchTimer);
  bool go = true;
  long long started = clock_ms();
  for (int steps = 0; steps < steps_per_tick(settings_) && go && !tick_is_over(steps, started); ++steps) {
    if (session_end_ >= 0) return end_for_session();
    if (abort_requested == 1) ask_abort();
    go = !stops_stepping(step(), abort_mode);
  }
  if (session_end_ >= 0) return end_for_session();
  if (go) {
    show_line_number();
    start_timer();
    return;
  }
  if (abort_mode == AbortMode::kRunNormally) {
    finish(true);
    ++logs_split;
    if (start_next_log(next_selected())) {
      show_line_number();
      start_timer();
      return;
    }
  }
  end_batch();
}

void TMainDialog::ask_abort() {
  int result = GetApplication()->ExecDialog(new TAbortDialog(this, &abort_transfer));
  if (result == platform::IDOK)
    abort_mode = abort_transfer.immediately != 0 ? AbortMode::kStopAtOnce : AbortMode::kStopAfterLog;
  else
    abort_mode = AbortMode::kRunNormally;
  abort_requested = 0;
}

// The engine writes the line number only when an output file opens; between those the
// progress dialog still tells how far the log has been read.
void TMainDialog::show_line_number() {
  auto* progress = dynamic_cast<TProgressDialog*>(platform::progress_dialog);
  if (!progress) return;
  const LOG& log = engine_.log;
  progress->set_text(platform::kProgressInput,
                     format_text(kLineProgress, static_cast<long long>(log.line_count), log.name).c_str());
  progress->show_texts();
}

// The new files (the .bak of the logs) are listed, and the window tells where the outputs went
// and, below, what the batch did to them (its journal ended first: the batch is over).
void TMainDialog::tell_batch_result() {
  account::RunTotals t = batch_records ? batch_records->end() : account::RunTotals();
  batch_records.reset();
  refresh(settings_.LogPath);
  std::string out_dir = platform::utf8_to_cp932(dos::to_host(settings_.OutDir));
  const char* text = abort_mode == AbortMode::kRunNormally ? kBatchDone : kBatchStopped;
  win::SetDlgItemText(HWindow, kStatusText, format_text(text, logs_split, out_dir.c_str()).c_str());
  win::SetDlgItemText(HWindow, kAccountText,
                      format_text(kBatchAccount, t.created, t.appended, t.index_updates, t.rest_lines).c_str());
}

void TMainDialog::end_batch() {
  // A session that ended while the batch asked something (the boxes gave their declining
  // answers) ends the program here.
  if (session_end_ >= 0) return end_for_session();
  if (abort_mode != AbortMode::kRunNormally) finish(false);
  win::ListBox_SetSel(item(kFileList), false, -1);
  update_count();
  tell_batch_result();
  win::EnableWindow(HWindow, true);
  if (auto* progress = dynamic_cast<TProgressDialog*>(platform::progress_dialog)) progress->CloseWindow();
  platform::progress_dialog = nullptr;
}
