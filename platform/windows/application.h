// TApplication: the program object with its main window, message loop and exit status, and the
// entry that hands a program's WinMain its instance, command line and show command.
#pragma once

#include <memory>
#include <string>

#include "platform/windows/windows_object.h"

class QApplication;

namespace win {

class TApplication {
 public:
  /// `name` is the caption of the platform's own error boxes.
  TApplication(const char* name, HINSTANCE instance, HINSTANCE previous_instance, const char* command_line,
               int show_command);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  /// InitMainWindow, makes and shows the main window, and runs the message loop until the
  /// main window is destroyed. A handler's exception (a fatal error) ends the loop, and any
  /// exception sets Status to 1; a main window that cannot be made is told in a box.
  void Run();
  /// Sets MainWindow; the default makes none, and Run then ends at once.
  virtual void InitMainWindow();
  /// Asked by the exit command before the main window closes: the main window's CanClose.
  virtual bool CanClose();

  /// Makes `window` as a modeless window; on failure tells it in a box, deletes the object
  /// and gives none.
  TWindowsObject* MakeWindow(TWindowsObject* window);
  /// Runs `dialog` modally and deletes it; gives its result, or -1 when it cannot be made.
  int ExecDialog(TWindowsObject* dialog);

  std::string Name;
  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;
  std::string lpCmdLine;
  int nCmdShow;
  TWindowsObject* MainWindow = nullptr;
  /// 0, or 1 after a failure; returned by the program's WinMain.
  int Status = 0;

  /// Called when the main window has been destroyed: the message loop ends.
  void main_window_destroyed();

 private:
  friend bool message_loop_running();
  void report_window_failure(TWindowsObject* window);

  std::unique_ptr<QApplication> own_desktop_;
  bool running_ = false;
};

/// True while an application's Run is in its message loop.
bool message_loop_running();

/// The application object while one exists, else none.
TApplication* GetApplicationObject();

using WinMainFunction = int (*)(HINSTANCE instance, HINSTANCE previous_instance, const char* command_line,
                                int show_command);

/// The program's main: starts the desktop (Qt takes its own options from argv), shows boxes in
/// Qt windows, tests for a running instance with the lock of the prefix, and calls `win_main`
/// with the other arguments joined by spaces (in code page 932) and SW_SHOWNORMAL.
int start_program(int argc, char** argv, WinMainFunction win_main);

}  // namespace win
