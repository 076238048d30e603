// Signals reach the program's thread through a pipe that the handler writes the signal's
// number to and a socket notifier reads; the lost X connection through exit's handlers, as the
// desktop layer ends the program from inside its loop then.
#include "platform/windows/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/cp932/cp932.h"
#include "platform/dialogs/message_box.h"
#include "platform/host/scratch_file.h"
#include "platform/host/signal_death.h"
#include "platform/windows/application.h"

namespace win {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t signals_seen = 0;
volatile std::sig_atomic_t first_signal = 0;
SessionEndHandler session_handler = nullptr;

void on_end_signal(int signal_number) {
  signals_seen = signals_seen + 1;
  if (signals_seen == 1) {
    first_signal = signal_number;
    unsigned char number = static_cast<unsigned char>(signal_number);
    ssize_t written = write(signal_pipe[1], &number, 1);
    (void)written;  // the pipe is empty until then: the byte fits
    return;
  }
  dos::remove_scratch_files();
  dos::die_by_signal(first_signal);
}

void read_signal(int fd) {
  unsigned char number = 0;
  if (read(fd, &number, 1) == 1 && session_handler) session_handler(number);
}

// exit() from inside the message loop is the desktop layer's end on a lost X connection; the
// program's own end leaves the loop first.
void at_exit() {
  if (message_loop_running() && session_handler) session_handler(0);
}

int decline(unsigned style) {
  switch (style & platform::MB_BUTTONS) {
    case platform::MB_OK:
      return platform::IDOK;
    case platform::MB_YESNO:
      return platform::IDNO;
    default:
      return platform::IDCANCEL;
  }
}

class UnaskedBoxes : public platform::MessageBoxSeam {
 public:
  int show(const platform::MessageBoxRequest& box) override {
    std::fprintf(stderr, "snipex: %s: %s\n", platform::cp932_to_utf8(box.caption).c_str(),
                 platform::cp932_to_utf8(box.text).c_str());
    return decline(box.style);
  }
};

}  // namespace

void watch_session_end(SessionEndHandler handler) {
  session_handler = handler;
  if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { read_signal(signal_pipe[0]); });
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int s : kEndSignals) sigaction(s, &action, nullptr);
  std::atexit(at_exit);
}

void answer_boxes_unasked() {
  static UnaskedBoxes unasked;
  platform::set_message_box_seam(&unasked);
}

}  // namespace win
