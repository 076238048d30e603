// The reasons, the engine's told from the boxes it showed, which name the log or the folder.
#include "cli/refusal_reason.h"

#include "engine/run_guard.h"
#include "support/format.h"

namespace {

// Ties the text of a box the engine showed to the reason given for it. names_folder picks which of
// the two names is put into the text before the comparison.
struct EngineRefusal {
  const char* box;     // the box's text, with the log's name (or the folder) for %s
  bool names_folder;
  const char* reason;
};

// Searched from the top, the first match winning. Only the kOutDirBusy row is filled with the
// output folder; the others take the log's name.
const EngineRefusal kEngineRefusals[] = {
    {kBackupExists, false, "its backup NAME.bak is there and the question whether to run over it was answered No; give -y "
                           "to run over it"},
    {kBackupIsLog, false, "its backup would be the log itself (a log named *.BAK); split it with --disp=0 or 2, or give "
                          "it another name"},
    {kLogBusy, false, "another run is splitting it; run again once that one is done, or leave out --no-wait to wait"},
    {kOutDirBusy, true, "another run holds the output folder; run again once that one is done, or leave out --no-wait "
                        "to wait"},
    {kOwnerNotCarried, false, "it is another user's, whose owner and group the new log could not be given; split it as "
                              "its owner, or with --disp=0"},
};

// The box is known only by its text, so each row's text is formatted again and compared whole. The
// name and the folder must therefore be spelled as they were in the box, or no row matches.
std::string engine_reason(const std::string& box, const std::string& name, const std::string& out_dir) {
  for (const EngineRefusal& r : kEngineRefusals)
    if (box == format_text(r.box, (r.names_folder ? out_dir : name).c_str())) return r.reason;
  // Reached for a box that has no row in the table, an empty one included.
  return "the run stopped before it (a box above says why)";
}

}  // namespace

// Picks the reason by the step that refused the log. The box, the name and the folder matter only
// for kEngine, the disposition only for kNotRegular.
std::string refusal_reason(RefusedAt step, const std::string& box, const std::string& name, const std::string& out_dir,
                           int disposition) {
  switch (step) {
    case RefusedAt::kNotRegular:
      // The run's own value is put in: a disposition of 1 gives "with --disp=1 the log must be a
      // regular file of its own".
      return "with --disp=" + std::to_string(disposition) +
             " the log must be a regular file of its own; split it with --disp=0, or name the file it leads to";
    case RefusedAt::kScript:
      return "the script did not load (its problems are told above); mend it and look at it with --check";
    case RefusedAt::kSplitAgain:
      return "a journal shows it split into this output folder already and the question whether to split it again "
             "was answered No; give -y to split it again (its outputs would then hold it twice)";
    case RefusedAt::kEngine:
      return engine_reason(box, name, out_dir);
    // Leaves the switch for the return below it, which also gives a value without a case a text.
    case RefusedAt::kNotReached:
      break;
  }
  return "not started, as a log before it was not split";
}
