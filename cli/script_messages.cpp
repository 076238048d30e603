// The texts of the loader's problems on the command line.
#include "cli/script_messages.h"

#include <unistd.h>

#include <climits>
#include <iostream>

#include "cli/options.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/cp932/terminal_text.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// This is text only: a change to the command words has to be made here too.
constexpr const char kCommandWords[] = "STORE, OPEN, SAY, NSAY, CLOSE, SKIP, LOADSCR, UPDATE, SPACE, LOCATE";

std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }

// What a run does with a line it cannot read: the fatal error's box, which a run then shows.
std::string run_ends(bool in_run) {
  return in_run ? "the run ends here" : "a run ends here with " + utf8(kFatalCaption) + ": " + kReadFailed;
}

std::string current_folder() {
  char here[PATH_MAX];
  // The closing slash makes the prefix match whole folder names: "/a/b/" does not match "/a/bc/x".
  // When getcwd fails the result is empty and shown() leaves host paths whole.
  return getcwd(here, sizeof here) ? std::string(here) + "/" : std::string();
}

std::string command_word_meaning(const ScriptProblem& p) {
  // Tested first, as dropping the last byte of a lone blank would leave an empty word in the
  // message.
  if (p.subject == " ") return "no command word right after the //; the word follows the two slashes directly";
  // The subject's last byte is not part of the word shown: "OPN " gives "OPN is not a command
  // word".
  return p.subject.substr(0, p.subject.size() - 1) + " is not a command word; they are " + kCommandWords;
}

std::string limit_meaning(const ScriptProblem& p) {
  if (p.subject == "blocks") return "a script holds at most 399 blocks";
  if (p.subject == "lines") return "a block holds at most 20 lines; an empty line or a ; line ends a block";
  if (p.subject == "patterns") return "the pattern texts of a script take at most 9999 bytes together";
  // Any subject but the three above is taken to be the command texts.
  return "the command texts of a script take at most 9999 bytes together";
}

std::string with_meaning(const ScriptProblem& p, const std::string& meaning) {
  // The problem's text is converted from code page 932; `meaning` must be UTF-8 already.
  return utf8(p.text) + " (" + meaning + ")";
}

std::string both_ways_warning() {
  return "warning: the script reads as UTF-8 and as code page 932 (Shift-JIS) alike, and is read as code "
         "page 932; if it is UTF-8, give --script-encoding=utf-8";
}

std::string blanks_warning() {
  return "warning: \"//\" after blanks but no tab: the line is all pattern and has no command (a command "
         "needs a tab right before its //)";
}

}  // namespace

// Keyed as the loader names a script: lower-cased as load() lower-cases its path.
void ScriptNames::add(const std::string& dos_path, const std::string& shown) {
  char key[kPathSize];
  copy_text(key, sizeof key, dos_path.c_str());
  // A path added twice keeps the later shown name.
  names_[lower_case(key)] = shown;
}

std::string ScriptNames::shown(const std::string& dos_path) const {
  // Looked up as given, so the caller must pass the path lower-cased; in another case it is not
  // found and the host path is shown instead.
  auto it = names_.find(dos_path);
  if (it != names_.end()) return it->second;
  std::string host = dos::to_host(dos_path.c_str());
  std::string here = current_folder();
  // In the folder "/w/" the path "/w/sub/a.scr" is shown as "sub/a.scr"; a path elsewhere stays
  // whole.
  if (!here.empty() && host.compare(0, here.size(), here) == 0) return host.substr(here.size());
  return host;
}

std::string place(const std::string& shown, int line) {
  // A line of 0 or less means the whole file: "a.scr: " instead of "a.scr:12: ".
  return line > 0 ? shown + ":" + std::to_string(line) + ": " : shown + ": ";
}

// `in_run` changes only the three messages that end with run_ends(). A kind without a case of its
// own gets the problem's own text, from the return after the switch.
std::string describe(const ScriptProblem& p, bool in_run) {
  switch (p.kind) {
    case ScriptProblemKind::kCommandWord:
      return with_meaning(p, command_word_meaning(p));
    case ScriptProblemKind::kLimit:
      return with_meaning(p, limit_meaning(p));
    case ScriptProblemKind::kNotUtf8:
      return "the script is read as UTF-8, but this line is not UTF-8; the script does not load";
    case ScriptProblemKind::kNoCp932Form:
      return "\"" + p.subject + "\" has no code page 932 (Shift-JIS) form; the script does not load";
    case ScriptProblemKind::kLineTooLong:
      return "the line has " + p.subject + " bytes, more than the 254 a script line may hold; " + run_ends(in_run);
    case ScriptProblemKind::kNoFinalNewline:
      return "the last line does not end with a newline: add one; " + run_ends(in_run);
    case ScriptProblemKind::kReadError:
      return "the script cannot be read; " + run_ends(in_run);
    case ScriptProblemKind::kCannotOpen:
      return with_meaning(p, "the script cannot be opened");
    case ScriptProblemKind::kReadsBothWays:
      return both_ways_warning();
    case ScriptProblemKind::kBlanksBeforeCommand:
      return blanks_warning();
  }
  return utf8(p.text);
}

void ConsoleScriptReport::problem(const ScriptProblem& p) {
  std::string shown = names_.shown(p.path);
  std::string where = place(shown, p.line);
  bool warning = p.kind == ScriptProblemKind::kReadsBothWays || p.kind == ScriptProblemKind::kBlanksBeforeCommand;
  // A warning is shown once for each place, as insert() reports false for a place already in the
  // set; problems of the other kinds are shown each time.
  if (warning && !warned_.insert(where).second) return;
  // The boxes of the desktop program keep their caption and text; the rest says more here.
  bool box = p.kind == ScriptProblemKind::kCommandWord || p.kind == ScriptProblemKind::kLimit;
  std::string what = box ? utf8(p.caption) + ": " + utf8(p.text) : describe(p, true);
  // The file name and the quoted script text may hold control characters, which would otherwise
  // reach the terminal as they are.
  std::cerr << kProgramName << ": " << platform::escape_controls(where + what) << std::endl;
}
