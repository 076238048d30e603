// The application object of the program.
#include "shell/snipex_app.h"

#include "platform/dialogs/message_box.h"
#include "shell/main_dialog.h"
#include "shell/resources.h"

TSnipexApp::TSnipexApp(const char* name, win::HINSTANCE instance, win::HINSTANCE previous_instance,
                       const char* command_line, int show_command, SplitEngine& engine)
    : TApplication(name, instance, previous_instance, command_line, show_command), engine_(engine) {
  // Set before InitMainWindow runs, since the main dialog is created there from its resource name.
  win::set_resources(&snipex_resources());
}

void TSnipexApp::InitMainWindow() {
  auto* main = new TMainDialog(nullptr, kMainDialogName, engine_);
  // Makes this dialog the one told when the session ends.
  main->watch_session();
  MainWindow = main;
  // Message boxes take their parent window from this pointer, so it must be kept equal to
  // MainWindow.
  platform::main_window = MainWindow;
}
