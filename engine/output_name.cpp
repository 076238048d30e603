// OPEN's output name: make_output_name makes the fields of each part first, then fits them into
// the part's byte limit; the name of an argument and the path of its file follow from it.
//
// A part is built in two passes because a trim field gives way by the amount the whole part
// is too long, which is known only once every field's text exists.
#include "engine/output_name.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/open_argument.h"
#include "support/text.h"

namespace {

constexpr const char kDefaultTemplate[] = "A . A , ";
constexpr int kNameLimit = 8;
constexpr int kExtLimit = 3;
constexpr int kMaxFields = 8;
constexpr int kFieldSize = 256;  // a whole word of the 255-byte name text
constexpr const char kDigitTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char kAllowedSymbols[] = "$&#%'-@_^(){}!";
// Numbers are read as unsigned values of up to 18 digits, so a message number above 32767
// still names its own file; of a longer digit run the last 18 digits count, which keeps the
// last digits that a count asks for.
constexpr uint64_t kNumberModulus = 1000000000000000000ull;

enum class Mode { plain, trim_end, trim_start, fill };

struct Field {
  Mode mode = Mode::plain;
  char kind = 'A';
  int count = 0;
  char fill = 0;  // 0: nothing to pad with
  char text[kFieldSize];
  int length = 0;
};

bool is_allowed(char c) {
  return is_letter(c) || is_digit(c) || (c != 0 && std::strchr(kAllowedSymbols, c) != nullptr);
}

bool ends_word(char c) { return c == 0 || c == ' ' || c == '.'; }

// A lead byte and the byte after it are one character of a name when that byte can end one. A
// lead byte before any other byte is a byte of its own, not allowed in a name: taken as a pair
// it would carry a "/", a "." or a control byte into the host name.
int name_char_size(const char* p) { return is_lead_byte(*p) && is_trail_byte(p[1]) ? 2 : 1; }

void skip_spaces(const char*& p) {
  while (*p == ' ') ++p;
}

const char* end_of_word(const char* p) {
  while (!ends_word(*p)) p += name_char_size(p);
  return p;
}

// Cuts must fall between characters: half a double-byte character is no valid name byte
// sequence, so a character that does not fit whole is left out whole.
int whole_prefix(const char* text, int length, int limit) {
  std::string_view part(text, static_cast<size_t>(length));
  int at = 0;
  while (at < length) {
    int step = static_cast<int>(cp932::char_size(part, static_cast<size_t>(at)));
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

int first_boundary_from(const char* text, int length, int start) {
  std::string_view part(text, static_cast<size_t>(length));
  int at = 0;
  while (at < start) at += static_cast<int>(cp932::char_size(part, static_cast<size_t>(at)));
  return at;
}

// Reads the template field at `tmpl`: an optional count digit, then a letter (with "*" after
// it to trim its end), "*" and a letter (to trim its start), a lone "*" (fill), or any other
// byte. The template cursor never passes the "," that ends the template, so words beyond
// the template's fields are plain text fields.
void read_template_field(const char*& tmpl, const char*& words, Field& field) {
  if (*tmpl == '.' || *tmpl == ',') return;
  if (is_digit(*tmpl)) field.count = *tmpl++ - '0';
  if (is_letter(*tmpl)) {
    field.kind = to_upper(*tmpl++);
    if (*tmpl == '*') {
      field.mode = Mode::trim_end;
      ++tmpl;
    }
  } else if (*tmpl == '*') {
    ++tmpl;
    if (is_letter(*tmpl)) {
      field.kind = to_upper(*tmpl++);
      field.mode = Mode::trim_start;
    } else {
      field.mode = Mode::fill;
      // Only a byte that may stand in a name pads it: the words come from the log, and a
      // "\" or ":" there must not turn the name into a path.
      if (is_allowed(*words)) field.fill = *words;
      words = end_of_word(words);
    }
  } else if (*tmpl != ',') {  // a count just before the "," counts for a text field
    ++tmpl;
  }
}

void make_text_field(const char*& words, Field& field) {
  int kept = 0;
  for (; !ends_word(*words); words += name_char_size(words)) {
    int size = name_char_size(words);
    if (size == 1 && !is_allowed(*words)) continue;
    if (field.count > 0 && kept >= field.count) continue;
    if (field.length + size >= kFieldSize) continue;
    std::memcpy(field.text + field.length, words, static_cast<size_t>(size));
    field.length += size;
    ++kept;
  }
}

void make_number_field(const char*& words, Field& field, unsigned radix) {
  uint64_t value = cp932::read_digits(words, kNumberModulus, cp932::Overflow::kWraps);
  char reversed[64];
  int digits = 0;
  do {
    reversed[digits++] = kDigitTable[value % radix];
    value /= radix;
  } while (value > 0);
  int width = field.count > 0 ? field.count : digits;
  for (int i = width - 1; i >= 0; --i) field.text[field.length++] = i < digits ? reversed[i] : '0';
}

void make_field_text(const char*& words, Field& field) {
  if (field.mode == Mode::fill) return;
  switch (field.kind) {
    case 'A':
      make_text_field(words, field);
      break;
    case 'D':
      make_number_field(words, field, 10);
      break;
    case 'X':
      make_number_field(words, field, 16);
      break;
    case 'Z':
      make_number_field(words, field, 36);
      break;
    default:  // another letter: an empty field that takes no word
      break;
  }
}

int make_fields(const char*& tmpl, const char*& words, Field* fields) {
  int count = 0;
  while (count < kMaxFields && *words && *words != '.') {
    skip_spaces(tmpl);
    skip_spaces(words);
    Field& field = fields[count++];
    field = Field{};
    read_template_field(tmpl, words, field);
    make_field_text(words, field);
    skip_spaces(tmpl);
    skip_spaces(words);
  }
  return count;
}

class PartWriter {
 public:
  PartWriter(char* out, int limit) : out_(out), limit_(limit) {}
  int room() const { return limit_ - used_; }
  void add(const char* text, int length) {
    int take = whole_prefix(text, length, room());
    std::memcpy(out_ + used_, text, static_cast<size_t>(take));
    used_ += take;
  }
  void pad(char byte, int times) {
    for (int i = 0; i < times && room() > 0; ++i) out_[used_++] = byte;
  }
  int finish() {
    out_[used_] = 0;
    return used_;
  }

 private:
  char* out_;
  int limit_;
  int used_ = 0;
};

// Fits the fields into `limit` bytes in their order. Slack is what the part still lacks
// (above 0) or has too much (below 0); every byte a trim field leaves out is given back to it.
int fit_fields(const Field* fields, int count, int limit, char* out) {
  int slack = limit;
  for (int i = 0; i < count; ++i) slack -= fields[i].length;
  PartWriter part(out, limit);
  for (int i = 0; i < count; ++i) {
    const Field& f = fields[i];
    switch (f.mode) {
      case Mode::plain:
        part.add(f.text, f.length);
        break;
      case Mode::trim_end:
        if (slack < 0) {
          int keep = whole_prefix(f.text, f.length, f.length + slack);
          part.add(f.text, keep);
          slack += f.length - keep;
        } else {
          part.add(f.text, f.length);
        }
        break;
      case Mode::trim_start:
        if (slack >= 0) {
          part.add(f.text, f.length);
        } else if (f.length + slack >= 0) {
          int start = first_boundary_from(f.text, f.length, -slack);
          part.add(f.text + start, f.length - start);
          slack += start;
        } else {
          slack += f.length;
        }
        break;
      case Mode::fill:
        if (slack > 0 && f.fill) {
          part.pad(f.fill, slack);
          slack = 0;
        }
        break;
    }
  }
  return part.finish();
}

int build_part(const char*& tmpl, const char*& words, int limit, char* out) {
  Field fields[kMaxFields];
  int count = make_fields(tmpl, words, fields);
  return fit_fields(fields, count, limit, out);
}

// Moves a cursor on to its extension part, past the next "."; the template cursor never
// leaves the "," that ends the template.
void to_extension(const char*& p) {
  while (*p && *p != '.' && *p != ',') ++p;
  if (*p == '.') ++p;
}

}  // namespace

void make_output_name(char* dest, const char* text) {
  std::string whole =
      std::strchr(text, ',') ? std::string(text) : kDefaultTemplate + std::string(text);
  const char* tmpl = whole.c_str();
  const char* words = std::strchr(tmpl, ',') + 1;
  int length = build_part(tmpl, words, kNameLimit, dest);
  dest[length++] = '.';
  to_extension(tmpl);
  to_extension(words);
  build_part(tmpl, words, kExtLimit, dest + length);
}

void name_output(VAR& vars, char* name, const char* argument) {
  char text[kNameTextSize];
  expand_open_argument(vars, text, argument);
  make_output_name(name, text);
}

char* output_path(char* dest, const char* out_dir, const char* name) { return join_path(dest, out_dir, name); }
