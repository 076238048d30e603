// Fuzz target: any bytes as a script file, loaded and walked block by block, taken as UTF-8
// too, and checked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_prefix.h"
#include "script/script_report.h"
#include "script/script_store.h"
#include "support/fatal_error.h"

namespace {

// Every text the store hands out is a pattern or command of one script line.
void walk(ScriptStore& store) {
  store.rewind();
  int blocks = 0;
  while (store.next_block()) {
    int lines = 0;
    while (const char* pattern = store.next_pattern()) {
      if (std::strlen(pattern) >= ScriptStore::kLineBufferSize) std::abort();
      ++lines;
    }
    int commands = 0;
    while (const char* command = store.next_command()) {
      if (std::strlen(command) >= ScriptStore::kLineBufferSize) std::abort();
      ++commands;
    }
    if (lines != commands || lines < 1 || lines > ScriptStore::kMaxLines) std::abort();
    ++blocks;
  }
  if (blocks != store.count() || blocks > ScriptStore::kMaxBlocks) std::abort();
}

// A check reads every line and never ends the program; what it tells must name a line of
// the file.
class LineCheck : public ScriptReport {
 public:
  explicit LineCheck(size_t size) : max_lines_(static_cast<int>(size) + 1) {}
  void problem(const ScriptProblem& p) override {
    if (p.line < 0 || p.line > max_lines_) std::abort();
  }

 private:
  int max_lines_;
};

void load_once(ScriptStore& store) {
  char path[] = "C:\\SCR\\T.SCR";
  try {
    if (store.load(path) == 0) walk(store);
  } catch (const support::FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzPrefix& prefix = fuzzing::fuzz_prefix();
  prefix.reset();
  prefix.write("SCR\\T.SCR", std::string(reinterpret_cast<const char*>(data), size));
  try {
    ScriptStore store;
    char path[] = "C:\\SCR\\T.SCR";
    if (store.load(path) == 0) {
      walk(store);
      char again[] = "c:\\scr\\t.scr";
      if (store.load(again) != 0) std::abort();  // the same script is not read twice
    }
  } catch (const support::FatalError&) {
    // A line too long or a last line without its newline: the program ends, as it should.
  }
  {
    ScriptStore store;
    LineCheck report(size);
    store.set_report(&report);
    store.check("C:\\SCR\\T.SCR");
    store.set_script_encoding(ScriptEncoding::kUtf8);
    load_once(store);
  }
  prefix.check_contained();
  return 0;
}
