// Reading a script file into the block table: the rules of its lines, the command-word test
// and the limits, each problem told with the line it is on.
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/dialogs/message_box.h"
#include "script/script_encoding.h"
#include "script/script_report.h"
#include "script/script_store.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr const char* kCommandWords[] = {"STORE", "OPEN",    "SAY",    "NSAY",  "CLOSE",
                                         "SKIP",  "LOADSCR", "UPDATE", "SPACE", "LOCATE"};
constexpr const char kSeparator[] = "\t//";
constexpr size_t kMaxLineBytes = ScriptStore::kLineBufferSize - 2;  // before the newline
// A line is read whole even from a UTF-8 script, where its 254 bytes of code page 932 may
// take three times as many.
constexpr int kRawLineSize = 1024;

// The desktop program's boxes. A line that cannot be read has no box of its own: the fatal
// error that follows it is the message.
class BoxReport : public ScriptReport {
 public:
  void problem(const ScriptProblem& p) override {
    if (p.text.empty()) return;
    platform::MessageBox(platform::main_window, p.text.c_str(), p.caption.c_str(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
};

ScriptReport& box_report() {
  static BoxReport boxes;
  return boxes;
}

// Replaces a backslash and N or n by a newline, stepping over double-byte characters whole.
void apply_newline_escape(char* line) {
  char* out = line;
  for (const char* in = line; *in;) {
    if (is_lead_byte(*in) && in[1]) {
      *out++ = *in++;
      *out++ = *in++;
    } else if (in[0] == '\\' && (in[1] == 'N' || in[1] == 'n')) {
      *out++ = '\n';
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
}

bool is_command_word(const char* word, size_t length) {
  for (const char* known : kCommandWords) {
    if (std::strlen(known) != length) continue;
    size_t i = 0;
    while (i < length && to_upper(word[i]) == known[i]) ++i;
    if (i == length) return true;
  }
  return false;
}

// One script line split into its two texts; the command text normalised to the word, one
// blank and the argument.
struct ScriptLine {
  char pattern[ScriptStore::kLineBufferSize];
  char command[ScriptStore::kLineBufferSize + 1];
  bool has_command = false;
  size_t word_length = 0;
};

void normalise_command(const char* after_slashes, ScriptLine& out) {
  const char* p = after_slashes;
  while (is_letter(*p)) ++p;
  out.word_length = static_cast<size_t>(p - after_slashes);
  char* w = out.command;
  std::memcpy(w, after_slashes, out.word_length);
  w += out.word_length;
  *w++ = ' ';
  // The byte after the word gives way to the blank; a double-byte character does not, so
  // that no half of it is left behind.
  if (*p && !is_lead_byte(*p)) ++p;
  while (*p == ' ' || *p == '\t') ++p;
  std::strcpy(w, p);
}

void split_line(char* line, ScriptLine& out) {
  apply_newline_escape(line);
  char* separator = std::strstr(line, kSeparator);
  out.has_command = separator != nullptr;
  if (!separator) {
    std::strcpy(out.pattern, line);
    out.command[0] = 0;
    return;
  }
  char* pattern_end = separator;
  while (pattern_end > line && pattern_end[-1] == '\t') --pattern_end;
  size_t pattern_length = static_cast<size_t>(pattern_end - line);
  std::memcpy(out.pattern, line, pattern_length);
  out.pattern[pattern_length] = 0;
  normalise_command(separator + std::strlen(kSeparator), out);
}

// "//" right after a space, in a line with no command: a command whose tab an editor or a
// terminal turned into spaces, which leaves the line all pattern.
bool slashes_after_blanks(const char* line) {
  for (const char* at = std::strstr(line, "//"); at; at = std::strstr(at + 2, "//"))
    if (at > line && at[-1] == ' ') return true;
  return false;
}

bool is_block_line(const char* line) { return line[0] != 0 && line[0] != ';'; }

bool starts_with_byte_order_mark(std::string_view text) {
  return text.substr(0, kUtf8ByteOrderMarkLength) == kUtf8ByteOrderMark;
}

}  // namespace

// The state of one load or check: the file, the line in hand, the flags so far. A load stops
// where a run must; a check reads on to the end, storing nothing once a limit is reached.
struct ScriptStore::Loader {
  Loader(ScriptStore& s, const char* dos_path, bool check)
      : store(s), report(s.report_ ? *s.report_ : box_report()), path(dos_path), checking(check),
        encoding(s.encoding_), utf8(encoding == ScriptEncoding::kUtf8) {}

  ScriptStore& store;
  ScriptReport& report;
  std::string path;
  bool checking;
  ScriptEncoding encoding;
  bool utf8;
  OpenFile file;
  int line_number = 0;
  char line[kLineBufferSize] = {};
  int flags = 0;
  bool storing = true;
  int blocks_read = 0;
  ScriptProblem limit{ScriptProblemKind::kLimit, {}, 0, {}, {}, {}};
  EncodingEvidence evidence;

  void tell(ScriptProblemKind kind, std::string text = {}, const char* caption = "", std::string subject = {}) {
    report.problem({kind, path, line_number, std::move(text), caption, std::move(subject)});
  }

  // A line that a run cannot read ends it, as read_file does; a check reads on.
  void fault(ScriptProblemKind kind, std::string subject = {}) {
    tell(kind, {}, "", std::move(subject));
    if (!checking) fatal_error(kReadFailed);
  }

  // The bytes up to the end of an over-long line, which are passed over.
  size_t skip_rest_of_line() {
    char piece[kRawLineSize];
    size_t skipped = 0;
    int length = 0;
    while (read_line(piece, sizeof piece, file.get(), length) == LineRead::kTooLong) skipped += length;
    return skipped + static_cast<size_t>(length > 0 && piece[length - 1] == '\n' ? length - 1 : length);
  }

  std::string_view from_utf8(std::string_view text, std::string& converted) {
    std::string bad;
    LineConversion c = utf8_line_to_cp932(text, converted, bad);
    if (c == LineConversion::kNotUtf8)
      tell(ScriptProblemKind::kNotUtf8, format_text(kNotUtf8Text, line_number), kCommandErrorCaption, bad);
    if (c == LineConversion::kNoCp932Form)
      tell(ScriptProblemKind::kNoCp932Form, format_text(kNoCp932FormText, line_number), kCommandErrorCaption, bad);
    if (c != LineConversion::kConverted) flags |= kBadText;
    return converted;
  }

  // The raw bytes of the next line, without its newline, into `raw`; tells what is wrong
  // with it. kEnd at the end of the file, kReadError when it cannot be read.
  LineRead read_raw(char (&raw)[kRawLineSize], int& length) {
    LineRead result = read_line(raw, sizeof raw, file.get(), length);
    if (result == LineRead::kEnd) return result;
    ++line_number;
    if (result == LineRead::kReadError) fault(ScriptProblemKind::kReadError);
    if (result == LineRead::kTooLong) fault(ScriptProblemKind::kLineTooLong, std::to_string(length + skip_rest_of_line()));
    if (result == LineRead::kNoNewline) fault(ScriptProblemKind::kNoFinalNewline);
    if (result == LineRead::kLine) --length;
    return result;
  }

  // The line in code page 932: after a byte order mark on the first line, the script is UTF-8.
  std::string_view as_cp932(std::string_view text, std::string& converted) {
    if (line_number == 1 && starts_with_byte_order_mark(text)) {
      text.remove_prefix(kUtf8ByteOrderMarkLength);
      utf8 = true;
    }
    if (utf8) return from_utf8(text, converted);
    return text;
  }

  // Before the first line is taken, unless the user named the encoding: the whole file is
  // read once for what it reads as, then opened again to be read line by line.
  void decide_encoding(const std::function<OpenFile()>& reopen) {
    if (encoding != ScriptEncoding::kDetect || !file) return;
    char raw[kRawLineSize];
    int length = 0;
    for (int number = 1;; ++number) {
      LineRead result = read_line(raw, sizeof raw, file.get(), length);
      if (result == LineRead::kEnd || result == LineRead::kReadError) break;
      if (result == LineRead::kLine) --length;
      std::string_view text(raw, static_cast<size_t>(length > 0 ? length : 0));
      if (number == 1 && starts_with_byte_order_mark(text)) return reopen_as(reopen, false);
      evidence.add_line(text, number);
      if (result == LineRead::kTooLong) skip_rest_of_line();
    }
    reopen_as(reopen, evidence.looks_like_utf8());
  }

  void reopen_as(const std::function<OpenFile()>& reopen, bool as_utf8) {
    file.close();
    file = reopen();
    utf8 = as_utf8;
  }

  // Reads the next line into `line`; false at the end of the file.
  bool next_line() {
    char raw[kRawLineSize];
    int length = 0;
    LineRead result = read_raw(raw, length);
    if (result == LineRead::kEnd || result == LineRead::kReadError) return false;
    std::string converted;
    std::string_view text = as_cp932(std::string_view(raw, static_cast<size_t>(length)), converted);
    if (text.size() > kMaxLineBytes && result != LineRead::kTooLong)
      fault(ScriptProblemKind::kLineTooLong, std::to_string(text.size()));
    text = text.substr(0, kMaxLineBytes);
    std::memcpy(line, text.data(), text.size());
    line[text.size()] = 0;
    return true;
  }

  // Reads up to the next script line, skipping empty and comment lines; false at the end.
  bool read_block_line() {
    while (next_line())
      if (is_block_line(line)) return true;
    return false;
  }

  void test_command(const ScriptLine& s) {
    if (s.has_command) report.command(path, line_number, s.command);
    if (!s.has_command || is_command_word(s.command, s.word_length)) return;
    char word[kLineBufferSize + 1];
    for (size_t i = 0; i <= s.word_length; ++i) word[i] = to_upper(s.command[i]);
    word[s.word_length + 1] = 0;
    tell(ScriptProblemKind::kCommandWord, format_text(kCommandError, word), kCommandErrorCaption, word);
    flags |= kBadCommand;
  }

  // A limit stops the load, which tells it once the file is closed; a check tells it at once
  // and reads on, storing nothing more. True when reading goes on.
  bool reach_limit(int flag, std::string text, const char* subject) {
    bool told_before = (flags & flag) && flag != kBlockTooLong;
    flags |= flag;
    storing = false;
    limit = {ScriptProblemKind::kLimit, path, line_number, std::move(text), kLoadErrorCaption, subject};
    if (checking && !told_before) report.problem(limit);
    return checking;
  }

  static bool store_text(char* area, int16_t& used, const char* text) {
    size_t length = std::strlen(text);
    if (used + length >= kAreaSize - 1) return false;
    std::memcpy(area + used, text, length + 1);
    used = static_cast<int16_t>(used + length + 1);
    return true;
  }

  bool store_texts(const ScriptLine& s) {
    if (storing && !store_text(store.pattern_area, store.pattern_used, s.pattern) &&
        !reach_limit(kPatternsFull, format_text(kPatternsFullText, kAreaSize), "patterns"))
      return false;
    if (storing && !store_text(store.command_area, store.command_used, s.command) &&
        !reach_limit(kCommandsFull, format_text(kCommandsFullText, kAreaSize), "commands"))
      return false;
    return true;
  }

  // Reads one block beginning with the line in hand; false when a limit stopped the load.
  bool read_block(bool& more) {
    if (blocks_read++ == kMaxBlocks && !reach_limit(kTooManyBlocks, format_text(kTooManyBlocksText, kMaxBlocks + 1), "blocks"))
      return false;
    int16_t b = store.block_count;
    if (storing) {
      store.first_pattern[b] = store.pattern_used;
      store.first_command[b] = store.command_used;
      store.first_line[b] = line_number;
    }
    int lines = 0;
    for (;;) {
      ScriptLine s;
      split_line(line, s);
      if (!s.has_command && slashes_after_blanks(line)) tell(ScriptProblemKind::kBlanksBeforeCommand);
      test_command(s);
      if (!store_texts(s)) return false;
      if (++lines == kMaxLines + 1 && !reach_limit(kBlockTooLong, format_text(kBlockTooLongText, kMaxLines), "lines"))
        return false;
      if (!next_line()) {
        more = false;
        break;
      }
      if (!is_block_line(line)) {
        more = read_block_line();
        break;
      }
    }
    if (storing) add_block(b, lines);
    return true;
  }

  void add_block(int16_t b, int lines) {
    store.lines[b] = static_cast<int16_t>(lines);
    store.add_candidate(b);
    ++store.block_count;
  }

  void read_all() {
    bool more = read_block_line();
    while (more && read_block(more)) {
    }
  }

  // Text that reads both ways is taken as code page 932, as scripts have always been; the
  // user is told, in case it was meant as UTF-8.
  void tell_encoding() {
    if (utf8 || !evidence.reads_both_ways()) return;
    line_number = evidence.first_multibyte_line();
    tell(ScriptProblemKind::kReadsBothWays);
  }
};

int ScriptStore::load(char* path) {
  lower_case(path);
  if (std::strcmp(path, script_path) == 0) return 0;
  block_count = 0;
  pattern_used = 0;
  command_used = 0;
  std::memset(candidates, 0, sizeof candidates);
  forms.clear();
  Loader loader(*this, path, false);
  // A FIFO or a device would never end, or never open: a script is a regular file.
  loader.file = open_regular_file(path);
  loader.decide_encoding([path] { return open_regular_file(path); });
  loader.read_all();
  loader.file.close();
  loader.tell_encoding();
  if (loader.flags == 0) {
    copy_text(script_path, sizeof script_path, path);
    return 0;
  }
  if (loader.flags & ~(kBadCommand | kBadText)) loader.report.problem(loader.limit);
  script_path[0] = 0;
  return loader.flags;
}

int ScriptStore::check(const char* dos_path) {
  char path[kPathSize];
  copy_text(path, sizeof path, dos_path);
  lower_case(path);
  invalidate();
  block_count = 0;
  pattern_used = 0;
  command_used = 0;
  std::memset(candidates, 0, sizeof candidates);
  forms.clear();
  Loader loader(*this, path, true);
  loader.file = OpenFile(File::open_regular(path));
  if (!loader.file) {
    loader.tell(ScriptProblemKind::kCannotOpen, format_text(kOpenFailed, path, "r"));
    return 0;
  }
  loader.decide_encoding([&path] { return OpenFile(File::open_regular(path)); });
  if (!loader.file) {
    loader.tell(ScriptProblemKind::kCannotOpen, format_text(kOpenFailed, path, "r"));
    return 0;
  }
  loader.read_all();
  loader.file.close();
  loader.tell_encoding();
  // What a check leaves in the table is not a script to run.
  block_count = 0;
  return loader.blocks_read;
}
