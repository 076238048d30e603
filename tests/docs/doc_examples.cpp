// Reading the fenced blocks of a document into examples.
#include "tests/docs/doc_examples.h"

#include <algorithm>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char kFence[] = "```";

// One fenced block; line is the number of its opening fence, counted from 1.
struct Block {
  int line;
  std::vector<std::string> info;  // the kind, then its words
  std::string text;
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Any line that starts with the fence opens a block or closes the open one, whatever follows the
// backticks. Text outside blocks is dropped, and a block never closed runs to the end of the
// document.
std::vector<Block> fenced_blocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  Block* open = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind(kFence, 0) != 0) {
      if (open) open->text += line + "\n";
      continue;
    }
    if (open) {
      open = nullptr;
      continue;
    }
    blocks.push_back({number, words(line.substr(3)), ""});
    // The pointer stays valid because nothing is added to the vector while a block is open.
    open = &blocks.back();
  }
  return blocks;
}

bool is_example_kind(const std::string& kind) {
  return kind == "script" || kind == "log" || kind == "file" || kind == "run" || kind == "result" || kind == "files" ||
         kind == "stderr" || kind == "stdout";
}

// The name, then the date's two words and the marks, in any order.
DocFile file_of(const Block& b) {
  DocFile f{b.info.size() > 1 ? b.info[1] : "", b.text, ""};
  for (size_t i = 2; i < b.info.size(); ++i) {
    if (b.info[i] == "bom")
      f.utf8 = f.bom = true;
    else if (b.info[i] == "utf-8")
      f.utf8 = true;
    else if (b.info[i] == "no-final-newline")
      f.final_newline = false;
    else
      f.date += (f.date.empty() ? "" : " ") + b.info[i];
  }
  // fenced_blocks ends each line with a newline, so dropping one character leaves the last line
  // without its end; an empty block has nothing to drop.
  if (!f.final_newline && !f.text.empty()) f.text.pop_back();
  return f;
}

void add_block(DocExample& e, const Block& b) {
  const std::string& kind = b.info[0];
  if ((kind == "script" || kind == "log" || kind == "file" || kind == "result") && b.info.size() < 2)
    e.problem = "a ```" + kind + " block without its file name";
  if (kind == "script") e.scripts.push_back(file_of(b));
  if (kind == "log") e.logs.push_back(file_of(b));
  if (kind == "file") e.files_in.push_back(file_of(b));
  if (kind == "result") e.results.push_back(file_of(b));
  if (kind == "run") {
    // The command is split at white space alone, so quotes do not hold an argument together. The
    // program name is then removed, and the status is 0 unless the info line gives one.
    e.args = words(b.text);
    if (e.args.empty() || e.args[0] != "snipex-split") e.problem = "a ```run block that is not snipex-split";
    if (!e.args.empty()) e.args.erase(e.args.begin());
    e.status = b.info.size() > 1 ? std::stoi(b.info[1]) : 0;
  }
  if (kind == "files") {
    e.has_files = true;
    e.files = words(b.text);
  }
  if (kind == "stderr") {
    e.has_stderr = true;
    e.stderr_text = b.text;
  }
  if (kind == "stdout") {
    e.has_stdout = true;
    e.stdout_text = b.text;
  }
}

// Scripts in a row share one example. A script opens a new one only when the current example
// already has a log, a result, arguments, stderr or stdout: script, script, log, script makes two
// examples.
bool begins_example(const DocExample* current, const Block& b) {
  if (b.info[0] != "script") return false;
  return !current || !current->logs.empty() || !current->results.empty() || current->has_stderr ||
         current->has_stdout || !current->args.empty();
}

bool is_check(const DocExample& e) { return std::find(e.args.begin(), e.args.end(), "--check") != e.args.end(); }

}  // namespace

std::vector<DocExample> doc_examples(const std::string& markdown) {
  std::vector<DocExample> examples;
  for (const Block& b : fenced_blocks(markdown)) {
    // Blocks of other kinds are ordinary document text. The check for an empty info also protects
    // the later uses of info[0].
    if (b.info.empty() || !is_example_kind(b.info[0])) continue;
    if (begins_example(examples.empty() ? nullptr : &examples.back(), b)) {
      examples.emplace_back();
      examples.back().line = b.line;
    }
    // A stray block still gets an example, so that its problem is reported with a line number
    // instead of being lost.
    if (examples.empty()) {
      examples.emplace_back();
      examples.back().line = b.line;
      examples.back().problem = "a ```" + b.info[0] + " block before any ```script block";
    }
    add_block(examples.back(), b);
  }
  for (DocExample& e : examples) {
    // Completeness can be judged only after the last block. A problem found earlier is kept, and a
    // run with --check needs no log.
    if (e.problem.empty() && e.logs.empty() && !is_check(e)) e.problem = "an example without a ```log block";
    if (e.problem.empty() && e.results.empty() && !e.has_files && !e.has_stderr && !e.has_stdout)
      e.problem = "an example that shows no result";
  }
  return examples;
}

}  // namespace testing_support
