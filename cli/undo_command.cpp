// Telling the outcome of an undo on standard error.
#include "cli/undo_command.h"

#include <cstring>
#include <ctime>
#include <iostream>

#include "journal/undo.h"

namespace {

constexpr char kProgram[] = "snipex-split";
enum Status { kUndone = 0, kStopped = 1, kNotUndone = 3 };

// Gives local time, not UTC. A date with a four-digit year takes 19 characters and the terminating
// zero, well within the 32 bytes.
std::string when(long long unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm;
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

std::string count(int n, const char* what) { return std::to_string(n) + " " + what; }

// Each text carries on the sentence that tell_problems starts with the path, so it begins with a
// verb and has no full stop. Only kFailed leaves the switch, to be told by the system's text for
// `problem.error`.
std::string reason_text(const journal::UndoProblem& problem) {
  switch (problem.reason) {
    case journal::UndoProblem::kOtherFolder:
      return "is the journal of another output folder, " + problem.detail + " (a copy): undo the run there";
    case journal::UndoProblem::kOutside:
      return "names " + problem.detail + ", which no run into this folder changes: the journal is left alone";
    case journal::UndoProblem::kBusy:
      return "is being split by another run";
    case journal::UndoProblem::kChanged:
      return "has changed since the run";
    case journal::UndoProblem::kOldVersionLost:
      return "was replaced by the run, which could not keep its old version";
    case journal::UndoProblem::kNotRegular:
      return "is not a regular file";
    case journal::UndoProblem::kBadJournal:
      return "is not a journal this program can read";
    case journal::UndoProblem::kFailed:
      break;
  }
  return std::strerror(problem.error);
}

void tell_problems(const journal::UndoResult& result) {
  for (const journal::UndoProblem& problem : result.problems)
    std::cerr << "  " << problem.path << ": " << reason_text(problem) << "\n";
}

}  // namespace

// Turns the outcome of the undo into messages and an exit status. Refusals and failures are told
// even when `quiet` is set; it silences only the summary of an undo that succeeded.
int undo_command(const std::string& out_dir, bool quiet) {
  journal::UndoResult result = journal::undo_last_run(out_dir);
  switch (result.outcome) {
    case journal::UndoResult::kNothingToUndo:
      std::cerr << kProgram << ": " << out_dir << ": no run to undo\n";
      return kNotUndone;
    case journal::UndoResult::kRefused:
      std::cerr << kProgram << ": the run of " << when(result.started)
                << " cannot be undone, so nothing was changed:\n";
      tell_problems(result);
      return kNotUndone;
    case journal::UndoResult::kFailed:
      // An unreadable journal arrives as a failure too, but when it is the only problem the status
      // is 3, as for a refusal. With a second problem beside it, or any other reason, the undo
      // counts as stopped part way and gives 1, which asks for another --undo.
      if (result.problems.size() == 1 && result.problems[0].reason == journal::UndoProblem::kBadJournal) {
        std::cerr << kProgram << ": nothing was changed:\n";
        tell_problems(result);
        return kNotUndone;
      }
      std::cerr << kProgram << ": the undo stopped part way; run " << kProgram << " --undo again to finish it:\n";
      tell_problems(result);
      return kStopped;
    case journal::UndoResult::kUndone:
      break;
  }
  // An undo that completes one begun earlier is worded differently but gives the same status 0.
  if (!quiet)
    std::cerr << kProgram << ": " << (result.finished_earlier_undo ? "finished taking back" : "took back")
              << " the run of " << when(result.started) << ": " << count(result.removed, "files deleted") << ", "
              << count(result.cut_back, "cut back to their old size") << ", " << count(result.put_back, "put back")
              << "\n";
  return kUndone;
}
