// snipex-loggen: writes a large capture log for the throughput benchmark.
//
//   snipex-loggen [--seed N] [--size SIZE] [--kind archive|lists|steady|messages] OUT.LOG
//
// The same seed, size and kind always give the same bytes. The log ends after the first
// session that reaches SIZE, so it is a little longer than asked.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "capture_writer.h"
#include "text_sink.h"
#include "vocabulary.h"

namespace {

// Goes to standard output with exit code 0 when help is asked for, and to standard error with exit
// code 2 when the options cannot be parsed.
constexpr const char* kUsage =
    "usage: snipex-loggen [--seed N] [--size SIZE] [--kind archive|lists|steady|messages] OUT.LOG\n"
    "  Writes a capture log of a made-up online service in code page 932 with CR LF.\n"
    "  --seed N     seed of the generator (default 1); the same seed gives the same log\n"
    "  --size SIZE  at least this many bytes, ending with a whole session (default 10M);\n"
    "               K, M and G multiply by 1024, 1024^2 and 1024^3\n"
    "  --kind KIND  archive (default): the board list most evenings, 3 to 10 boards read,\n"
    "               some 120 KB a session; lists: the board list at every session, 1 to 3\n"
    "               of 5 followed boards read, some 30 KB a session; steady: as lists, with\n"
    "               the same board list at every session; messages: 200 to 400 one-line\n"
    "               messages a session, some 90 bytes each, numbered through the log\n"
    "  OUT.LOG      the file to write, or - for standard output\n";
// The same value as `--size 10M`, 10485760 bytes; the default named in the usage text has to be
// kept in step by hand.
constexpr std::uint64_t kDefaultSize = 10ull << 20;

// `out` has no default: left empty it means no output was named, which `parse_options` rejects.
struct Options {
  std::uint64_t seed = 1;
  std::uint64_t size = kDefaultSize;
  loggen::LogKind kind = loggen::LogKind::archive;
  std::string out;
};

// Reads digits with an optional unit letter: "10M" drops the M, collects 10 and returns 10 *
// 1048576 = 10485760. Signs, blanks and fractions give nullopt.
std::optional<std::uint64_t> parse_size(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A unit of 1 doubles as the mark for "no suffix", so the last character is removed only when it
  // was a letter.
  std::uint64_t unit = 1;
  switch (text.back()) {
    case 'K': case 'k': unit = 1ull << 10; break;
    case 'M': case 'm': unit = 1ull << 20; break;
    case 'G': case 'g': unit = 1ull << 30; break;
    default: break;
  }
  if (unit != 1) text.remove_suffix(1);
  // Tested again after the suffix is gone, since a lone "K" has no digits left.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value * unit;
}

std::optional<loggen::LogKind> parse_kind(std::string_view text) {
  if (text == "archive") return loggen::LogKind::archive;
  if (text == "lists") return loggen::LogKind::lists;
  if (text == "steady") return loggen::LogKind::steady;
  if (text == "messages") return loggen::LogKind::messages;
  return std::nullopt;
}

// Options and the output name may come in any order, and a repeated option overrides the earlier
// one. Any error gives nullopt.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The seed goes through `parse_size` too, so `--seed 2K` means 2048. An option without a value
    // after it fails this test and is rejected below as an unknown dash argument.
    if ((arg == "--seed" || arg == "--size") && i + 1 < argc) {
      std::optional<std::uint64_t> value = parse_size(argv[++i]);
      if (!value) return std::nullopt;
      (arg == "--seed" ? options.seed : options.size) = *value;
    } else if (arg == "--kind" && i + 1 < argc) {
      std::optional<loggen::LogKind> kind = parse_kind(argv[++i]);
      if (!kind) return std::nullopt;
      options.kind = *kind;
    } else if (arg.starts_with("-") && arg != "-") {
      return std::nullopt;
    } else if (options.out.empty()) {
      options.out = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.out.empty()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; beside others, `parse_options` refuses it.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Checked before the output is opened, so a wrong build does not truncate an existing log.
  if (!loggen::words::texts_are_cp932()) {
    std::fputs("snipex-loggen: built without -fexec-charset=CP932; build it with g++\n", stderr);
    return 1;
  }
  bool to_stdout = options->out == "-";
  // Binary mode keeps the CR LF written by the sink as it is on every platform.
  std::FILE* file = to_stdout ? stdout : std::fopen(options->out.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "snipex-loggen: %s: %s\n", options->out.c_str(), std::strerror(errno));
    return 1;
  }
  bool written = false;
  {
    // The sink's destructor flushes to `file`, so this block must end before the file is closed.
    loggen::TextSink sink(file);
    loggen::CaptureWriter writer(options->seed, sink, options->kind);
    while (sink.size() < options->size && !sink.failed()) writer.session();
    // Also false when an earlier piece failed, as the sink remembers it. A log smaller than one
    // piece is first written here.
    written = sink.flush();
  }
  // Closing can still fail while stdio hands over its last bytes, so its result counts as well.
  if (!to_stdout && std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "snipex-loggen: %s: write failed\n", options->out.c_str());
    return 1;
  }
  return 0;
}
