// UpdateArgument: the fields between commas, the columns as numbers, the backup extension
// checked to name a file beside the index.
#include "engine/update_argument.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/cp932/cp932_text.h"
#include "support/format.h"
#include "support/text.h"

namespace {

constexpr int kMaxTokens = 4;
// Entry numbers of up to 18 digits keep their value; wider ones all read as this cap.
constexpr int64_t kNumberCap = 1000000000000000000ll;

// Fields are the text between commas; a run of commas is one separator.
int cut_tokens(char* text, char** tokens) {
  int count = 0;
  char* p = text;
  while (*p && count < kMaxTokens) {
    while (*p == ',') ++p;
    if (!*p) break;
    tokens[count++] = p;
    while (*p && *p != ',') ++p;
    if (*p) *p++ = 0;
  }
  return count;
}

// The backup is the previous version of the index beside it: an extension that holds a folder
// separator, a drive or a step up would name some other file, anywhere, and put the old index
// there after deleting what was there.
bool names_file_beside(const char* ext) {
  for (const char* p = ext; *p; ++p) {
    if (is_lead_byte(*p) && is_trail_byte(p[1])) {
      ++p;
    } else if (*p == '\\' || *p == '/' || *p == ':' || (p[0] == '.' && p[1] == '.')) {
      return false;
    }
  }
  return true;
}

// A decimal number as the runtime reads one: leading blanks and a sign, then digits up to
// the first other byte; none read as 0.
int read_number(const char* text) {
  while (is_c_space(*text)) ++text;
  return static_cast<int>(cp932::read_signed(text, INT_MAX, cp932::Overflow::kStays));
}

}  // namespace

UpdateArgument::UpdateArgument(const char* argument) : given_(argument) {
  text_[0] = 0;
  cut(argument);
}

void UpdateArgument::cut(const char* argument) {
  if (std::strlen(argument) >= sizeof text_) {
    refusal_ = kUpdateArgumentTooLong;
    return;
  }
  std::strcpy(text_, argument);
  char* tokens[kMaxTokens] = {};
  int count = cut_tokens(text_, tokens);
  int next = 0;
  if (given_[0] != ',' && count > 0) key_ = tokens[next++];
  if (count - next < 2) {
    refusal_ = kUpdateColumnMissing;
    return;
  }
  int first = read_number(tokens[next]);
  int last = read_number(tokens[next + 1]);
  if (count - next > 2) backup_ext_ = tokens[next + 2];
  if (first < 1 || last < first) {
    refusal_ = kUpdateBadColumns;
    return;
  }
  if (backup_ext_ && !names_file_beside(backup_ext_)) {
    refusal_ = kUpdateBadBackup;
    return;
  }
  first_column_ = first - 1;
  last_column_ = last - 1;
}

std::string UpdateArgument::refusal_text() const {
  return accepted() ? std::string() : format_text(refusal_, given_.c_str());
}

int64_t UpdateArgument::number_of(const char* line, size_t length) const {
  if (length <= static_cast<size_t>(last_column_)) return kNoNumber;
  int64_t value = 0;
  for (int i = first_column_; i <= last_column_; ++i) {
    if (line[i] == ' ') continue;
    if (!is_digit(line[i])) return kNoNumber;
    // Once at a tenth of the cap, one more digit reaches it; multiplying on would overflow.
    value = value >= kNumberCap / 10 ? kNumberCap : std::min(value * 10 + (line[i] - '0'), kNumberCap);
  }
  return value;
}
