// The program's entry points: WinMain, as the platform calls it, and main's body.
#pragma once

#include "platform/windows/win_types.h"

/// Makes the engine's objects, refuses to run beside another instance (status 0), runs the
/// application and writes the settings back; gives 0, or 1 after a fatal error.
int WinMain(win::HINSTANCE instance, win::HINSTANCE previous_instance, const char* command_line, int show_command);

/// Answers --help and --version on the terminal; otherwise makes a missing prefix with its
/// samples, then starts the desktop and WinMain.
int snipex_main(int argc, char** argv);
