// Routing lines to the output buffer or the rest file, and closing output files.
#include "engine/split_run.h"

#include <cstring>

#include "engine/index_update.h"
#include "engine/instances.h"
#include "platform/kept_files.h"
#include "platform/message_box.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr const char kUpdateWord[] = "UPDATE ";

// The rest is written as it comes, so a full disk is noticed at the next block written, not
// only when the log has been read to its end.
void send(File* destination, const char* text, int length) {
  EngineInstances& e = engine();
  if (destination != e.run.rest_output) {
    e.output.append(text, static_cast<size_t>(length));
    return;
  }
  destination->write(text, static_cast<size_t>(length));
  if (destination->write_failed())
    fatal_error(format_text(kWriteFailed, e.log.full_path(e.log.temp_name)).c_str());
}

// Each newline reaches the file as CR LF.
void tell_closing(EngineInstances& e, const char* path) {
  long long lines = 0, bytes = 0;
  e.output.for_each_line([&](const char* text, size_t length) {
    bytes += static_cast<long long>(length);
    const char* end = text + length;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
      ++lines;
  });
  bytes += lines;
  if (e.log.space > 0) {
    lines += e.log.space;
    bytes += 2 * e.log.space;
  }
  e.observer->output_closing(path, lines, bytes);
}

}  // namespace

// Nothing is left kept open either: what the files kept still hold must reach them, and a
// failure is still told, though nothing can be thrown from here.
SplitRun::~SplitRun() {
  if (output_file) File::close_for_good(output_file);
  if (!dos::close_kept_files()) {
    std::string text = format_text(kWriteFailed, dos::kept_write_failure().c_str());
    platform::MessageBox(platform::main_window, text.c_str(), kFatalCaption, platform::MB_OK);
  }
  if (rest_output) close_file(rest_output);
}

File* open_output(const char* path, bool& existed) {
  EngineInstances& e = engine();
  if (e.run.output_file) close_file(e.run.output_file);  // never: OPEN closes the last one first
  e.run.output_file = open_file(path, "a+", &existed);
  return e.run.output_file;
}

void write_line(File* destination) {
  EngineInstances& e = engine();
  LOG& log = e.log;
  const char* text = log.line(0);
  if (!text) return;
  if (e.observer) e.observer->line_routed(log.line_count, destination == e.run.rest_output ? nullptr : log.out_name);
  int length = log.line_length(0);
  // The pieces of an over-long line travel with it, wherever it goes, so that they are never
  // matched as lines of their own.
  for (;;) {
    if (destination) send(destination, text, length);
    if (length > 0 && text[length - 1] == '\n') return;
    text = log.next_piece();
    if (!text) break;
    length = log.line_length(0);
  }
  if (destination) send(destination, "\n", 1);
}

void close_output(File* file) {
  EngineInstances& e = engine();
  if (!file || file == e.run.rest_output) {
    e.log.space = 0;
    return;
  }
  char path[kPathSize];
  join_path(path, e.settings.OutDir, e.log.out_name);
  if (e.observer) tell_closing(e, path);
  e.output.write_all(file, "%s");
  e.output.clear();
  for (int i = 0; i < e.log.space; ++i) file->put_char('\n');
  if (file == e.run.output_file) e.run.output_file = nullptr;
  if (!close_file(file)) fatal_error(format_text(kWriteFailed, path).c_str());
  if (match_prefix(kUpdateWord, e.run.pending_update)) {
    IndexUpdate update(path, e.run.pending_update + std::strlen(kUpdateWord), e.observer);
    update.run();
    e.run.pending_update[0] = 0;
  }
  e.log.out_name[0] = 0;
  e.log.space = 0;
}
