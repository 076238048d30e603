// fatal_error: the box, then the unwinding to whoever runs the program.
#include "support/fatal_error.h"

#include "platform/message_box.h"

namespace {
bool raised = false;
}

namespace support {
bool fatal_error_raised() { return raised; }
void reset_fatal_error() { raised = false; }
}  // namespace support

void fatal_error(const char* message) {
  raised = true;
  platform::MessageBox(platform::main_window, message, kFatalCaption, platform::MB_OK);
  throw support::FatalError{};
}
