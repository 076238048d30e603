#include "cli/progress_line.h"

#include <time.h>

#include <cstdio>
#include <string>

#include "engine/log.h"
#include "platform/cp932/cp932.h"
#include "platform/cp932/terminal_text.h"

namespace {

constexpr long long kRedrawMs = 200;

// <chrono> cannot be built with the code page 932 execution charset (it holds a UCN for the
// micro sign), so the clock is read directly.
long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A name of the program's own (code page 932) as the terminal is to show it.
std::string terminal_text(const std::string& name) {
  return platform::escape_controls(platform::cp932_to_utf8(name));
}

}  // namespace

bool progress_wanted(bool quiet, bool on_terminal, const char* term) {
  return !quiet && on_terminal && term && *term && std::string(term) != "dumb";
}

// Called for every OPEN: the name is turned into UTF-8 only when the line is drawn.
void ProgressLine::set_text(int id, const char* text) {
  if (enabled_ && id == platform::kProgressOutput) output_ = text;
}

void ProgressLine::update(LOG& log) {
  if (!enabled_) return;
  long long now = now_ms();
  if (shown_ && now - last_ms_ < kRedrawMs) return;
  last_ms_ = now;
  long long taken = 0, size = 0;
  int percent = 0;
  if (log.log_file() && log.log_file()->position(taken, size) && size > 0)
    percent = static_cast<int>(taken * 100 / size);
  std::fprintf(stderr, "\r\033[K%s  line %lld  %s  %d%%", terminal_text(log.name).c_str(), log.line_count,
               terminal_text(output_).c_str(), percent);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}
