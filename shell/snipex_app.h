// TSnipexApp: the application object, whose main window is the TMainDialog.
#pragma once

#include "platform/windows/application.h"

class SplitEngine;

class TSnipexApp : public win::TApplication {
 public:
  /// Also makes the program's resources the platform's. The main window runs its batches on
  /// `engine`, which outlives the application.
  TSnipexApp(const char* name, win::HINSTANCE instance, win::HINSTANCE previous_instance, const char* command_line,
             int show_command, SplitEngine& engine);
  /// The TMainDialog from the dialog "Snipex", as MainWindow and platform::main_window.
  void InitMainWindow() override;

 private:
  SplitEngine& engine_;
};
