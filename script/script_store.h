// The loaded script: its blocks of pattern and command texts, and the cursor that walks them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "script/expand_form.h"
#include "script/matcher.h"
#include "script/script_encoding.h"

class ScriptReport;

class ScriptStore {
 public:
  static constexpr int kMaxBlocks = 399;
  static constexpr int kMaxLines = 20;          // script lines per block
  static constexpr int kAreaSize = 10000;       // bytes of each text area
  static constexpr int kLineBufferSize = 256;   // a script line of 254 bytes, newline, zero

  // Flags of a failed load.
  enum : int {
    kBadCommand = 1,
    kTooManyBlocks = 2,
    kPatternsFull = 4,
    kCommandsFull = 8,
    kBlockTooLong = 16,
    kBadText = 32,  // a line of a UTF-8 script that does not convert (loading goes on)
  };

  ScriptStore();
  ~ScriptStore();
  ScriptStore(const ScriptStore&) = delete;
  ScriptStore& operator=(const ScriptStore&) = delete;

  /// Loads the script at `path` (at most 79 bytes), which is lower-cased in place. 0 when it
  /// is loaded or was already the loaded script, else the sum of the flags above.
  int load(char* path);
  /// Reads the script at `path` (a DOS path) line by line as load does and tells every problem
  /// of it to the report, none of them ending the program; returns the number of its blocks.
  /// Forgets the loaded script.
  int check(const char* path);
  /// Forgets which script is loaded, so that the next load reads its file.
  void invalidate() { script_path[0] = 0; }
  /// Where the problems of a load go, each with its place in the file; none: the boxes.
  void set_report(ScriptReport* report) { report_ = report; }
  /// How scripts are read (each LOADSCR'd one decided for itself): by default a script that
  /// begins with a UTF-8 byte order mark, or whose text is UTF-8 and reads as no sensible code
  /// page 932, is UTF-8, converted to code page 932 as it is read; anything else is code page 932.
  void set_script_encoding(ScriptEncoding encoding) { encoding_ = encoding; }
  void rewind() { current_block = -1; }
  bool next_block();
  /// The next pattern or command text of the current block, or nullptr after its last line.
  /// The text stays valid until the next call of either (in fact until the next load).
  const char* next_pattern();
  /// The same pattern text, as prepared for match_line when the script was loaded.
  const PreparedPattern* next_prepared() {
    if (current_block < 0 || current_block >= block_count) return nullptr;
    // No stored block has more than kMaxLines lines; the second test only keeps it so.
    if (pattern_cursor >= lines[current_block] || pattern_cursor >= kMaxLines) return nullptr;
    return &prepared[current_block * kMaxLines + pattern_cursor++];
  }
  const char* next_command();
  /// The argument of the SAY, NSAY or STORE text that next_command returned last, read when
  /// the script was loaded; nullptr after any other text.
  ExpandForm* command_form() {
    if (current_block < 0 || current_block >= block_count || command_cursor < 1 || command_cursor > kMaxLines) return nullptr;
    int16_t form = form_of[current_block * kMaxLines + command_cursor - 1];
    return form < 0 ? nullptr : &forms[static_cast<size_t>(form)];
  }

