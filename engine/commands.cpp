// The ten commands of a script block, run in the order written.
#include "engine/commands.h"

#include <cstring>

#include "engine/split_engine.h"
#include "engine/output_name.h"
#include "platform/cache/folder_index.h"
#include "platform/dialogs/progress.h"
#include "script/expand_form.h"
#include "script/matcher.h"
#include "script/var.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr int kSaySize = 255;       // a SAY text: at most 254 bytes before its newline
constexpr const char kOpenProgress[] = " %5lld  %s";
constexpr const char kOutputProgress[] = " %s";
constexpr uint64_t k16Bits = 1 << 16;     // a number of a command wraps as a 16-bit value does
constexpr uint64_t kMostLines = 999999;  // a line count of a command reads at most as this

// A decimal number after blanks and an optional sign, as a 16-bit value; no digits give 0.
int16_t read_number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return static_cast<int16_t>(cp932::read_signed(text, k16Bits, cp932::Overflow::kWraps));
}

// The digits at `cursor`, moving past them; none give 0.
int read_digits(const char*& cursor) {
  return static_cast<int>(cp932::read_digits(cursor, kMostLines, cp932::Overflow::kStays));
}

// "+n" at the start of an argument, with one "," after it; 0 when there is no "+".
int read_line_count(const char*& cursor) {
  if (*cursor != '+') return 0;
  ++cursor;
  int n = read_digits(cursor);
  if (*cursor == ',') ++cursor;
  return n;
}

void pass_lines(SplitEngine& e, File* destination, int count) {
  for (int i = 0; i < count; ++i) {
    e.routing.write_line(destination);
    e.log.next();
  }
}

// What match_prefix answers for a command word (capitals and one space): each letter in
// either case, the space as it is. A byte that differs ends the compare, the terminating zero
// among them.
bool starts_with_word(const char* command, const char* word) {
  for (; *word; ++word, ++command)
    if (to_upper(*command) != *word) return false;
  return true;
}

void show_progress(int id, const std::string& text) { platform::progress_dialog->set_text(id, text.c_str()); }

// Interprets the command texts of the chosen block.
class BlockCommands {
 public:
  BlockCommands(SplitEngine& engine, File* current, int& to_output, AbortMode mode)
      : e_(engine), current_(current), to_output_(to_output), mode_(mode) {}

  File* run() {
    while (const char* command = e_.scripts.next_command()) {
      if (!*command) continue;
      if (!run_command(command)) break;
    }
    if (closing_) {
      e_.routing.close_output(current_);
      current_ = e_.routing.rest_output();
    }
    return current_;
  }

 private:
  // False after LOADSCR: the block's remaining lines belong to the old script.
  bool run_command(const char* command) {
    const char* arg = nullptr;
    const char first = to_upper(command[0]);  // tells most words apart at once
    auto is = [&](const char* word) {
      if (first != word[0] || !starts_with_word(command, word)) return false;
      arg = command + std::strlen(word);
      return true;
    };
    if (is("OPEN ")) {
      open(arg);
    } else if (is("CLOSE ")) {
      if (*arg == '+') pass_lines(e_, current_, read_number(arg));
      closing_ = true;
    } else if (is("STORE ")) {
      store(arg);
    } else if (is("SKIP ")) {
      skip(arg);
    } else if (is("SAY ")) {
      say(arg);
    } else if (is("NSAY ")) {
      if (e_.routing.new_output == 1) say(arg);
    } else if (is("LOADSCR ")) {
      load_script(arg);
      return false;
    } else if (is("UPDATE ")) {
      copy_text(e_.routing.pending_update, sizeof e_.routing.pending_update, command);
    } else if (is("SPACE ")) {
      e_.log.space = read_number(arg);
    } else if (is("LOCATE ")) {
      e_.output.seek(read_number(arg) - 1);
    } else {
      fatal_error(format_text(kInvalidCommand, command).c_str());
    }
    return true;
  }

  void open(const char* arg) {
    e_.routing.close_output(current_);
    closing_ = false;
    if (mode_ == AbortMode::kStopAtOnce) {
      current_ = e_.routing.rest_output();
      return;
    }
    int n = read_line_count(arg);
    if (n != 0) {
      pass_lines(e_, e_.routing.rest_output(), n - 1);
      to_output_ = 0;
    }
    e_.open_names.name(e_.vars, e_.log.out_name, arg);
    if (platform::progress_dialog) {
      show_progress(platform::kProgressInput, format_text(kOpenProgress, e_.log.line_count, e_.log.name));
      show_progress(platform::kProgressOutput, format_text(kOutputProgress, e_.log.out_name));
    }
    char path[kPathSize];
    output_path(path, e_.settings.OutDir, e_.log.out_name);
    bool existed = false;
    if (e_.observer) e_.observer->output_opening(path);
    current_ = e_.routing.open_output(path, existed);
    e_.routing.new_output = existed ? 0 : 1;
    if (e_.observer) e_.observer->output_opened(path, *current_, existed);
  }

