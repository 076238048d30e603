// What the script loader tells about a script: each problem with the file and line it is in.
#pragma once

#include <string>

enum class ScriptProblemKind {
  kCommandWord,     // a command word that is not one of the ten: the load fails
  kLimit,           // a limit of the block table: the load stops and fails
  kNotUtf8,         // a line of a UTF-8 script that is not UTF-8: the load fails
  kNoCp932Form,     // a character of a UTF-8 script that code page 932 lacks: the load fails
  kLineTooLong,     // a line of more than 254 bytes: a run ends there
  kNoFinalNewline,  // a last line without its newline: a run ends there
  kReadError,       // the file could not be read: a run ends there
  kCannotOpen,      // the file could not be opened (only a check goes on after it)
  kReadsBothWays,   // a warning: the file reads as UTF-8 and as code page 932 alike, and is
                    // taken as code page 932
  kBlanksBeforeCommand,  // a warning: "//" after blanks but no tab, so the line has no command
};

struct ScriptProblem {
  ScriptProblemKind kind;
  std::string path;     // the script's DOS path as loaded (lower-cased)
  int line = 0;         // counting from 1; 0 for the file as a whole
  std::string text;     // the program's own message for it (code page 932), where it has one
  std::string caption;  // the caption of the box that shows `text`
  std::string subject;  // what the problem is about: the command word, the character (UTF-8),
                        // the line's length in bytes
};

/// Receives the loader's problems; the desktop program leaves none installed and shows the
/// boxes it has always shown, the command line prints each with its place in the file.
class ScriptReport {
 public:
  virtual ~ScriptReport() = default;
  virtual void problem(const ScriptProblem& problem) = 0;
  /// Each command text as it is stored (the word, one blank, the argument), with its place.
  virtual void command(const std::string& /*path*/, int /*line*/, const char* /*command*/) {}
};
