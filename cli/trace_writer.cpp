// Writing the trace as the engine routes each line.
#include "cli/trace_writer.h"

#include <cstdio>

#include "platform/cp932/cp932.h"

namespace {

constexpr char kRest[] = "rest";
constexpr char kNoBlock[] = "-";

// The script's file name: its folder is the same for every block of a run but LOADSCR's.
std::string place_text(const BlockPlace& place) {
  std::string script = place.script;
  size_t cut = script.find_last_of("\\:");
  if (cut != std::string::npos) script = script.substr(cut + 1);
  return platform::cp932_to_utf8(script) + ":" + std::to_string(place.line);
}

}  // namespace

void TraceWriter::log_starting(const std::string& name) {
  log_ = name;
  chosen_.clear();
  opener_.clear();
}

void TraceWriter::block_chosen(const BlockPlace* place, long long line) {
  chosen_ = place ? place_text(*place) : std::string();
  chosen_line_ = line;
}

// An output opened by a block's OPEN: the lines that no block matches go on to it.
void TraceWriter::output_opening(const char*) { opener_ = chosen_; }

void TraceWriter::line_routed(long long line, const char* output) {
  if (!file_) return;
  const char* kind = "none";
  const std::string* block = &chosen_;
  if (!chosen_.empty()) {
    kind = line == chosen_line_ ? "matched" : "moved";
  } else if (output) {
    kind = "open";
    block = &opener_;
  }
  std::string where = output ? platform::cp932_to_utf8(output) : kRest;
  std::fprintf(file_.get(), "%s:%lld\t%s\t%s\t%s\n", log_.c_str(), line, block->empty() ? kNoBlock : block->c_str(), kind,
               where.c_str());
}
