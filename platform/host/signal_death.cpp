#include "platform/host/signal_death.h"

#include <signal.h>
#include <unistd.h>

namespace dos {

void die_by_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signal_number);
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // only if the signal could not end the program
}

}  // namespace dos
