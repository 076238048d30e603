// fatal_error: the box, then the unwinding to whoever runs the program.
#include "support/fatal_error.h"

#include "platform/dialogs/message_box.h"

void fatal_error(const char* message) {
  platform::MessageBox(platform::main_window, message, kFatalCaption, platform::MB_OK);
  throw support::FatalError{};
}
