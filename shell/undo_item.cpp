// その他 → 直前の実行の取り消し: the last batch (or command-line run) into the output folder
// taken back from its journal, after the user has said yes to it.
#include <ctime>
#include <string>

#include "journal/undo.h"
#include "journal/journal_lock.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "platform/windows/user.h"
#include "shell/main_dialog.h"
#include "shell/resources.h"
#include "support/format.h"

namespace {

constexpr char kUndoCaption[] = "実行の取り消し";
constexpr char kNothingToUndo[] = "出力先 %s には、取り消せる実行がありません。";
constexpr char kUndoQuestion[] =
    "%sの実行で出力先 %s に書いたファイルと、分けたログを、実行前の状態に戻します。\nよろしいですか？";
constexpr char kUndone[] = "取り消しました。\n削除 %d、元の大きさに戻したもの %d、元に戻したもの %d";
constexpr char kRefused[] = "%sは実行のあとで変更されているため、取り消せません。\nどのファイルも変更していません。";
constexpr char kNoOldVersion[] = "%sの元の内容は残されていないため、取り消せません。\nどのファイルも変更していません。";
constexpr char kStopped[] = "取り消しが途中で止まりました(%s)。\nもう一度取り消しを実行してください。";
constexpr char kDateFormat[] = "%Y/%m/%d %H:%M";

std::string local_time(long long unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm;
  localtime_r(&t, &tm);
  char text[32];
  strftime(text, sizeof text, kDateFormat, &tm);
  return text;
}

int show(const std::string& text, unsigned style) {
  return platform::MessageBox(platform::main_window, text.c_str(), kUndoCaption, style);
}

// The first file in the way is named; the command line lists them all.
std::string outcome_text(const journal::UndoResult& r) {
  std::string first = r.problems.empty() ? "" : platform::utf8_to_cp932(r.problems[0].path);
  switch (r.outcome) {
    case journal::UndoResult::kUndone:
      return format_text(kUndone, r.removed, r.cut_back, r.put_back);
    case journal::UndoResult::kRefused:
      return format_text(r.problems[0].reason == journal::UndoProblem::kChanged ? kRefused : kNoOldVersion, first.c_str());
    default:
      return format_text(kStopped, first.c_str());
  }
}

}  // namespace

void TMainDialog::undo_last_run(win::TMessage&) {
  Settings& settings = settings_;
  std::string out_dir = dos::to_host(settings.OutDir);
  long long started = 0;
  if (!journal::last_run(out_dir, started)) {
    show(format_text(kNothingToUndo, settings.OutDir), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  std::string question = format_text(kUndoQuestion, local_time(started).c_str(), settings.OutDir);
  if (show(question, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) return;
  // The window must not hang: a folder that a run is splitting into is left for later.
  dos::FileLock folder;
  if (!journal::lock_for_undo(settings.OutDir, folder, false)) return;
  journal::UndoResult result = journal::undo_last_run(out_dir);
  bool undone = result.outcome == journal::UndoResult::kUndone;
  show(outcome_text(result), platform::MB_OK | (undone ? platform::MB_ICONINFORMATION : platform::MB_ICONEXCLAMATION));
  win::SetDlgItemText(HWindow, kStatusText, "");
  win::SetDlgItemText(HWindow, kAccountText, "");
  refresh(settings.LogPath);  // the logs put back show again as they were
}
