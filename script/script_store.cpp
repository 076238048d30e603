// Reading a script file into the block table, with its limits and the command-word test.
#include "script/script_store.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "platform/message_box.h"
#include "script/matcher.h"
#include "support/fatal_error.h"
#include "support/files.h"
#include "support/format.h"
#include "support/text.h"

namespace {

constexpr const char* kCommandWords[] = {"STORE", "OPEN",    "SAY",    "NSAY",  "CLOSE",
                                         "SKIP",  "LOADSCR", "UPDATE", "SPACE", "LOCATE"};
constexpr const char kSeparator[] = "\t//";

void show_box(const char* text, const char* caption) {
  platform::MessageBox(platform::main_window, text, caption,
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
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

bool is_block_line(const char* line) { return line[0] != 0 && line[0] != ';'; }

}  // namespace

// The state of one load: the file, the line in hand and the flags so far.
struct ScriptStore::Loader {
  ScriptStore& store;
  OpenFile file;
  char line[kLineBufferSize];
  int flags = 0;

  // Reads up to the next script line, skipping empty and comment lines; false at the end.
  bool read_block_line() {
    while (read_file(line, sizeof line, file.get()))
      if (is_block_line(line)) return true;
    return false;
  }

  void test_command(const ScriptLine& s) {
    if (!s.has_command || is_command_word(s.command, s.word_length)) return;
    char word[kLineBufferSize + 1];
    for (size_t i = 0; i <= s.word_length; ++i) word[i] = to_upper(s.command[i]);
    word[s.word_length + 1] = 0;
    show_box(format_text(kCommandError, word).c_str(), kCommandErrorCaption);
    flags |= kBadCommand;
  }

  static bool store_text(char* area, int16_t& used, const char* text) {
    size_t length = std::strlen(text);
    if (used + length >= kAreaSize - 1) return false;
    std::memcpy(area + used, text, length + 1);
    used = static_cast<int16_t>(used + length + 1);
    return true;
  }

  // Reads one block beginning with the line in hand; false when a limit stopped the load.
  bool read_block(bool& more) {
    int16_t b = store.block_count;
    if (b == kMaxBlocks) return flags |= kTooManyBlocks, false;
    store.first_pattern[b] = store.pattern_used;
    store.first_command[b] = store.command_used;
    store.lines[b] = 0;
    for (;;) {
      ScriptLine s;
      split_line(line, s);
      test_command(s);
      if (!store_text(store.pattern_area, store.pattern_used, s.pattern)) return flags |= kPatternsFull, false;
      if (!store_text(store.command_area, store.command_used, s.command)) return flags |= kCommandsFull, false;
      if (++store.lines[b] > kMaxLines) return flags |= kBlockTooLong, false;
      if (!read_file(line, sizeof line, file.get())) {
        more = false;
        break;
      }
      if (!is_block_line(line)) {
        more = read_block_line();
        break;
      }
    }
    store.add_candidate(b);
    ++store.block_count;
    return true;
  }

  void report_limits() const {
    if (flags & kTooManyBlocks) show_box(format_text(kTooManyBlocksText, kMaxBlocks + 1).c_str(), kLoadErrorCaption);
    if (flags & kPatternsFull) show_box(format_text(kPatternsFullText, kAreaSize).c_str(), kLoadErrorCaption);
    if (flags & kCommandsFull) show_box(format_text(kCommandsFullText, kAreaSize).c_str(), kLoadErrorCaption);
    if (flags & kBlockTooLong) show_box(format_text(kBlockTooLongText, kMaxLines).c_str(), kLoadErrorCaption);
  }
};

ScriptStore::ScriptStore() {
  pattern_area = new (std::nothrow) char[kAreaSize];
  command_area = new (std::nothrow) char[kAreaSize];
  if (!pattern_area || !command_area) {
    delete[] pattern_area;
    delete[] command_area;
    fatal_error(kNoScriptMemory);
  }
  pattern_area[0] = 0;
  command_area[0] = 0;
}

ScriptStore::~ScriptStore() {
  delete[] pattern_area;
  delete[] command_area;
}

int ScriptStore::load(char* path) {
  lower_case(path);
  if (std::strcmp(path, script_path) == 0) return 0;
  block_count = 0;
  pattern_used = 0;
  command_used = 0;
  std::memset(candidates, 0, sizeof candidates);
  Loader loader{*this, open_file(path, "r"), {}, 0};
  bool more = loader.read_block_line();
  bool within_limits = true;
  while (more && within_limits) within_limits = loader.read_block(more);
  loader.file.close();
  if (loader.flags == 0) {
    copy_text(script_path, sizeof script_path, path);
    return 0;
  }
  loader.report_limits();
  script_path[0] = 0;
  return loader.flags;
}

bool ScriptStore::next_block() {
  ++current_block;
  if (current_block >= block_count) {
    pattern_cursor = 0;
    command_cursor = 0;
    return false;
  }
  select_block(current_block);
  return true;
}

void ScriptStore::select_block(int block) {
  current_block = static_cast<int16_t>(block);
  pattern_cursor = 0;
  command_cursor = 0;
  pattern_at = first_pattern[block];
  command_at = first_command[block];
}

// The texts are handed out where they lie: copying each pattern text of each block tried,
// for every line of a log, cost more than matching it.
const char* ScriptStore::next_pattern() {
  if (current_block < 0 || current_block >= block_count) return nullptr;
  if (pattern_cursor >= lines[current_block]) return nullptr;
  const char* text = pattern_area + pattern_at;
  pattern_at = static_cast<int16_t>(pattern_at + std::strlen(text) + 1);
  ++pattern_cursor;
  return text;
}

const char* ScriptStore::next_command() {
  if (current_block < 0 || current_block >= block_count) return nullptr;
  if (command_cursor >= lines[current_block]) return nullptr;
  const char* text = command_area + command_at;
  command_at = static_cast<int16_t>(command_at + std::strlen(text) + 1);
  ++command_cursor;
  return text;
}

void ScriptStore::add_candidate(int block) {
  first_pairs[block] = static_cast<uint16_t>(first_pair(pattern_area + first_pattern[block]));
  ByteSet bytes = first_bytes(pattern_area + first_pattern[block]);
  for (int c = 0; c < 256; ++c)
    if (bytes.test(static_cast<size_t>(c))) candidates[c][block / 64] |= uint64_t{1} << (block % 64);
}

int ScriptStore::next_candidate_after(unsigned char first, int from) const {
  int words = (block_count + 63) / 64;
  for (int word = from / 64; word < words; ++word) {
    uint64_t bits = candidates[first][word];
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits) {
      int found = word * 64 + std::countr_zero(bits);
      return found < block_count ? found : -1;
    }
  }
  return -1;
}
