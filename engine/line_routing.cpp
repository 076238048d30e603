// Routing lines to the output buffer or the rest file, and closing output files.
#include "engine/line_routing.h"

#include <cstring>
#include <utility>

#include "engine/index_update.h"
#include "engine/line_buffer.h"
#include "engine/log.h"
#include "engine/run_observer.h"
#include "platform/cache/open_outputs.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/settings.h"
#include "support/text.h"

namespace {

constexpr const char kUpdateWord[] = "UPDATE ";

}  // namespace

LineRouting::LineRouting(LOG& log, LineBuffer& output, const Settings& settings, RunObserver* const& observer)
    : log_(log), output_(output), settings_(settings), observer_(observer) {}

// What the outputs cached open still hold must reach them; the files held here close themselves
// after this. A second failure would add nothing to the one that ended the run.
LineRouting::~LineRouting() {
  dos::close_cached_outputs();
  dos::cached_output_write_failure();
}

// The name is looked at before the open, which would make a backup still to come; the file
// after it, by what the open found, so that another name for the log (a link, another case)
// is refused without a look of its own. Refused, the file is let go unwritten.
File* LineRouting::open_output(const char* path, bool& existed) {
  if (output_file) output_file.close();  // never: OPEN closes the last one first
  log_files.refuse_name(log_.out_name, path);
  OpenFile file = open_file(path, "a+", &existed);
  if (log_files.holds(file->id())) log_files.refuse_file(path);  // `file` goes unwritten
  output_file = std::move(file);
  note_path(path);
  return output_file.get();
}

// Every DOS path the program makes fits; one that did not would only be cut in the messages.
void LineRouting::note_path(const char* path) {
  size_t length = std::strlen(path);
  if (length < sizeof output_path_) std::memcpy(output_path_, path, length + 1);
  else copy_text(output_path_, sizeof output_path_, path);
}

void LineRouting::start_rest(const std::string& path) {
  rest_waiting_ = 0;
  rest.create(path);
}

void LineRouting::start_rest(OpenFile file, const std::string& path) {
  rest_waiting_ = 0;
  rest.take(std::move(file), path);
}

// A piece of the log ends at its first LF, if it has one, which is what append_piece takes.
void LineRouting::send(File* destination, const char* text, int length) {
  if (destination != rest_output()) {
    output_.append_piece(text, static_cast<size_t>(length));
    return;
  }
  send_to_rest(text, length);
}

// The rest is written as it comes, a block at a time, so a full disk is noticed at the next
// block written, not only when the log has been read to its end. Its LF, if it has one, ends a
// piece; a text with another one goes through the file's own conversion.
void LineRouting::send_to_rest(const char* text, int length) {
  auto size = static_cast<size_t>(length);
  if (rest_waiting_ + size + 1 > kRestBatch) flush_rest();
  const void* lf = std::memchr(text, '\n', size);
  if (size + 1 > kRestBatch || (lf && lf != text + size - 1)) {
    flush_rest();
    rest_output()->write(text, size);
    if (rest_output()->write_failed()) fatal_error(format_text(kWriteFailed, log_.full_path(log_.temp_name)).c_str());
    return;
  }
  char* at = rest_batch_.get() + rest_waiting_;
  if (!lf) {
    std::memcpy(at, text, size);
    rest_waiting_ += size;
    return;
  }
  std::memcpy(at, text, size - 1);
  at[size - 1] = '\r';
  at[size] = '\n';
  rest_waiting_ += size + 1;
}

void LineRouting::flush_rest() {
  if (rest_waiting_ == 0 || !rest_output()) return;
  rest_output()->write_converted(rest_batch_.get(), rest_waiting_);
  rest_waiting_ = 0;
  if (rest_output()->write_failed()) fatal_error(format_text(kWriteFailed, log_.full_path(log_.temp_name)).c_str());
}

void LineRouting::write_line(File* destination) {
  const char* text = log_.line(0);
  if (!text) return;
  if (observer_ && observer_->follows_lines()) observer_->line_routed(log_.line_count, destination == rest_output() ? nullptr : log_.out_name);
  int length = log_.line_length(0);
  // The pieces of an over-long line travel with it, wherever it goes, so that they are never
  // matched as lines of their own.
  for (;;) {
    if (destination) send(destination, text, length);
    if (length > 0 && text[length - 1] == '\n') return;
    text = log_.next_piece();
    if (!text) break;
    length = log_.line_length(0);
  }
  if (destination) send(destination, "\n", 1);
}

void LineRouting::close_output(File* file) {
  if (!file || file == rest_output()) {
    log_.space = 0;
    return;
  }
  const char* path = output_path_;
  if (observer_ && observer_->follows_lines()) tell_closing(path);
  output_.write_all(file, "%s");
  output_.clear();
  for (int i = 0; i < log_.space; ++i) file->put_char('\n');
  if (match_prefix(kUpdateWord, pending_update)) {
    IndexUpdate update(path, pending_update + std::strlen(kUpdateWord), &log_files, observer_);
    update.run(std::move(output_file));  // closes it
    pending_update[0] = 0;
  } else if (!output_file.close()) {
    fatal_error(format_text(kWriteFailed, path).c_str());
  }
  log_.out_name[0] = 0;
  log_.space = 0;
}

// Each newline reaches the file as CR LF.
void LineRouting::tell_closing(const char* path) {
  long long lines = output_.newline_count();
  long long bytes = output_.text_size() + lines;
  if (log_.space > 0) {
    lines += log_.space;
    bytes += 2 * log_.space;
  }
  observer_->output_closing(path, lines, bytes);
}
