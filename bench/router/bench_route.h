// The routings of bench.scr and words.scr (bench/throughput) for the logs of the archive
// kind, by hand.
#pragma once

#include <memory>

#include "route.h"

namespace router {

std::unique_ptr<Route> make_bench_route(LogWindow& log, OutputFiles& files);
std::unique_ptr<Route> make_words_route(LogWindow& log, OutputFiles& files);

}  // namespace router
