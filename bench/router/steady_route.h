// The routing of steady.scr (bench/throughput) for the logs of the steady kind, by hand.
#pragma once

#include <memory>

#include "route.h"

namespace router {

std::unique_ptr<Route> make_steady_route(LogWindow& log, OutputFiles& files);

}  // namespace router
