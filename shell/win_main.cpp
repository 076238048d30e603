// Start-up and shutdown: the engine's objects in their order, the refusal of a second
// instance, the application's run and the settings written back at the end.
#include "shell/win_main.h"

#include <iostream>
#include <string>

#include "engine/split_engine.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "platform/windows/application.h"
#include "shell/prefix_setup.h"
#include "shell/snipex_app.h"
#include "shell/terminal_answers.h"
#include "support/fatal_error.h"

namespace {

constexpr char kAppName[] = "Snipex";
constexpr char kAlreadyRunning[] = "Snipexは、既に起動されています。";

}  // namespace

int WinMain(win::HINSTANCE instance, win::HINSTANCE previous_instance, const char* command_line, int show_command) {
  // The settings and the engine (LOG, ScriptStore, VAR and the output LineBuffer, in this
  // order) are made here, once the desktop's boxes are in place, so that a failure among them
  // is shown there.
  Settings settings;
  SplitEngine engine(settings);
  if (previous_instance) {
    platform::MessageBox(nullptr, kAlreadyRunning, kAppName, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
  }
  TSnipexApp app(kAppName, instance, previous_instance, command_line, show_command, engine);
  settings.set_command_line(command_line ? command_line : "");
  app.Run();
  settings.write_settings();
  // A failure in the middle of a log left it unfinished: the engine, going now, closes what the
  // run held and throws the half-written rest away.
  return app.Status;
}

int snipex_main(int argc, char** argv) {
  if (answer_on_terminal(argc, argv)) return 0;
  std::string prefix = dos::default_prefix();
  std::string error;
  if (!make_missing_prefix(prefix, find_samples(), error)) std::cerr << "snipex: " << error << std::endl;
  dos::use_prefix(prefix);
  try {
    return win::start_program(argc, argv, WinMain);
  } catch (const support::FatalError& fatal) {
    // Raised outside the application's loop: among the engine's objects, or while the
    // settings were written back. Its box has been shown.
    return fatal.status;
  }
}
