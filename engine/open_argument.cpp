// The OPEN argument's own expansion, and the DOS path of the output file it names.
#include <cstring>

#include "engine/output_name.h"
#include "script/var.h"
#include "support/text.h"

namespace {

// The expanded text as it grows; a piece that does not fit whole is dropped.
class NameText {
 public:
  explicit NameText(char* out) : out_(out) { out_[0] = 0; }
  void add(const char* bytes, size_t length) {
    if (used_ + length >= static_cast<size_t>(kNameTextSize)) return;
    std::memcpy(out_ + used_, bytes, length);
    used_ += length;
    out_[used_] = 0;
  }

 private:
  char* out_;
  size_t used_ = 0;
};

// A variable's value goes in without its spaces: a name has none of its own.
void add_value(VAR& vars, NameText& text, const char*& cursor) {
  char value[kNameTextSize];
  copy_text(value, sizeof value, vars.lookup(cursor));
  remove_spaces(value);
  text.add(value, std::strlen(value));
}

}  // namespace

void expand_open_argument(VAR& vars, char* out, const char* argument) {
  NameText text(out);
  const char* cursor = argument;
  while (*cursor) {
    if (*cursor == '$') {
      add_value(vars, text, ++cursor);
    } else if (*cursor == '\\') {
      if (!*++cursor) break;  // a backslash at the very end quotes nothing
      text.add(cursor++, 1);
    } else {
      int size = cp932::char_size(cursor);
      text.add(cursor, static_cast<size_t>(size));
      cursor += size;
    }
  }
}

void name_output(VAR& vars, char* name, const char* argument) {
  char text[kNameTextSize];
  expand_open_argument(vars, text, argument);
  make_output_name(name, text);
}

char* output_path(char* dest, const char* out_dir, const char* name) { return join_path(dest, out_dir, name); }
