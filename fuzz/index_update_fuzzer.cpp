// Fuzz target: an UPDATE argument and the bytes of the index file (split at the first zero
// byte), merged as the close of an output file merges it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/index_update.h"
#include "fuzz/fuzz_prefix.h"
#include "support/fatal_error.h"

namespace {

constexpr char kIndexPath[] = "C:\\OUT\\LIST.TXT";
constexpr size_t kMaxArgument = 248;  // "UPDATE " and the argument fill the 255-byte pending text

size_t line_count(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The merged text is left under its temporary name (the first free one, as the folder holds
// nothing else at first) only when the index has lost its own name, so that one of them
// always holds it. A backup may have any name, "index$" too.
void expect_index_or_merged_file(fuzzing::FuzzPrefix& prefix) {
  std::string bytes;
  bool merged = fuzzing::read_host_file(prefix.host("OUT\\index$AA.AAA"), bytes);
  if (prefix.read("OUT\\LIST.TXT", bytes) == merged) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzPrefix& prefix = fuzzing::fuzz_prefix();
  prefix.reset();
  std::string argument = fuzzing::first_part(data, size).substr(0, kMaxArgument);
  std::string before = fuzzing::second_part(data, size);
  prefix.write("OUT\\LIST.TXT", before);
  try {
    IndexUpdate update(kIndexPath, argument.c_str());
    update.run();
    std::string after;
    if (!prefix.read("OUT\\LIST.TXT", after)) std::abort();  // the index is never lost
    // Merging keeps some of the file's lines and may add the key line once.
    if (line_count(after) > line_count(before) + 1) std::abort();
  } catch (const support::FatalError&) {
    // A backup extension that names a folder, a path too long: fatal, and allowed to be.
  }
  expect_index_or_merged_file(prefix);
  prefix.check_contained();
  return 0;
}
