// VAR: fixed capture slots, a linear name table, and the expansion that reads both.
#include "script/var.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "script/expand_form.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/text.h"

namespace {

// The longest name and the longest index suffix (".-32768") must fit together; a name of
// the full length with a negative five-digit index would otherwise overrun a 256-byte text.
constexpr int kNameBufferSize = kMaxVariableNameLength + static_cast<int>(sizeof(".-32768"));

constexpr char kEmpty[] = "";

// Every name table of every store gets a number of its own, so that a reference read once
// never takes a slot of another table for one of its own.
std::uint64_t new_table() {
  static std::uint64_t last = 0;
  return ++last;
}

/// The output of expand: a value goes in whole or not at all, and the zero byte always fits.
class Output {
 public:
  Output(char* out, int size) : out_(out), size_(size) {}
  bool fits(std::size_t length) const {
    return static_cast<long long>(used_) + static_cast<long long>(length) < size_;
  }
  void append(const char* text, std::size_t length) {
    if (!fits(length)) return;
    std::memcpy(out_ + used_, text, length);
    used_ += static_cast<int>(length);
  }
  void put(char c) { append(&c, 1); }
  void finish() {
    if (size_ > 0) out_[used_] = 0;
  }

 private:
  char* out_;
  int size_;
  int used_ = 0;
};

/// Reads an index the way the standard conversion reads an int, keeping the low 16 bits of
/// the value however many digits there are.
int to_index(const char* text) {
  while (is_c_space(*text)) ++text;
  return static_cast<std::int16_t>(cp932::read_signed(text, 1 << 16, cp932::Overflow::kWraps));
}

// The line goes in whole with its newline, or not at all; the newline is then taken back.
void append_line(Output& output, const char* line) {
  if (!line) return;
  std::size_t length = std::strlen(line);
  if (!output.fits(length)) return;
  bool newline = length > 0 && line[length - 1] == '\n';
  output.append(line, newline ? length - 1 : length);
}

}  // namespace

VAR::VAR() : table_(new_table()) {
  line_[0] = 0;
  for (auto& slot : captures_) slot[0] = 0;
}

void VAR::clear() {
  for (int i = 0; i < variable_count_; ++i) {
    variables_[i].name.clear();
    variables_[i].has_value = false;
  }
  variable_count_ = 0;
  table_ = new_table();
  capture_count_ = 0;
}

void VAR::set_line(const char* line) {
  capture_count_ = 0;
  keep_line(line);
}

void VAR::keep_line(const char* line) {
  has_line_ = line != nullptr;
  if (!line) return;
  std::size_t length = strnlen(line, kVarLineSize - 1);
  std::memcpy(line_, line, length);
  line_[length] = 0;
}

void VAR::add_capture(const char* text) { add_capture(text, strnlen(text, kCaptureSize - 1)); }

char VAR::expand(char* out, int size, const char*& cursor, char stop) {
  Output output(out, size);
  while (*cursor && *cursor != stop) {
    char c = *cursor++;
    // A quoted byte and a second byte are read even when they no longer fit: left behind,
    // they would be taken for a backslash or for the stop character.
    if (c == '\\') {
      if (*cursor) output.put(*cursor++);
    } else if (is_lead_byte(c)) {
      if (!*cursor) continue;
      const char pair[2] = {c, *cursor++};
      output.append(pair, 2);
    } else if (c == '*') {
      append_line(output, current_line());
    } else if (c == '$') {
      const char* value = lookup(cursor);
      output.append(value, std::strlen(value));
    } else {
      output.put(c);
    }
  }
  output.finish();
  if (stop == 0 || *cursor != stop) return 0;
  ++cursor;
  return stop;
}

const char* VAR::lookup(const char*& cursor) {
  if (is_digit(*cursor)) {
    uint64_t k = cp932::read_digits(cursor, INT16_MAX + 1, cp932::Overflow::kStays);
    return k < static_cast<uint64_t>(capture_count_) ? captures_[k] : kEmpty;
  }
  const UserVariable& variable = variables_[find_or_add(cursor)];
  return variable.has_value ? variable.value : kEmpty;
}

int VAR::slot_of(VariableRef& ref) {
  if (ref.table != table_) {
    ref.slot = find_or_add(ref.name.c_str(), ref.name.size());
    ref.table = table_;
  }
  return ref.slot;
}

