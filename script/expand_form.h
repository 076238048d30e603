// The texts of SAY, NSAY and STORE read once, when the script is loaded, for VAR to expand
// without reading them again for every block that runs them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/var.h"

/// A command argument as VAR::expand reads it: runs of plain bytes (quoted bytes and double-
/// byte characters already resolved), `*`, capture numbers and `$NAME` references tied to their
/// variable's slot. VAR expands it byte for byte as it expands the text. A text it cannot fix
/// once (an index suffix names another variable at each use; a name too long is fatal where it
/// is met; a STORE without its `$` after the comma is fatal when it runs) is expanded from its
/// text every time.
class ExpandForm {
 public:
  /// SAY and NSAY: `argument` expanded to its end.
  static ExpandForm say(const char* argument);
  /// STORE: `argument` is value,$NAME.
  static ExpandForm store(const char* argument);

  const std::string& text() const { return text_; }
  /// Where the argument it was read from stands (in the script's command texts).
  const char* source() const { return source_; }
  bool from_text() const { return from_text_; }

 private:
  friend class VAR;
  enum class Kind : std::uint8_t { kBytes, kLine, kCapture, kVariable };
  struct Piece {
    Kind kind;
    std::string bytes;       // kBytes: what it gives
    int begin = 0;           // kBytes: where its source stands in the text, for a run that
    int end = 0;             // fits only in part
    std::uint64_t capture = 0;
    VariableRef variable;
  };

  explicit ExpandForm(const char* text) : text_(text), source_(text) {}
  /// Reads the pieces up to `stop` (0: the end); returns where the reading stopped.
  const char* read(char stop);
  bool read_reference(const char*& cursor, VariableRef& variable, Piece* piece);

  std::string text_;
  const char* source_;
  std::vector<Piece> pieces_;
  VariableRef target_;  // STORE's variable
  bool from_text_ = false;
};
