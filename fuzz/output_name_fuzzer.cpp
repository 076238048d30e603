// Fuzz target: any text (up to its first zero byte) as the expanded argument of OPEN, and as
// the argument itself, whose prepared expansion must give what its text gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/open_argument.h"
#include "engine/output_name.h"
#include "fuzz/fuzz_prefix.h"
#include "platform/dialogs/message_box.h"
#include "script/var.h"
#include "support/fatal_error.h"
#include "support/text.h"

namespace {

struct QuietBoxes {
  QuietBoxes() { platform::set_message_box_seam(&boxes); }
  platform::RecordingMessageBoxes boxes;
};

// The text's letters, digits and spaces, as a value that STORE takes as it is.
std::string plain_value(const std::string& text) {
  std::string value = "v";
  for (char c : text.substr(0, 100)) value += is_letter(c) || is_digit(c) || c == ' ' ? c : 'x';
  return value;
}

// The same values, some of them made of the text's own bytes, in both stores.
void store_values(VAR& vars, const std::string& text, bool again) {
  vars.add_capture(text.c_str());
  vars.add_capture(again ? "7" : " x y ");
  vars.storeUvar(again ? "b,$B" : "a b,$A");
  vars.storeUvar((plain_value(text) + ",$V").c_str());
}

// "" when the expansion ended in a fatal error (a name too long), as both must then.
std::string expanded(VAR& vars, OpenForm* form, const char* argument) {
  char out[kNameTextSize];
  try {
    if (form)
      form->expand(vars, out);
    else
      expand_open_argument(vars, out, argument);
  } catch (const support::FatalError&) {
    return "";
  }
  if (strnlen(out, kNameTextSize) >= static_cast<size_t>(kNameTextSize)) std::abort();
  return std::string("=") + out;
}

void check_prepared(const char* argument) {
  static QuietBoxes quiet;
  quiet.boxes.clear();
  auto prepared = std::make_unique<VAR>(), by_text = std::make_unique<VAR>();
  OpenForm form(argument);
  for (int use = 0; use < 3; ++use) {
    if (use == 2) {
      prepared->clear();
      by_text->clear();
    }
    store_values(*prepared, argument, use > 0);
    store_values(*by_text, argument, use > 0);
    if (expanded(*prepared, &form, argument) != expanded(*by_text, nullptr, argument)) std::abort();
    if (prepared->variable_count() != by_text->variable_count()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // OPEN expands its argument into 256 bytes.
  std::string text = fuzzing::first_part(data, size).substr(0, 255);
  auto argument = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(argument.get(), text.c_str(), text.size() + 1);
  auto name = std::make_unique<char[]>(kNameSize);  // exactly LOG's out_name
  make_output_name(name.get(), argument.get());
  check_prepared(argument.get());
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
