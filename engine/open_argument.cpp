// The OPEN argument's own expansion, from its text or from its prepared form.
#include "engine/open_argument.h"

#include <cstring>

#include "platform/cp932/cp932_text.h"
#include "support/text.h"

namespace {

// The expanded text as it grows; a piece that does not fit whole is dropped. An OPEN runs for
// many messages of a log: a byte costs a compare and a store.
class NameText {
 public:
  explicit NameText(char* out) : out_(out) {}
  void add(char c) {
    if (used_ + 1 < kNameTextSize) out_[used_++] = c;
  }
  bool add(const char* bytes, int length) {
    if (used_ + length >= kNameTextSize) return false;
    std::memcpy(out_ + used_, bytes, static_cast<size_t>(length));
    used_ += length;
    return true;
  }
  // A variable's value goes in without its spaces: a name has none of its own.
  void add_value(const char* value) {
    int length = 0;
    for (const char* p = value; *p; ++p) length += *p != ' ';
    if (used_ + length >= kNameTextSize) return;
    for (const char* p = value; *p; ++p)
      if (*p != ' ') out_[used_++] = *p;
  }
  void end() { out_[used_] = 0; }

 private:
  char* out_;
  int used_ = 0;
};

// One byte of the argument, a quoted byte or a double-byte character, not a `$`: its bytes
// into `bytes` and their count. A backslash at the very end quotes nothing and gives nothing.
int read_unit(const char*& cursor, char (&bytes)[2]) {
  char c = *cursor++;
  if (c == '\\') {
    if (!*cursor) return 0;
    bytes[0] = *cursor++;
    return 1;
  }
  bytes[0] = c;
  if (!is_lead_byte(c) || !*cursor) return 1;
  bytes[1] = *cursor++;
  return 2;
}

// A double-byte character goes in whole or not at all.
void add_unit(NameText& text, const char*& cursor) {
  char bytes[2];
  int length = read_unit(cursor, bytes);
  if (length == 1) text.add(bytes[0]);
  if (length == 2) text.add(bytes, 2);
}

// The bytes that add_unit gives for the text from `cursor` up to the next `$` or the end.
std::string read_text(const char*& cursor) {
  std::string text;
  char bytes[2];
  while (*cursor && *cursor != '$') text.append(bytes, static_cast<size_t>(read_unit(cursor, bytes)));
  return text;
}

bool is_name_char(char c) { return is_letter(c) || is_digit(c); }

}  // namespace

void expand_open_argument(VAR& vars, char* out, const char* argument) {
  NameText text(out);
  for (const char* cursor = argument; *cursor;) {
    if (*cursor == '$') {
      ++cursor;
      text.add_value(vars.lookup(cursor));
    } else {
      add_unit(text, cursor);
    }
  }
  text.end();
}

OpenForm::OpenForm(const char* argument) : argument_(argument) {
  const char* start = argument_.c_str();
  for (const char* cursor = start; *cursor && !from_text_;) {
    if (*cursor == '$') {
      ++cursor;
      from_text_ = !read_reference(cursor);
      continue;
    }
    Piece text{Kind::kText};
    text.begin = static_cast<int>(cursor - start);
    text.bytes = read_text(cursor);
    text.end = static_cast<int>(cursor - start);
    pieces_.push_back(std::move(text));
  }
  if (from_text_) pieces_.clear();
}

// False for a reference whose variable cannot be fixed once.
bool OpenForm::read_reference(const char*& cursor) {
  Piece piece{Kind::kCapture};
  if (is_digit(*cursor)) {
    piece.capture = static_cast<int>(cp932::read_digits(cursor, INT16_MAX + 1, cp932::Overflow::kStays));
    pieces_.push_back(std::move(piece));
    return true;
  }
  const char* name = cursor;
  while (is_name_char(*cursor)) ++cursor;
  if (*cursor == '[' || cursor - name > kMaxVariableNameLength) return false;
  piece.kind = Kind::kVariable;
  piece.variable.name.assign(name, static_cast<size_t>(cursor - name));
  pieces_.push_back(std::move(piece));
  return true;
}

void OpenForm::expand(VAR& vars, char* out) {
  if (from_text_) return expand_open_argument(vars, out, argument_.c_str());
  NameText text(out);
  for (Piece& piece : pieces_) {
    switch (piece.kind) {
      case Kind::kText:
        if (text.add(piece.bytes.data(), static_cast<int>(piece.bytes.size()))) break;
        // Near the end of the room each byte goes in as far as it fits, as from the text.
        for (const char* cursor = argument_.c_str() + piece.begin; cursor < argument_.c_str() + piece.end;)
          add_unit(text, cursor);
        break;
      case Kind::kCapture:
        text.add_value(vars.capture(piece.capture));
        break;
      case Kind::kVariable:
        text.add_value(vars.lookup(piece.variable));
        break;
    }
  }
  text.end();
}