  /// The first block after `block` (-1: from the start) whose first pattern text can match a
  /// line that begins with the byte `first`, or -1. Every block passed over would fail on its
  /// first pattern text, so the blocks it gives, tried in turn, choose the same block as
  /// trying them all.
  int next_candidate(unsigned char first, int block) const {
    int from = block + 1;
    if (from >= 64) return next_candidate_after(first, from);
    // The first 64 blocks, all that most scripts have, without a loop or a call: this is asked
    // for every line read.
    uint64_t bits = candidates[first][0] & (~uint64_t{0} << from);
    if (bits) {
      int found = std::countr_zero(bits);
      return found < block_count ? found : -1;
    }
    return block_count > 64 ? next_candidate_after(first, 64) : -1;
  }
  /// False when `line` (of `length` bytes, before the zero byte after it) does not begin with
  /// the bytes that the first pattern text of `block` begins with as they stand, or does not
  /// hold past its first byte the star's word that the text begins with: the block would fail
  /// on it. A candidate (see next_candidate) for which it is true may match.
  bool may_match_start(int block, const char* line, int length) const {
    const LineHead& head = heads[block];
    if (head.mask != 0) {
      if (!line) return false;
      std::uint64_t begins = 0;
      if (length >= 8)
        std::memcpy(&begins, line, 8);  // one load
      else
        std::memcpy(&begins, line, static_cast<size_t>(length) + 1);
      return (begins & head.mask) == head.bytes;
    }
    if (!word_first[block]) return true;
    return may_hold_leading_word(prepared[block * kMaxLines], line, static_cast<size_t>(length));
  }
  /// Makes `block` the current block, as next_block does on reaching it.
  void select_block(int block);

  int16_t count() const { return block_count; }
  int16_t lines_of(int block) const { return lines[block]; }
  /// The line of the script file, counting from 1, that `block` begins on.
  int line_of(int block) const { return first_line[block]; }
  const char* loaded_path() const { return script_path; }

 private:
  struct Loader;

  static constexpr int kBlockWords = (kMaxBlocks + 63) / 64;

  void add_candidate(int block);
  void prepare_block(int block);
  void prepare_commands(int block, int count);
  int next_candidate_after(unsigned char first, int from) const;

  int16_t current_block = -1;
  int16_t command_cursor = 0;
  int16_t pattern_cursor = 0;
  // Where the next command text of the current block starts in its area.
  int16_t command_at = 0;
  char script_path[80] = {};
  char* pattern_area = nullptr;
  /// kMaxLines places per block: the block's pattern texts, prepared, in order.
  PreparedPattern* prepared = nullptr;
  int16_t pattern_used = 0;
  char* command_area = nullptr;
  int16_t command_used = 0;
  int16_t first_pattern[kMaxBlocks] = {};
  int16_t lines[kMaxBlocks] = {};
  int16_t first_command[kMaxBlocks] = {};
  int first_line[kMaxBlocks] = {};
  int16_t block_count = 0;
  /// Per first byte of a line, one bit per block that can match it (see next_candidate).
  uint64_t candidates[256][kBlockWords] = {};
  /// Per block, the bytes that its first pattern text begins with as they stand.
  LineHead heads[kMaxBlocks] = {};
  /// Per block, whether its first pattern text begins with a star's word, searched for first.
  bool word_first[kMaxBlocks] = {};
  /// The arguments of the script's SAY, NSAY and STORE texts, and kMaxLines places per block:
  /// where in `forms` the argument of each command text is, -1 for none.
  std::vector<ExpandForm> forms;
  int16_t form_of[kMaxBlocks * kMaxLines] = {};
  ScriptReport* report_ = nullptr;
  ScriptEncoding encoding_ = ScriptEncoding::kDetect;
};

constexpr const char kNoScriptMemory[] = "スクリプト用の記憶域を確保できません。";
constexpr const char kLoadErrorCaption[] = "スクリプトエラー";
constexpr const char kCommandErrorCaption[] = "スクリプト読み込み";
constexpr const char kCommandError[] = "コマンド・エラー：%s";
constexpr const char kTooManyBlocksText[] = "ブロックの数が%dを超えた";
constexpr const char kPatternsFullText[] = "パターン部の文字数の合計が%dを超えた";
constexpr const char kCommandsFullText[] = "コマンド部の文字数の合計が%dを超えた";
constexpr const char kBlockTooLongText[] = "１ブロックの行数が%dを超えた";
constexpr const char kNotUtf8Text[] = "%d行目は UTF-8 の文字ではありません";
constexpr const char kNoCp932FormText[] = "%d行目にシフトJISにない文字があります";
