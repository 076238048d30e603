// LOG keeps its 20 lines in fixed slots inside the object, so reading a log costs no
// allocation per line and memory stays the same however long the log is. Each piece of the
// log is read from the file exactly once; most stay where they were read, in the file's read
// block, and a slot only points at them.
#include "engine/log.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/dos_file_system.h"
#include "support/fatal_error.h"
#include "support/format.h"

LOG::LOG() {
  std::strcpy(temp_name, kTempTemplate);
  empty_slots();
}

LOG::~LOG() {
  if (file_) file_->watch_block(nullptr);
}

// A cut directory would name another folder.
bool LOG::set_dir(const char* log_dir) {
  size_t length = std::strlen(log_dir);
  if (length >= sizeof dir_) return false;
  std::memcpy(dir_, log_dir, length + 1);
  return true;
}

void LOG::open(const char* log_name) {
  if (std::strlen(log_name) >= sizeof name)
    fatal_error(format_text(kLogNameTooLong, log_name).c_str());
  std::strcpy(name, log_name);
  OpenFile file = open_file(full_path(name), "r");
  if (file_) file_.close();
  file_ = std::move(file);
  file_->watch_block(this);
  last_ = cur_ = 0;
  empty_slots();
  // The placeholder only says that the end has not been reached; `next` steps past it.
  slot_[cur_].filled = true;
  slot_[cur_].length = 0;
  slot_[cur_].own[0] = 0;
  line_count = 0;
}

OpenFile LOG::create_rest(dos::UniqueNameWatch* watch) {
  std::strcpy(temp_name, kTempTemplate);
  File* rest = File::create_unique(dir_, temp_name, watch);
  if (rest) return OpenFile(rest);
  if (errno == EEXIST) fatal_error(kNoTempName);
  fatal_error(format_text(kOpenFailed, full_path(temp_name), "w").c_str());
}

void LOG::close() {
  empty_slots();
  if (file_) {
    file_->watch_block(nullptr);
    file_.close();
  }
}

void LOG::empty_slots() {
  for (Slot& s : slot_) {
    s.text = s.own;
    s.filled = false;
    s.length = 0;
  }
}

void LOG::block_leaving() {
  for (Slot& s : slot_) {
    if (!s.filled || s.text == s.own) continue;
    std::memcpy(s.own, s.text, static_cast<size_t>(s.length) + 1);
    s.text = s.own;
  }
}

// An empty slot at `last_` marks the end of the log: nothing is read after it.
LOG::Slot* LOG::fill() {
  if (!slot_[last_].filled) return &slot_[last_];
  last_ = static_cast<int16_t>(add(last_, 1));
  Slot& s = slot_[last_];
  s.filled = false;
  s.text = s.own;
  s.length = file_ ? file_->read_view(s.own, kPieceSize, s.text) : 0;
  if (s.length > 0) s.filled = true;  // a read error reads as the end, as on DOS
  return &s;
}

LOG::Slot* LOG::advance() {
  if (cur_ == last_) {
    fill();
    cur_ = last_;
  } else {
    cur_ = static_cast<int16_t>(add(cur_, 1));
  }
  return &slot_[cur_];
}

const char* LOG::next() {
  Slot* s = advance();
  ++line_count;
  return s->filled ? s->text : nullptr;
}

const char* LOG::next_piece() {
  Slot* s = advance();
  return s->filled ? s->text : nullptr;
}

// Nothing beyond 19 lines ahead is held: filling further would overwrite the current line.
LOG::Slot* LOG::slot_ahead(int n) {
  if (n == 0) return &slot_[cur_];
  if (n < 0) fatal_error(kLogLineFailed);
  if (n > kMaxAhead) return nullptr;
  int held = lookahead();
  if (held >= n) return &slot_[add(cur_, n)];
  Slot* s = nullptr;
  for (int i = held; i < n; ++i) s = fill();
  return s;
}

int LOG::add(int index, int delta) {
  if (delta < -kMaxAhead || delta > kMaxAhead) fatal_error(kLogAddFailed);
  index += delta;
  if (index < 0) index += kSlots;
  if (index >= kSlots) index -= kSlots;
  return index;
}

int LOG::lookahead() { return add(last_, -cur_); }

const char* LOG::full_path(const char* file_name) {
  return join_path(path_, dir_, file_name, sizeof path_);
}
