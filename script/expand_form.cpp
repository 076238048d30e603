// Reading a command argument into the pieces that VAR::expand fills in.
#include "script/expand_form.h"

#include "platform/cp932/cp932_text.h"
#include "support/text.h"

ExpandForm ExpandForm::say(const char* argument) {
  ExpandForm form(argument);
  form.read(0);
  return form;
}

ExpandForm ExpandForm::store(const char* argument) {
  ExpandForm form(argument);
  const char* cursor = form.read(',');
  if (!form.from_text_ && (*cursor != ',' || cursor[1] != '$')) form.from_text_ = true;
  if (!form.from_text_) {
    cursor += 2;
    form.from_text_ = !form.read_reference(cursor, form.target_, nullptr);
  }
  if (form.from_text_) form.pieces_.clear();
  return form;
}

// The units of expand: a backslash quotes the byte after it, a lead byte takes the byte after
// it whatever that is, and a lead byte or backslash that ends the text gives nothing.
const char* ExpandForm::read(char stop) {
  const char* start = text_.c_str();
  const char* cursor = start;
  Piece* run = nullptr;
  while (*cursor && *cursor != stop && !from_text_) {
    const char* unit = cursor;
    char c = *cursor++;
    if (c == '*' || c == '$') {
      run = nullptr;
      Piece piece{c == '*' ? Kind::kLine : Kind::kCapture};
      if (c == '$' && !read_reference(cursor, piece.variable, &piece)) from_text_ = true;
      pieces_.push_back(std::move(piece));
      continue;
    }
    if (!run) {
      pieces_.push_back(Piece{Kind::kBytes});
      run = &pieces_.back();
      run->begin = static_cast<int>(unit - start);
    }
    if ((c == '\\' || is_lead_byte(c)) && *cursor) {
      if (c != '\\') run->bytes += c;
      run->bytes += *cursor++;
    } else if (c != '\\' && !is_lead_byte(c)) {
      run->bytes += c;
    }
    run->end = static_cast<int>(cursor - start);
  }
  return cursor;
}

// After a `$`: a capture number into `piece`, or a variable name into `variable` (and `piece`
// made a variable's). False for a reference that cannot be fixed once.
bool ExpandForm::read_reference(const char*& cursor, VariableRef& variable, Piece* piece) {
  if (piece && is_digit(*cursor)) {
    piece->capture = cp932::read_digits(cursor, INT16_MAX + 1, cp932::Overflow::kStays);
    return true;
  }
  const char* name = cursor;
  while (is_letter(*cursor) || is_digit(*cursor)) ++cursor;
  if (*cursor == '[' || cursor - name > kMaxVariableNameLength) return false;
  variable.name.assign(name, static_cast<size_t>(cursor - name));
  if (piece) piece->kind = Kind::kVariable;
  return true;
}
