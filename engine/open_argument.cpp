// The OPEN argument's own expansion, and the DOS path of the output file it names.
#include <cstring>

#include "engine/output_name.h"
#include "script/var.h"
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
  void add(const char* bytes, int length) {
    if (used_ + length >= kNameTextSize) return;
    std::memcpy(out_ + used_, bytes, static_cast<size_t>(length));
    used_ += length;
  }
  void end() { out_[used_] = 0; }

 private:
  char* out_;
  int used_ = 0;
};

// A variable's value goes in without its spaces: a name has none of its own.
void add_value(VAR& vars, NameText& text, const char*& cursor) {
  char value[kNameTextSize];
  copy_text(value, sizeof value, vars.lookup(cursor));
  remove_spaces(value);
  text.add(value, static_cast<int>(std::strlen(value)));
}

}  // namespace

void expand_open_argument(VAR& vars, char* out, const char* argument) {
  NameText text(out);
  for (const char* cursor = argument; *cursor;) {
    char c = *cursor++;
    if (c == '$') {
      add_value(vars, text, cursor);
    } else if (c == '\\') {
      if (!*cursor) break;  // a backslash at the very end quotes nothing
      text.add(*cursor++);
    } else if (is_lead_byte(c) && *cursor) {
      text.add(cursor - 1, 2);
      ++cursor;
    } else {
      text.add(c);
    }
  }
  text.end();
}

void name_output(VAR& vars, char* name, const char* argument) {
  char text[kNameTextSize];
  expand_open_argument(vars, text, argument);
  make_output_name(name, text);
}

char* output_path(char* dest, const char* out_dir, const char* name) { return join_path(dest, out_dir, name); }
