// Fuzz target: a pattern text and a log line (split at the first zero byte) through match_line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_prefix.h"
#include "script/matcher.h"
#include "script/var.h"

namespace {

// The texts live in blocks of exactly their size, so that a read past either end is caught.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The script store holds patterns of at most 254 bytes; a log piece is at most 255 bytes.
  std::string pattern = fuzzing::first_part(data, size).substr(0, 254);
  std::string line = fuzzing::second_part(data, size).substr(0, 255);
  auto pattern_text = exact_copy(pattern);
  auto line_text = exact_copy(line);
  // match_line touches only the capture slots of VAR, and set_line empties them.
  static VAR vars;
  vars.set_line(line_text.get());
  bool matched = match_line(pattern_text.get(), line_text.get(), vars);
  if (vars.capture_count() > kCaptureSlots) std::abort();
  for (int i = 0; i < vars.capture_count(); ++i)
    if (std::strlen(vars.capture(i)) >= kCaptureSize) std::abort();
  // A line without its newline (or past the end of the log) never matches.
  size_t length = std::strlen(line_text.get());
  if (matched && (length == 0 || line_text[length - 1] != '\n')) std::abort();
  if (match_line(pattern_text.get(), nullptr, vars)) std::abort();
  return 0;
}
