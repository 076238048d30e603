// Fuzz target: a sequence of VAR operations, one per line of the input, as commands use them:
//   L<text>  the current line (a newline is added)    C<text>  a capture
//   S<text>  storeUvar (value,$NAME)                   E<c><n><text>  expand up to the stop
//   K        clear                                              byte c into n bytes (1-255)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "script/var.h"
#include "support/fatal_error.h"

namespace {

std::unique_ptr<char[]> exact_copy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

void expand(VAR& vars, const std::string& op) {
  if (op.size() < 3) return;
  char stop = op[1];
  int size = static_cast<unsigned char>(op[2]);
  if (size == 0) size = kExpandSize;
  auto text = exact_copy(op.substr(3));
  auto out = std::make_unique<char[]>(static_cast<size_t>(size));
  const char* cursor = text.get();
  char result = vars.expand(out.get(), size, cursor, stop);
  if (std::strlen(out.get()) >= static_cast<size_t>(size)) std::abort();
  if (cursor < text.get() || cursor > text.get() + std::strlen(text.get())) std::abort();
  if (result != 0 && result != stop) std::abort();
}

void run(VAR& vars, const std::string& op) {
  if (op.empty()) return;
  // A command text is one script line: at most 254 bytes.
  std::string text = op.substr(1, 254);
  switch (op[0]) {
    case 'L':
      vars.set_line(exact_copy(text.substr(0, 254) + "\n").get());
      break;
    case 'C':
      vars.add_capture(exact_copy(text).get());
      break;
    case 'S':
      vars.storeUvar(exact_copy(text).get());
      break;
    case 'E':
      expand(vars, op.substr(0, 257));
      break;
    case 'K':
      vars.clear();
      break;
    default:
      break;
  }
  if (vars.variable_count() > kMaxVariables || vars.capture_count() > kCaptureSlots) std::abort();
}

struct QuietBoxes {
  QuietBoxes() { platform::set_message_box_seam(&boxes); }
  platform::RecordingMessageBoxes boxes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietBoxes quiet;
  quiet.boxes.clear();
  auto vars = std::make_unique<VAR>();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  try {
    while (start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      run(*vars, input.substr(start, end - start));
      start = end + 1;
    }
  } catch (const support::FatalError&) {
    // Too many variables, a name too long, a STORE without its $NAME: the program ends.
  }
  return 0;
}
