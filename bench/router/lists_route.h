// The routing of lists.scr (bench/throughput) for the logs of the lists kind, by hand.
#pragma once

#include <memory>

#include "route.h"

namespace router {

std::unique_ptr<Route> make_lists_route(LogWindow& log, OutputFiles& files);

}  // namespace router
