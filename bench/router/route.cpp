// Route: each line goes where the block chosen for it leaves it, the way the engine's step
// sends it: to the open output unless the block kept it from there, after the block's CLOSE.
#include "route.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "index_update.h"

namespace router {
namespace {

constexpr size_t kMostDigits = 8;  // a number field of an 8.3 name
constexpr size_t kSayBytes = 254;  // a SAY line holds at most 254 bytes before its newline
constexpr char kNameChars[] = "$&#%'@_^(){}!-";

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view(kNameChars).find(c) != std::string_view::npos;
}

}  // namespace

bool Route::run() {
  for (;;) {
    if (!log_.fill()) return false;
    if (log_.done()) break;
    std::string_view current = log_.line(0);
    first_ = log_.complete(0) && !current.empty() ? static_cast<unsigned char>(current[0]) : 0;
    Outcome outcome = run_blocks();
    if (outcome.closing) close();
    if (!log_.done()) send(outcome.keep && current_ ? *current_ : files_.rest());
    log_.advance();
  }
  close();
  return true;
}

void Route::open(std::string_view name, size_t room) {
  close();
  current_ = &files_.open(name, created_, room);
}

void Route::close() {
  if (current_) {
    for (int i = 0; i < space_; ++i) current_->put_line({});
    if (pending_update_) update_index(files_, *current_, *pending_update_);
    pending_update_ = nullptr;
  }
  current_ = nullptr;
  space_ = 0;
}

void Route::pass_to_output() {
  send(current_ ? *current_ : files_.rest());
  log_.advance();
}

void Route::pass_to_rest() {
  send(files_.rest());
  log_.advance();
}

void Route::say(std::initializer_list<std::string_view> pieces) {
  if (current_) current_->put_line(joined(pieces));
}

void Route::say_at_open(std::initializer_list<std::string_view> pieces) {
  if (current_ && !current_->put_line_at_open(joined(pieces))) {
    std::fprintf(stderr, "snipex-router: %s: the lines since its open have been written already\n",
                 current_->name().c_str());
    std::exit(1);
  }
}

void Route::send(OutputFile& destination) {
  if (!log_.done()) destination.put_line(log_.line(0));
}

std::string_view Route::joined(std::initializer_list<std::string_view> pieces) {
  say_text_.clear();
  for (std::string_view piece : pieces) say_text_.append(piece);
  if (say_text_.size() > kSayBytes) say_text_.resize(kSayBytes);
  return say_text_;
}

// The value's digits, the last `width` of them kept, zeros in front when there are fewer.
OutputName& OutputName::digits(std::string_view value, int width) {
  char kept[kMostDigits];
  size_t count = 0;
  size_t room = std::min(static_cast<size_t>(width), sizeof kept);
  for (char c : value) {
    if (c < '0' || c > '9') continue;
    if (count == room) std::memmove(kept, kept + 1, --count);
    kept[count++] = c;
  }
  name_.append(room - count, '0').append(kept, count);
  return *this;
}

OutputName& OutputName::word(std::string_view value, size_t room) {
  size_t taken = 0;
  for (char c : value) {
    if (taken == room) break;
    if (!is_name_char(c)) continue;
    name_.push_back(c);
    ++taken;
  }
  return *this;
}

}  // namespace router
