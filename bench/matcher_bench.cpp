// match_line over the patterns and lines of a message-board log, and proof that it allocates
// nothing: every allocation of the process is counted and the timed loops report theirs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "script/matcher.h"
#include "script/var.h"

namespace {
std::atomic<long> allocations{0};
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNIPEX_BENCH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SNIPEX_BENCH_ASAN 1
#endif

#if defined(SNIPEX_BENCH_ASAN)
// The sanitizer owns malloc, and tells of every allocation through its hook (declared here
// because g++ installs the runtime without its interface headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, std::size_t),
                                                         void (*on_free)(const volatile void*));
namespace {
void count_allocation(const volatile void*, std::size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }
void ignore_free(const volatile void*) {}
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free);
}  // namespace
#else
// Counting at malloc catches operator new as well as any C allocation.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* old, std::size_t size);
extern "C" void* malloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* old, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(old, size);
}
#endif

namespace {

// Patterns of the kind a script for a message-board log uses.
const char* const kPatterns[] = {
    "No.# *",
    "From: @@@@@@@@",
    "*:",
    "%#",
    "'-----'",
    "Subject: *\n",
    "Date: Z9/99/99",
    "No.# * Z9/99/99 Z9:99",
    "件名：*\n",
    "発言者：@@@@@@@@",
    "'[会議室]' *",
    "#: *",
    "%'■' *",
    "*に関するお知らせ",
    "Re: *\n",
    "\\*\\*\\* *",
    "TITLE: *",
    "??????????",
    "%No.#",
    "\n",
};

// Message headers, Japanese body text and the lines of a board list.
const char* const kLines[] = {
    "No.1234 SNIPEX01 93/05/25 21:04 引越しのお知らせ\n",
    "From: PFE01234 山田太郎\n",
    "Subject: 会議室の移転について\n",
    "Date: 93/05/25\n",
    "件名：会議室の移転について\n",
    "発言者：PFE01234\n",
    "　今日は良い天気ですね。明日も晴れるといいのですが。\n",
    "そろそろ夏休みの計画を立てないといけません。皆さんはどうしますか？\n",
    "  12: 雑談会議室                                 (  345)\n",
    "   3: 質問箱\n",
    "-----------------------------------------------------------\n",
    "[会議室] 雑談 No.45\n",
    "■ お知らせ\n",
    "*** 新着メッセージ 3 件 ***\n",
    "\n",
    "TITLE: news\n",
    "システムに関するお知らせ\n",
    "Re: Re: 引越しのお知らせ\n",
};

constexpr long kCallsPerRound = static_cast<long>(std::size(kPatterns) * std::size(kLines));

void report(benchmark::State& state, long allocations_in_loop) {
  state.SetItemsProcessed(state.iterations() * kCallsPerRound);
  // Seconds per call, shown with its SI prefix (n for nanoseconds).
  state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * kCallsPerRound),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations"] = static_cast<double>(allocations_in_loop);
}

// match_line alone; clear only resets the capture count between calls.
void BM_match_line(benchmark::State& state) {
  VAR vars;
  long matched = 0;
  long before = allocations.load();
  for (auto _ : state) {
    for (const char* line : kLines) {
      for (const char* pattern : kPatterns) {
        vars.clear();
        matched += match_line(pattern, line, vars);
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  long in_loop = allocations.load() - before;
  report(state, in_loop);
  state.counters["matches_per_round"] = static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_match_line);

// What trying a one-line block costs the engine: set_line copies the line, then the match.
void BM_try_block(benchmark::State& state) {
  VAR vars;
  long matched = 0;
  long before = allocations.load();
  for (auto _ : state) {
    for (const char* line : kLines) {
      for (const char* pattern : kPatterns) {
        vars.set_line(line);
        matched += match_line(pattern, line, vars);
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  report(state, allocations.load() - before);
}
BENCHMARK(BM_try_block);

}  // namespace

BENCHMARK_MAIN();
