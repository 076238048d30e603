// Fuzz target: any text (up to its first zero byte) as the expanded argument of OPEN.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/output_name.h"
#include "fuzz/fuzz_prefix.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // OPEN expands its argument into 256 bytes.
  std::string text = fuzzing::first_part(data, size).substr(0, 255);
  auto argument = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(argument.get(), text.c_str(), text.size() + 1);
  auto name = std::make_unique<char[]>(kNameSize);  // exactly LOG's out_name
  make_output_name(name.get(), argument.get());
  // Always a name part of at most 8 bytes, the dot and an extension of at most 3 bytes.
  size_t length = strnlen(name.get(), kNameSize);
  if (length >= static_cast<size_t>(kNameSize)) std::abort();
  bool split = false;  // some dot within the first 9 bytes with at most 3 bytes after it
  for (size_t k = 0; k <= 8 && k < length; ++k)
    if (name[k] == '.' && length - k - 1 <= 3) split = true;
  if (!split) std::abort();
  // The name never becomes a path: no separator outside a double-byte character.
  for (const char* p = name.get(); *p; ++p) {
    if (is_lead_byte(*p) && p[1])
      ++p;
    else if (*p == '\\' || *p == '/')
      std::abort();
  }
  return 0;
}
