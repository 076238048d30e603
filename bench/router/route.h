// Route: the commands of a script's blocks over the lines of one log, as the engine runs
// them, for routes written by hand for one script each (bench_route.cpp, lists_route.cpp).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "index_merge.h"
#include "log_window.h"
#include "output_files.h"
#include "scan.h"

namespace router {

class Route {
 public:
  Route(LogWindow& log, OutputFiles& files) : log_(log), files_(files) {}
  virtual ~Route() = default;

  /// Routes every line of the log; false when it could not be read.
  bool run();

 protected:
  /// What the block chosen for the current line asks of its line: where it goes afterwards.
  struct Outcome {
    bool keep = true;      // false: the line goes to the rest (SKIP, OPEN +1)
    bool closing = false;  // CLOSE: the output is closed once the block's commands have run
  };
  /// The first block that matches the current line runs its commands.
  virtual Outcome run_blocks() = 0;

  /// OPEN: the open output is closed, and `name` takes the lines that follow.
  void open(std::string_view name, size_t room = 0);
  /// The open output is closed: its SPACE lines written, a pending UPDATE run.
  void close();
  /// The current line to the open output (or the rest), and the next line becomes current.
  void pass_to_output();
  void pass_to_rest();
  /// SAY: the pieces as one line, into the open output only.
  void say(std::initializer_list<std::string_view> pieces);
  /// LOCATE 1, SAY and LOCATE 999: the line before what the output took since its OPEN.
  void say_at_open(std::initializer_list<std::string_view> pieces);
  void update_on_close(const IndexRule& rule) { pending_update_ = &rule; }
  void space(int lines) { space_ = lines; }
  /// Whether the last OPEN made its file (NSAY).
  bool created() const { return created_; }

  /// Whether the current line begins with the first byte of `text`: the blocks whose first
  /// pattern cannot match it are not tried, as the engine does not try them.
  bool starts(const char* text) const { return first_ == static_cast<unsigned char>(text[0]); }
  Scan scan(int n) const { return Scan(log_.line(n), log_.complete(n)); }
  bool line_follows(int n) const { return log_.complete(n); }  // an empty pattern line
  std::string_view line() const { return log_.line(0); }

 private:
  void send(OutputFile& destination);
  std::string_view joined(std::initializer_list<std::string_view> pieces);

  LogWindow& log_;
  OutputFiles& files_;
  OutputFile* current_ = nullptr;  // none: the rest takes the lines
  const IndexRule* pending_update_ = nullptr;
  int space_ = 0;
  bool created_ = false;
  unsigned char first_ = 0;  // the current line's first byte; 0 for a line the engine does not match
  std::string say_text_;
};

/// An output name built from the fields of an OPEN template: numbers cut to their last digits,
/// words to the characters DOS allows.
class OutputName {
 public:
  /// `nD`: the value's last `width` decimal digits, zeros in front.
  OutputName& digits(std::string_view value, int width);
  /// `A`: the characters of an 8.3 name, at most `room` of them.
  OutputName& word(std::string_view value, size_t room);
  OutputName& text(std::string_view literal) {
    name_.append(literal);
    return *this;
  }
  std::string_view str() const { return name_; }

 private:
  std::string name_;
};

}  // namespace router
