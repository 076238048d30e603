// snipex-router: the routing of the throughput benchmark's scripts written by hand, the peer
// that snipex-split is measured against: the log read a mebibyte at a time, its lines kept as
// views into the block read and copied once, into 64 KiB output buffers, with CR LF; index
// files updated with the engine's file operations and merge.
//
//   snipex-router --route bench|lists|steady|words|messages --out-dir DIR --rest FILE LOG
//
// Writes into DIR what `snipex-split --script=ROUTE.scr` writes there, and into FILE the rest
// of the log, as snipex-split leaves it in the log's place. It routes the logs that
// snipex-loggen writes (of the archive kind for bench and words, of the kind of the route's
// name for the others): lines end in CR LF, and no CR stands elsewhere and no 0x1A anywhere,
// which the engine would drop or end the log at.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bench_route.h"
#include "lists_route.h"
#include "log_window.h"
#include "messages_route.h"
#include "output_files.h"
#include "steady_route.h"

namespace {

constexpr const char* kUsage =
    "usage: snipex-router --route bench|lists|steady|words|messages --out-dir DIR --rest FILE LOG\n";

using MakeRoute = std::unique_ptr<router::Route> (*)(router::LogWindow&, router::OutputFiles&);

struct RouteName {
  std::string_view name;
  MakeRoute make;
};

constexpr RouteName kRoutes[] = {
    {"bench", router::make_bench_route},   {"lists", router::make_lists_route},
    {"steady", router::make_steady_route}, {"words", router::make_words_route},
    {"messages", router::make_messages_route},
};

MakeRoute route_named(std::string_view name) {
  for (const RouteName& route : kRoutes)
    if (route.name == name) return route.make;
  return nullptr;
}

struct Options {
  std::string route, out_dir, rest, log;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string* value = arg == "--route"     ? &o.route
                         : arg == "--out-dir" ? &o.out_dir
                         : arg == "--rest"    ? &o.rest
                                              : nullptr;
    if (value && i + 1 < argc)
      *value = argv[++i];
    else if (!arg.starts_with("-") && o.log.empty())
      o.log = arg;
    else
      return false;
  }
  return route_named(o.route) && !o.out_dir.empty() && !o.rest.empty() && !o.log.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int fd = ::open(options.log.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) router::fail(options.log);
  router::LogWindow log(fd);
  router::OutputFiles files(options.out_dir, options.rest);
  std::unique_ptr<router::Route> route = route_named(options.route)(log, files);
  if (!route->run()) router::fail(options.log);
  if (!files.close_all()) router::fail(options.out_dir);
  ::close(fd);
  return 0;
}
