// Reading the OPEN argument: its expansion from its text, and the argument read once into the
// pieces that its expansion fills in. What name the expanded text gives is engine/output_name.h.
#pragma once

#include <string>
#include <vector>

#include "script/var.h"

constexpr int kNameTextSize = 256;  // an expanded OPEN argument: at most 255 bytes

/// `argument` expanded into `out` (kNameTextSize bytes); what does not fit is dropped, a
/// variable's value whole.
void expand_open_argument(VAR& vars, char* out, const char* argument);

/// An OPEN argument (after its "+n," line count), prepared: its text between `$` references
/// already expanded, each capture number read, each `$NAME` tied to its variable's slot. What
/// `expand` writes is byte for byte what expand_open_argument writes for the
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