  void skip(const char* arg) {
    int n = read_line_count(arg);
    int m = is_digit(*arg) ? read_digits(arg) : 1;
    pass_lines(e_, current_, n);
    pass_lines(e_, e_.routing.rest_output(), m - 1);
    to_output_ = 0;
  }

  // The argument of the command text just taken, as read when the script was loaded.
  ExpandForm* form_of(const char* arg) {
    ExpandForm* form = e_.scripts.command_form();
    return form && form->source() == arg ? form : nullptr;
  }

  void store(const char* arg) {
    if (ExpandForm* form = form_of(arg)) e_.vars.storeUvar(*form);
    else e_.vars.storeUvar(arg);
  }

  void say(const char* arg) {
    char text[kSaySize + 1];
    if (ExpandForm* form = form_of(arg)) e_.vars.expand(*form, text, kSaySize);
    else e_.vars.expand(text, kSaySize, arg, 0);
    std::strcat(text, "\n");
    if (current_ != e_.routing.rest_output()) e_.output.append(text);
  }

  void load_script(const char* arg) {
    char path[kPathSize];
    if (std::strchr(arg, ':')) {
      if (!copy_text(path, sizeof path, arg)) fatal_path_too_long(arg);
    } else {
      const char* script = e_.settings.Script;
      std::string joined = std::string(script, cp932::name_start(script, false)) + arg;
      if (!copy_text(path, sizeof path, joined.c_str())) fatal_path_too_long(joined.c_str());
    }
    e_.scripts.load(path);
    e_.vars.clear();
  }

  SplitEngine& e_;
  File* current_;
  int& to_output_;
  AbortMode mode_;
  bool closing_ = false;
};

// The block's pattern texts against the current line, `line` of `length` bytes, and the lines
// after it. Reading ahead may move the current line out of the log's read block, so after a
// look ahead `line` is taken again.
bool block_matches(SplitEngine& e, const char*& line, int& length) {
  e.vars.clear_captures();
  const PreparedPattern* pattern = e.scripts.next_prepared();
  if (!pattern) return true;
  if (!match_line(*pattern, line, static_cast<size_t>(length), e.vars)) return false;
  bool matched = true;
  bool looked_ahead = false;
  for (int i = 1; matched && (pattern = e.scripts.next_prepared()); ++i) {
    int ahead = 0;
    const char* text = e.log.line_text(i, ahead);
    looked_ahead = true;
    matched = match_line(*pattern, text, static_cast<size_t>(ahead), e.vars);
  }
  if (looked_ahead) line = e.log.line_text(0, length);
  return matched;
}

// Before the block's commands run: a LOADSCR among them replaces the script it came from.
void tell_choice(SplitEngine& e, int block) {
  if (block < 0) return e.observer->block_chosen(nullptr, e.log.line_count);
  BlockPlace place{e.scripts.loaded_path(), e.scripts.line_of(block)};
  e.observer->block_chosen(&place, e.log.line_count);
}

}  // namespace

// Only the blocks whose first pattern text can take the line's first byte are tried; the
// others would fail on it, and a failed block leaves nothing behind that a later one sees
// but its captures. Matching reads the log's lines, never VAR's copy of the current line, so
// VAR gets that copy only once a block has matched, for the commands' `*`.
File* run_blocks(SplitEngine& e, File* current_output, int& to_output, AbortMode mode) {
  to_output = 1;
  e.scripts.rewind();
  int length = 0;
  const char* line = e.log.line_text(0, length);
  unsigned char first = line ? static_cast<unsigned char>(line[0]) : 0;
  bool matched = false;
  int b = e.scripts.next_candidate(first, -1);
  for (; b >= 0; b = e.scripts.next_candidate(first, b)) {
    if (!e.scripts.may_match_start(b, line, length)) continue;
    e.scripts.select_block(b);
    if ((matched = block_matches(e, line, length))) break;
  }
  if (matched) e.vars.keep_line(line);
  if (e.observer && e.observer->follows_lines()) tell_choice(e, matched ? b : -1);
  if (!matched) return current_output;
  dos::NoticeBatch notices;  // the block's OPENs read what changed once
  e.running_block = {e.scripts.line_of(b), e.log.line_count};
  File* output = BlockCommands(e, current_output, to_output, mode).run();
  e.running_block.script_line = 0;
  return output;
}
