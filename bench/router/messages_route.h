// The routing of messages.scr (bench/throughput) for the logs of the messages kind, by hand.
#pragma once

#include <memory>

#include "route.h"

namespace router {

std::unique_ptr<Route> make_messages_route(LogWindow& log, OutputFiles& files);

}  // namespace router
