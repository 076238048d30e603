// The application object over QApplication, and the program's entry.
#include "platform/windows/application.h"

#include <QApplication>

#include <cstdio>
#include <exception>

#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "platform/windows/failure.h"
#include "platform/windows/instance_lock.h"
#include "platform/windows/qt_message_boxes.h"
#include "platform/windows/window_report.h"

namespace win {
namespace {

// Held in UTF-8 and turned into code page 932 when the box is shown.
constexpr char8_t kCannotMakeWindow[] = u8"ウィンドウを作成できません。";
constexpr int kFailureStatus = 1;

TApplication*& current() {
  static TApplication* app = nullptr;
  return app;
}

// QApplication keeps a reference to argc and the argv array for its whole life.
int desktop_argc = 1;
char desktop_name[] = "snipex";
char* desktop_argv[] = {desktop_name, nullptr};

// Fatal errors have shown their box already; anything else is at least named on the terminal.
void tell_unexpected(const std::exception_ptr& failure) {
  // Rethrowing is how the type behind an exception_ptr is found. Anything not derived from
  // std::exception ends in the empty handler and prints nothing.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "snipex: %s\n", e.what());
  } catch (...) {
  }
}

}  // namespace

// Only the addresses of the two objects matter: they give two handles that are not null and differ
// from each other.
struct Instance {
  int unused;
};
static const Instance this_instance{0};
static const Instance other_instance{0};
const HINSTANCE kThisInstance = &this_instance;
const HINSTANCE kOtherInstance = &other_instance;

TApplication::TApplication(const char* name, HINSTANCE instance, HINSTANCE previous_instance,
                           const char* command_line, int show_command)
    : Name(name ? name : ""),
      hInstance(instance),
      hPrevInstance(previous_instance),
      lpCmdLine(command_line ? command_line : ""),
      nCmdShow(show_command) {
  // Under start_program a QApplication exists already and is used as it is; otherwise this object
  // makes and owns one, as Qt allows one at a time.
  if (!QApplication::instance()) own_desktop_ = std::make_unique<QApplication>(desktop_argc, desktop_argv);
  current() = this;
}

// The order matters: windows go first, then the deletions Qt has put off, while current() still
// finds this object, and the QApplication last, because widgets cannot outlive it.
TApplication::~TApplication() {
  delete MainWindow;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // An application object made later may have taken the place; it is then left there.
  if (current() == this) current() = nullptr;
  own_desktop_.reset();
}

void TApplication::InitMainWindow() {}

bool TApplication::CanClose() { return !MainWindow || MainWindow->CanClose(); }

// Reads the parent of `window` for the box's owner, so it must be called before the window is
// deleted.
void TApplication::report_window_failure(TWindowsObject* window) {
  std::string text = platform::utf8_to_cp932(reinterpret_cast<const char*>(kCannotMakeWindow));
  platform::MessageBox(window->Parent, text.c_str(), Name.c_str(), platform::MB_OK | platform::MB_ICONSTOP);
}

TWindowsObject* TApplication::MakeWindow(TWindowsObject* window) {
  if (!window) return nullptr;
  if (window->Create()) return window;
  report_window_failure(window);
  delete window;
  return nullptr;
}

// A null dialog gives -1 without a box. The unique_ptr deletes the dialog even when Execute
// throws, and the box is shown while the dialog still exists.
int TApplication::ExecDialog(TWindowsObject* dialog) {
  if (!dialog) return -1;
  std::unique_ptr<TWindowsObject> owned(dialog);
  int result = dialog->Execute();
  if (result < 0) report_window_failure(dialog);
  owned.reset();
  // A failure inside the dialog's loop stops the handler that opened it as well.
  detail::rethrow_failure();
  return result;
}

void TApplication::main_window_destroyed() {
  // Outside the loop there is nothing to end. Run does not read the code given here; it leaves
  // Status as it is.
  if (running_) QCoreApplication::exit(Status);
}

void TApplication::Run() {
  // Otherwise Qt would end the loop by itself when the last visible window closed; here the
  // destruction of the main window decides.
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    InitMainWindow();
    if (!MainWindow || !MakeWindow(MainWindow)) {
      Status = kFailureStatus;
      return;
    }
    MainWindow->Show(nCmdShow);
  } catch (...) {
    tell_unexpected(std::current_exception());
    Status = kFailureStatus;
    return;
  }
  running_ = true;
  QApplication::exec();
  running_ = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Exceptions must not pass through Qt's event loop, so a handler's exception is kept until the
  // loop has returned and is reported here.
  if (std::exception_ptr failure = detail::take_failure()) {
    tell_unexpected(failure);
    Status = kFailureStatus;
  }
}

TApplication* GetApplicationObject() { return current(); }

bool message_loop_running() { return current() && current()->running_; }

int start_program(int argc, char** argv, WinMainFunction win_main) {
  QApplication desktop(argc, argv);
  start_window_report();
  std::string command_line;
  // Starts at 1 to leave out the program's name: arguments `a` and `b` give "a b", and none give
  // an empty string.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += platform::utf8_to_cp932(argv[i]);
  }
  QtMessageBoxes boxes;
  platform::ScopedMessageBoxSeam seam(&boxes);
  InstanceLock lock(dos::prefix_dir());
  HINSTANCE previous = lock.another_instance() ? kOtherInstance : nullptr;
  return win_main(kThisInstance, previous, command_line.c_str(), SW_SHOWNORMAL);
}

}  // namespace win
