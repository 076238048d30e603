// The block table: its two text areas, the cursor that walks it, and the candidate blocks
// of a line's first byte.
#include "script/script_store.h"

#include <bit>
#include <cstring>
#include <new>

#include "script/matcher.h"
#include "support/fatal_error.h"
#include "support/text.h"

ScriptStore::ScriptStore() {
  pattern_area = new (std::nothrow) char[kAreaSize];
  command_area = new (std::nothrow) char[kAreaSize];
  prepared = new (std::nothrow) PreparedPattern[kMaxBlocks * kMaxLines];
  if (!pattern_area || !command_area || !prepared) {
    delete[] pattern_area;
    delete[] command_area;
    delete[] prepared;
    fatal_error(kNoScriptMemory);
  }
  pattern_area[0] = 0;
  command_area[0] = 0;
}

ScriptStore::~ScriptStore() {
  delete[] pattern_area;
  delete[] command_area;
  delete[] prepared;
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
  command_at = first_command[block];
}

// The texts are handed out where they lie: copying each pattern text of each block tried,
// for every line of a log, cost more than matching it.
const char* ScriptStore::next_pattern() {
  const PreparedPattern* pattern = next_prepared();
  return pattern ? pattern->text : nullptr;
}

const char* ScriptStore::next_command() {
  if (current_block < 0 || current_block >= block_count) return nullptr;
  if (command_cursor >= lines[current_block]) return nullptr;
  const char* text = command_area + command_at;
  command_at = static_cast<int16_t>(command_at + std::strlen(text) + 1);
  ++command_cursor;
  return text;
}

// The loader stores no block of more than kMaxLines lines.
void ScriptStore::prepare_block(int block) {
  const char* text = pattern_area + first_pattern[block];
  int count = lines[block] < kMaxLines ? lines[block] : kMaxLines;
  for (int i = 0; i < count; ++i, text += std::strlen(text) + 1) prepared[block * kMaxLines + i] = prepare_pattern(text);
  prepare_commands(block, count);
}

// The words as the interpreter tells them: a capital matches either case, the space itself.
void ScriptStore::prepare_commands(int block, int count) {
  const char* text = command_area + first_command[block];
  for (int i = 0; i < count; ++i, text += std::strlen(text) + 1) {
    int16_t& form = form_of[block * kMaxLines + i];
    form = static_cast<int16_t>(forms.size());
    if (match_prefix("SAY ", text))
      forms.push_back(ExpandForm::say(text + 4));
    else if (match_prefix("NSAY ", text))
      forms.push_back(ExpandForm::say(text + 5));
    else if (match_prefix("STORE ", text))
      forms.push_back(ExpandForm::store(text + 6));
    else
      form = -1;
  }
}

void ScriptStore::add_candidate(int block) {
  prepare_block(block);
  heads[block] = lines[block] > 0 ? line_head(prepared[block * kMaxLines]) : LineHead{};
  word_first[block] = lines[block] > 0 && prepared[block * kMaxLines].leading_word;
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
