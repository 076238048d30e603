// The failure of a handler: remembered, the event loops left, and raised again where it belongs.
//
// An exception must not cross Qt's event loop. The door of handlers (detail::deliver) keeps it
// here and leaves every running loop; a modal dialog or box raises it again once its own loop
// has returned, so the handler that opened it goes no further either. The application takes
// it at the end of its loop and ends with status 1.
#pragma once

#include <exception>

namespace win::detail {

void record_failure(std::exception_ptr failure);
bool failure_pending();
/// Raises the recorded failure again, if there is one.
void rethrow_failure();
/// Hands the recorded failure over and forgets it.
std::exception_ptr take_failure();

}  // namespace win::detail
