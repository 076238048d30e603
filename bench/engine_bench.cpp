// The engine's work per log line: reading it, walking the blocks of a realistic script for it
// (run_blocks), and sending it to the output buffer or the rest file (write_line). The log is a
// capture written by snipex-loggen, the script the throughput benchmark's bench.scr; both live
// in a temporary prefix for the length of the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "capture_writer.h"
#include "engine/commands.h"
#include "engine/run_driver.h"
#include "engine/split_engine.h"
#include "engine/line_routing.h"
#include "platform/dos/dos_names.h"
#include "text_sink.h"

namespace {

constexpr std::uint64_t kLogBytes = 8u << 20;
constexpr std::uint64_t kLogSeed = 1;
constexpr AbortMode kNoFilesOpened = AbortMode::kStopAtOnce;  // OPEN opens no file
constexpr int kLinesPerOutput = 40;    // bench.scr's outputs hold some 40 lines between OPENs
constexpr long long kOutputLimit = 64ll << 20;  // the output file is begun again past this size
constexpr char kLogName[] = "B.LOG";

// A temporary prefix with the log C:\LOGS\B.LOG, the script C:\SCR\BENCH.SCR and C:\OUT.
class Workspace {
 public:
  Workspace() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "snipex-engine-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root_ = tmpl;
    for (const char* dir : {"/drive_c/windows", "/drive_c/LOGS", "/drive_c/SCR", "/drive_c/OUT", "/dosdevices"})
      std::filesystem::create_directories(root_ + dir);
    std::filesystem::copy_file(SNIPEX_BENCH_SCRIPT, root_ + "/drive_c/SCR/BENCH.SCR");
    write_log(root_ + "/drive_c/LOGS/" + kLogName);
    dos::use_prefix(root_);
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  static void write_log(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    {
      loggen::TextSink sink(file);
      loggen::CaptureWriter writer(kLogSeed, sink);
      while (sink.size() < kLogBytes) writer.session();
      if (!sink.flush()) std::abort();
    }
    std::fclose(file);
  }

  std::string root_;
};

void use_workspace() { static Workspace workspace; }

// The engine as start_log leaves it for the generated log, without a rest file.
class Split {
 public:
  Split() : e(settings) {
    use_workspace();
    dos::change_dir("C:\\LOGS");
    std::strcpy(settings.Script, "C:\\SCR\\BENCH.SCR");
    std::strcpy(settings.OutDir, "C:\\OUT\\");
    settings.LogDisp = 0;
    e.log.set_dir("C:\\LOGS");
    if (!e.start_log(kLogName)) std::abort();
  }
  ~Split() { e.log.close(); }

  /// The next line, from the start again at the end of the log; its length.
  int next_line() {
    if (!e.log.next()) {
      e.log.close();
      e.log.open(kLogName);
      e.log.next();
    }
    return e.log.line_length(0);
  }

  Settings settings;
  SplitEngine e;
};

void report(benchmark::State& state, long long bytes) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

// Reading alone, to set the others against.
void BM_next_line(benchmark::State& state) {
  Split split;
  long long bytes = 0;
  for (auto _ : state) bytes += split.next_line();
  report(state, bytes);
}
BENCHMARK(BM_next_line);

// The block walk and the chosen block's commands, for every line of the log. OPEN opens no
// file here (abort mode 1), so that no file system work is timed; the rest goes nowhere.
void BM_run_blocks(benchmark::State& state) {
  Split split;
  File* current = nullptr;
  long long bytes = 0;
  for (auto _ : state) {
    bytes += split.next_line();
    int to_output = 1;
    current = run_blocks(split.e, current, to_output, kNoFilesOpened);
    split.e.routing.write_line(nullptr);
  }
  report(state, bytes);
}
BENCHMARK(BM_run_blocks);

// Lines into the output buffer, which is written out to a file every few dozen lines as
// OPEN and CLOSE write it: the copy into the buffer and the newline conversion on the way out.
void BM_write_line_to_output(benchmark::State& state) {
  Split split;
  SplitEngine& e = split.e;
  OpenFile out = open_file("C:\\OUT\\O.TXT", "w");
  long long bytes = 0;
  long long since_start = 0;
  int buffered = 0;
  for (auto _ : state) {
    int length = split.next_line();
    bytes += length;
    since_start += length;
    e.routing.write_line(out.get());
    if (++buffered < kLinesPerOutput) continue;
    e.output.write_all(out.get(), "%s");
    e.output.clear();
    buffered = 0;
    if (since_start < kOutputLimit) continue;
    out.close();
    out = open_file("C:\\OUT\\O.TXT", "w");
    since_start = 0;
  }
  e.output.clear();
  out.close();
  report(state, bytes);
}
BENCHMARK(BM_write_line_to_output);

// Lines straight into the rest file, as every line that no output takes goes.
void BM_write_line_to_rest(benchmark::State& state) {
  Split split;
  SplitEngine& e = split.e;
  e.routing.start_rest("C:\\OUT\\REST.TXT");
  long long bytes = 0;
  long long since_start = 0;
  for (auto _ : state) {
    int length = split.next_line();
    bytes += length;
    since_start += length;
    e.routing.write_line(e.routing.rest_output());
    if (since_start < kOutputLimit) continue;
    e.routing.rest.close();
    e.routing.start_rest("C:\\OUT\\REST.TXT");
    since_start = 0;
  }
  e.routing.rest.close();
  report(state, bytes);
}
BENCHMARK(BM_write_line_to_rest);

}  // namespace

BENCHMARK_MAIN();