const char* VAR::lookup(VariableRef& ref) {
  const UserVariable& variable = variables_[slot_of(ref)];
  return variable.has_value ? variable.value : kEmpty;
}

void VAR::storeUvar(const char* text) {
  const char* cursor = text;
  char value[kExpandSize];
  expand(value, sizeof value, cursor, ',');
  if (*cursor != '$') fatal_error(kStoreUvarFailed);
  ++cursor;
  UserVariable& variable = variables_[find_or_add(cursor)];
  std::memcpy(variable.value, value, std::strlen(value) + 1);
  variable.has_value = true;
}

// Each piece as expand would meet it in the text: every reference looked up in order (a new
// name joins the table where the text would add it), every value in whole or not at all, and
// a run of bytes that does not fit whole given unit by unit as far as it goes.
void VAR::expand(ExpandForm& form, char* out, int size) {
  const char* text = form.text().c_str();
  if (form.from_text()) {
    expand(out, size, text, 0);
    return;
  }
  Output output(out, size);
  for (ExpandForm::Piece& piece : form.pieces_) {
    switch (piece.kind) {
      case ExpandForm::Kind::kBytes:
        if (output.fits(piece.bytes.size())) {
          output.append(piece.bytes.data(), piece.bytes.size());
          break;
        }
        for (const char* cursor = text + piece.begin; cursor < text + piece.end;) {
          char c = *cursor++;
          if (c != '\\' && !is_lead_byte(c)) {
            output.put(c);
          } else if (cursor < text + piece.end) {
            const char pair[2] = {c, *cursor++};
            if (c == '\\') output.put(pair[1]);
            else output.append(pair, 2);
          }
        }
        break;
      case ExpandForm::Kind::kLine:
        append_line(output, current_line());
        break;
      case ExpandForm::Kind::kCapture: {
        const char* value = piece.capture < static_cast<uint64_t>(capture_count_) ? captures_[piece.capture] : kEmpty;
        output.append(value, std::strlen(value));
        break;
      }
      case ExpandForm::Kind::kVariable: {
        const char* value = lookup(piece.variable);
        output.append(value, std::strlen(value));
        break;
      }
    }
  }
  output.finish();
}

void VAR::storeUvar(ExpandForm& form) {
  if (form.from_text()) return storeUvar(form.text().c_str());
  char value[kExpandSize];
  expand(form, value, sizeof value);
  UserVariable& variable = variables_[slot_of(form.target_)];
  std::memcpy(variable.value, value, std::strlen(value) + 1);
  variable.has_value = true;
}

const char* VAR::capture(int index) const {
  return index >= 0 && index < capture_count_ ? captures_[index] : kEmpty;
}

const char* VAR::value_of(const char* name) const {
  int i = find(name, std::strlen(name));
  return i >= 0 && variables_[i].has_value ? variables_[i].value : nullptr;
}

int VAR::find(const char* name, std::size_t length) const {
  for (int i = 0; i < variable_count_; ++i) {
    const std::string& known = variables_[i].name;
    if (known.size() == length && std::memcmp(known.data(), name, length) == 0) return i;
  }
  return -1;
}

int VAR::find_or_add(const char*& cursor) {
  char name[kNameBufferSize];
  read_name(name, sizeof name, cursor);
  return find_or_add(name, std::strlen(name));
}

int VAR::find_or_add(const char* name, std::size_t length) {
  int i = find(name, length);
  if (i >= 0) return i;
  if (variable_count_ == kMaxVariables) fatal_error(format_text(kTooManyVariables, kMaxVariables).c_str());
  variables_[variable_count_].name.assign(name, length);
  return variable_count_++;
}

void VAR::read_name(char* out, int size, const char*& cursor) {
  int length = 0;
  while (is_letter(*cursor) || is_digit(*cursor)) {
    if (length == kMaxVariableNameLength)
      fatal_error(format_text(kVariableNameTooLong, kMaxVariableNameLength + 1).c_str());
    out[length++] = *cursor++;
  }
  out[length] = 0;
  if (*cursor != '[') return;
  ++cursor;
  int index = read_index(cursor);
  std::snprintf(out + length, static_cast<std::size_t>(size - length), ".%d", index);
}

int VAR::read_index(const char*& cursor) {
  char text[kExpandSize];
  expand(text, sizeof text, cursor, ']');
  return to_index(text);
}
