// Memory and speed of reading a large log through LOG: the resident set must stay flat
// however long the log is, since LOG holds at most 20 lines in fixed slots.
//
//   log_memory_bench [MEGABYTES]   (default 1024)
//
// Generates a log of that size in a temporary prefix (lines of 40 to 120 bytes with CR LF,
// Shift-JIS text among them, now and then a line over 255 bytes), reads it with open and
// next until the end, and reports peak resident memory before, during and after, and the
// throughput. The temporary prefix is removed afterwards.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "platform/dos/dos_names.h"
#include "support/text.h"

namespace {

constexpr long long kMegabyte = 1024 * 1024;
constexpr int kLongLineEvery = 400;  // one line in this many is longer than a slot
constexpr int kSamples = 10;         // resident memory is sampled at each tenth of the log

// <chrono> cannot be used here: its micro sign has no code page 932 form.
double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long peak_resident_kb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A small, fixed pseudo-random sequence, so every run reads the same log.
struct Random {
  unsigned long long state = 88172645463325252ull;
  unsigned next(unsigned bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<unsigned>(state % bound);
  }
};

// Words of a capture of an online service: ASCII and double-byte characters (CP932 bytes).
const char* const kWords[] = {
    "From:",  "Subject:", "Re:",      "1995/05/25", "12:34:56", "SYSOP",   "#0042",
    "\x83\x8d\x83\x4f",                  // log
    "\x89\xef\x8b\x63\x8e\xba",          // conference room
    "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd",  // greeting
    "\x93\x8a\x8d\x65",                  // posting
    "\x81\x79\x92\x8d\x88\xd3\x81\x7a",  // [notice]
    "message", "board",   "reply",    "the",        "of",       "and",     "online",
};
constexpr unsigned kWordCount = sizeof kWords / sizeof kWords[0];

std::string make_line(Random& random, long long number) {
  unsigned target = number % kLongLineEvery == 0 ? 256 + random.next(1000) : 40 + random.next(81);
  std::string line;
  while (line.size() < target) {
    line += kWords[random.next(kWordCount)];
    line += ' ';
  }
  line.resize(target);
  // Never end a line on half a double-byte character.
  size_t i = 0;
  while (i < line.size()) i += is_lead_byte(line[i]) ? 2 : 1;
  if (i > line.size()) line.back() = '.';
  return line + "\r\n";
}

struct Generated {
  long long bytes = 0;
  long long lines = 0;
};

Generated generate_log(const std::string& host_path, long long size) {
  FILE* out = std::fopen(host_path.c_str(), "wb");
  if (!out) {
    std::perror(host_path.c_str());
    std::exit(1);
  }
  Random random;
  long long written = 0;
  long long number = 1;
  std::string block;
  while (written < size) {
    block.clear();
    while (block.size() < 1 << 20 && written + static_cast<long long>(block.size()) < size)
      block += make_line(random, number++);
    std::fwrite(block.data(), 1, block.size(), out);
    written += static_cast<long long>(block.size());
  }
  std::fclose(out);
  return {written, number - 1};
}

std::string make_prefix() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "snipex-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  std::filesystem::create_directories(tmpl + "/drive_c/windows");
  std::filesystem::create_directories(tmpl + "/drive_c/LOGS");
  std::filesystem::create_directories(tmpl + "/dosdevices");
  return tmpl;
}

// What is resident now, from /proc; ru_maxrss only ever grows.
long current_resident_kb() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Sample {
  long peak_kb = 0;
  long current_kb = 0;
};

Sample sample_memory() { return {peak_resident_kb(), current_resident_kb()}; }

struct ReadResult {
  long long pieces = 0;
  long long bytes = 0;
  int samples = 0;
  Sample during[kSamples] = {};
};

ReadResult read_log(LOG& log, long long size) {
  ReadResult result;
  long long step = size / kSamples;
  log.open("BIG.LOG");
  while (log.next()) {
    ++result.pieces;
    result.bytes += log.line_length(0);
    if (result.samples < kSamples - 1 && result.bytes >= step * (result.samples + 1))
      result.during[result.samples++] = sample_memory();
  }
  log.close();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long long megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
  if (megabytes <= 0) {
    std::fprintf(stderr, "usage: %s [MEGABYTES]\n", argv[0]);
    return 2;
  }
  std::string root = make_prefix();
  dos::use_prefix(root);
  std::printf("generating %lld MB in %s ...\n", megabytes, root.c_str());
  Generated log_made = generate_log(root + "/drive_c/LOGS/BIG.LOG", megabytes * kMegabyte);
  long long size = log_made.bytes;

  Sample before = sample_memory();
  LOG log;
  log.set_dir("C:\\LOGS");
  double start = now_seconds();
  ReadResult result = read_log(log, size);
  double seconds = now_seconds() - start;

  // Every line ends in CR LF, and text mode drops the CR: each byte read exactly once.
  long long expected = size - log_made.lines;
  std::printf("log file        %lld bytes, %lld lines; read %lld bytes without CRs (%s)\n", size,
              log_made.lines, result.bytes, result.bytes == expected ? "each byte once" : "MISMATCH");
  std::printf("pieces read     %lld (line_count %lld)\n", result.pieces, log.line_count);
  std::printf("time            %.3f s, %.1f MB/s, %.1f M pieces/s\n", seconds, size / seconds / kMegabyte,
              result.pieces / seconds / 1e6);
  Sample after = sample_memory();
  std::printf("resident        peak (ru_maxrss)  current\n");
  std::printf("  before        %8ld KB     %8ld KB\n", before.peak_kb, before.current_kb);
  for (int i = 0; i < result.samples; ++i)
    std::printf("  at %3d%%       %8ld KB     %8ld KB\n", (i + 1) * 100 / kSamples, result.during[i].peak_kb,
                result.during[i].current_kb);
  std::printf("  after         %8ld KB     %8ld KB\n", after.peak_kb, after.current_kb);
  std::printf("peak growth     %ld KB\n", after.peak_kb - before.peak_kb);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
