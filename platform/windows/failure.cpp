// The recorded failure, and the leaving of the loops.
#include "platform/windows/failure.h"

#include <QCoreApplication>
#include <QThread>

namespace win::detail {
namespace {

std::exception_ptr& pending() {
  static std::exception_ptr failure;
  return failure;
}

}  // namespace

void record_failure(std::exception_ptr failure) {
  if (!pending()) pending() = failure;
  // Only running loops are told: leaving no loop would make the next one return at once.
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(1);
}

bool failure_pending() { return static_cast<bool>(pending()); }

void rethrow_failure() {
  if (pending()) std::rethrow_exception(pending());
}

std::exception_ptr take_failure() {
  std::exception_ptr failure = pending();
  pending() = nullptr;
  return failure;
}

}  // namespace win::detail
