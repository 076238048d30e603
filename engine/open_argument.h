// The OPEN argument read once into the pieces that its expansion fills in.
#pragma once

#include <string>
#include <vector>

#include "script/var.h"

/// An OPEN argument (after its "+n," line count), prepared: its text between `$` references
/// already expanded, each capture number read, each `$NAME` tied to its variable's slot. What
/// `expand` writes is byte for byte what expand_open_argument (output_name.h) writes for the
/// same argument and the same variables.
class OpenForm {
 public:
  explicit OpenForm(const char* argument);
  /// The expanded argument into `out` (kNameTextSize bytes).
  void expand(VAR& vars, char* out);
  const std::string& argument() const { return argument_; }

 private:
  enum class Kind { kText, kCapture, kVariable };
  struct Piece {
    Kind kind;
    std::string bytes;  // kText: the bytes it gives
    int begin = 0;      // kText: where its source stands in the argument, for the rare text
    int end = 0;        // that fits only in part
    int capture = 0;    // kCapture: the slot number
    VariableRef variable;
  };

  bool read_reference(const char*& cursor);

  std::string argument_;
  std::vector<Piece> pieces_;
  // An index suffix ($A[$1]) names another variable at each use, and a name too long is fatal
  // where it is met: such an argument is expanded from its text every time.
  bool from_text_ = false;
};
