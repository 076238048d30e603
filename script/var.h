// VAR: the current line, the capture slots and the user variables that commands refer to,
// and the expansion of command texts that uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

constexpr int kCaptureSlots = 10;
constexpr int kCaptureSize = 256;  // a capture holds at most 255 bytes
constexpr int kVarLineSize = 256;  // a log line: at most 254 bytes and its newline
constexpr int kMaxVariables = 200;
constexpr int kMaxVariableNameLength = 249;  // the message names the first length refused
constexpr int kExpandSize = 256;             // values of storeUvar and index texts

constexpr const char kStoreUvarFailed[] = "Aborted at VAR::storeUvar";
constexpr const char kTooManyVariables[] = "ユーザー変数($XXX)が%d個を超えた.";
constexpr const char kVariableNameTooLong[] = "ユーザー変数名の長さが%dを超えた.";

/// A `$NAME` reference (no index suffix) of a command text, read once: the slot it names is
/// looked up by name the first time it is used after each clear of the store it is used
/// with, and taken straight from then on.
struct VariableRef {
  std::string name;
  int slot = -1;
  std::uint64_t table = 0;  // the name table that `slot` belongs to; 0: none yet
};

class ExpandForm;

class VAR {
 public:
  VAR();

  /// Forgets every user variable and every capture; the current line stays.
  void clear();
  /// Makes a copy of `line` (nullptr: none) the current line and empties the capture slots.
  /// The copy lets the commands of a block move the log on while `*` still means the line
  /// that was current when the block was tried.
  void set_line(const char* line);
  /// Empties the capture slots; the current line stays.
  void clear_captures() { capture_count_ = 0; }
  /// Makes a copy of `line` the current line as set_line does, but keeps the captures: those
  /// of the block just matched on it. Trying a block needs nothing of VAR but the slots, so the
  /// line is handed over only to the block chosen.
  void keep_line(const char* line);
  /// Puts the next capture into the next free slot; the eleventh and later are dropped.
  /// At most 255 bytes are kept.
  void add_capture(const char* text);
  void add_capture(const char* text, std::size_t length) {  // in line: the matcher's every capture
    if (capture_count_ >= kCaptureSlots) return;
    if (length > kCaptureSize - 1) length = kCaptureSize - 1;
    char* slot = captures_[capture_count_++];
    std::memcpy(slot, text, length);
    slot[length] = 0;
  }

  /// Expands the text at `cursor` up to `stop` (0: to the end) into `out` of `size` bytes:
  /// `*` the current line without its newline, `$` a capture or variable, a backslash quotes
  /// the next byte. A value that does not fit whole is left out. Leaves `cursor` after the stop
  /// character, or on the terminating zero; returns `stop`, or 0 when the text ended first.
  char expand(char* out, int size, const char*& cursor, char stop);
  /// With `cursor` after a `$`: reads a capture number or a variable reference, moves past it
  /// and returns its value (the empty text when there is none). A new name is added.
  const char* lookup(const char*& cursor);
  /// The value of the variable `ref` names (the empty text when it has none), adding the
  /// name when it is new, exactly as lookup would where the reference stands.
  const char* lookup(VariableRef& ref);
  /// Stores under a variable: `text` is value,$NAME; the value is expanded first.
  void storeUvar(const char* text);
  /// The same for a text read once (script/expand_form.h): expand the whole of a SAY's
  /// argument into `out` of `size` bytes, or store as its STORE text says.
  void expand(ExpandForm& form, char* out, int size);
  void storeUvar(ExpandForm& form);

  const char* capture(int index) const;  // the empty text at or above capture_count()
  int capture_count() const { return capture_count_; }
  int variable_count() const { return variable_count_; }
  /// The value of the variable `name` (with its index suffix, as A.3), or nullptr when the
  /// name is unknown or has no value.
  const char* value_of(const char* name) const;
  /// The current line, newline included, or nullptr before the first set_line.
  const char* current_line() const { return has_line_ ? line_ : nullptr; }

 private:
  // A value is at most 255 bytes, so it has a place of its own: a STORE allocates nothing.
  // A name keeps its storage across a clear, for the same names met again in the next log.
  struct UserVariable {
    std::string name;
    char value[kExpandSize];
    bool has_value = false;
  };

  int slot_of(VariableRef& ref);
  int find_or_add(const char*& cursor);
  int find_or_add(const char* name, std::size_t length);
  void read_name(char* out, int size, const char*& cursor);
  int read_index(const char*& cursor);
  int find(const char* name, std::size_t length) const;

  char line_[kVarLineSize];
  bool has_line_ = false;
  char captures_[kCaptureSlots][kCaptureSize];
  int capture_count_ = 0;
  UserVariable variables_[kMaxVariables];
  int variable_count_ = 0;
  std::uint64_t table_;  // changes with every clear, and differs between stores
};
